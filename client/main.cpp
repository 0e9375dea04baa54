// The workstation client, for now only its bond with the watchdog: present under its name from the start,
// starts ZorvaneRunner from its own folder, and closes it before it ends.
#include "common/Clock.h"
#include "platform/bond/Bond.h"
#include "platform/process/LinuxProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneClient"));

    // Before the name is taken: a SIGTERM from then on closes the runner rather than killing the client mutely.
    cafe::bond::TerminationSignal termination;
    QObject::connect(&termination, &cafe::bond::TerminationSignal::received, &app, [] {
        cafe::bond::sendClose(QString::fromLatin1(cafe::bond::RunnerName));
        QCoreApplication::quit();
    });

    cafe::bond::PresenceServer presence;
    QString error;
    if (!presence.listen(QString::fromLatin1(cafe::bond::ClientName), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    cafe::SystemClock clock;
    cafe::LinuxProcessControl processes(clock);
    processes.start(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(cafe::bond::RunnerName)),
                    {});
    return app.exec();
}
