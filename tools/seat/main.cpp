#include "common/Clock.h"
#include "platform/process/LinuxProcessControl.h"
#include "tools/seat/SeatService.h"

#include <QCoreApplication>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

namespace {

int usage(const QString& text)
{
    QTextStream(stderr) << text << "\nUsage: ZorvaneSeat --socket PATH --client-user NAME --desktop-user NAME "
                                   "[--desktop-env NAME=VALUE]...\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString socket;
    QString clientUser;
    cafe::SeatConfig config;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--socket"))
            socket = value;
        else if (a == QLatin1String("--client-user"))
            clientUser = value;
        else if (a == QLatin1String("--desktop-user"))
            config.desktopUser = value;
        else if (a == QLatin1String("--desktop-env"))
            config.desktopEnvironment << value;
        else
            return usage(QStringLiteral("Unknown argument: %1").arg(a));
        ++i;
    }
    if (socket.isEmpty() || clientUser.isEmpty() || config.desktopUser.isEmpty())
        return usage(QStringLiteral("The socket and both users are needed."));
    if (::geteuid() != 0)
        return usage(QStringLiteral("The seat helper runs as root."));
    const passwd* client = ::getpwnam(clientUser.toLocal8Bit().constData());
    if (!client)
        return usage(QStringLiteral("No user %1").arg(clientUser));
    config.clientUid = client->pw_uid;
    config.clientGid = client->pw_gid;
    const passwd* desktop = ::getpwnam(config.desktopUser.toLocal8Bit().constData());
    if (!desktop)
        return usage(QStringLiteral("No user %1").arg(config.desktopUser));
    config.desktopUid = desktop->pw_uid;
    config.desktopGid = desktop->pw_gid;
    config.desktopHome = QString::fromLocal8Bit(desktop->pw_dir);
    if (config.desktopUid == 0 || config.desktopUid == config.clientUid)
        return usage(QStringLiteral("The desktop user must be another user than root and the client's user."));

    cafe::SystemClock clock;
    cafe::LinuxProcessControl processes(clock);
    cafe::SeatService service(config, processes);
    QString error;
    if (!service.listen(socket, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    return app.exec();
}
