#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <functional>

namespace cafe::test {

// Runs the event loop until the condition holds; false when it still does not after `ms`.
inline bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(25);
    }
    return true;
}

// The process runs (an ended one, a zombie too, has no program file any more).
inline bool processLives(qint64 pid)
{
    return pid > 0 && !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty();
}

} // namespace cafe::test
