#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <functional>

namespace cafe::test {

// The limit of a wait on real programs and servers (a process started or gone, a window shown, a server
// answering): long enough on a machine eight times oversubscribed (load 64 on 8 processors, its disk and process
// table busy too), where a client's restart on PostgreSQL or a reset beside another owner's crowded /tmp took more
// than two minutes. A wait ends as soon as its condition holds, so a quiet machine never comes near it.
inline constexpr int ProgramWaitMs = 300000;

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
