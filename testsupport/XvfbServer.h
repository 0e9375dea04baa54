/*
 * Starts an Xvfb process in the constructor, reads the display number it reports and ends the
 * process in the destructor, so the display lasts as long as the object. A failed start throws
 * nothing and leaves display() empty, which callers must check before connecting.
 */
#pragma once

#include "testsupport/WaitFor.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

namespace cafe::test {

// A private X server for a test: Xvfb picks a free display itself and tells its number on its output.
class XvfbServer {
public:
    explicit XvfbServer(const char* screen = "800x600x24")
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_process.setProgram(xvfb);
        // The 1 is standard output: Xvfb writes its number there once it is ready for clients.
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QString::fromLatin1(screen)});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(ProgramWaitMs))
            return;
        QByteArray line;
        // The number may arrive in pieces, so the newline ends it: "9" and then "9\n" become
        // ":99". The loop also stops when the process ends.
        while (!line.contains('\n') && m_process.waitForReadyRead(ProgramWaitMs))
            line += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (ok)
            m_display = ":" + QByteArray::number(number);
    }
    ~XvfbServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // terminate() lets Xvfb remove its lock file and socket; kill() is for one still
            // running after 5 seconds.
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const QByteArray& display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_display;
};

} // namespace cafe::test
