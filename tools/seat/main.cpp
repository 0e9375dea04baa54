/*
 * Turns the command line into a seat configuration, checks it, and runs the root service that
 * works from it. The options are read first, then the two users are looked up, then the display
 * manager's and home template's parts are checked if they were asked for; a failed check ends the
 * program before the service exists. After that the service clears what an earlier session left,
 * listens on its socket and is driven by the Qt event loop until that ends.
 */
#include "common/Clock.h"
#include "platform/process/LinuxProcessControl.h"
#include "tools/seat/SeatService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Hands back the exit status, so a check can refuse with a single return: 2 for a command line or
// set-up that will not do, where a failed listen gives 1.
int usage(const QString& text)
{
    QTextStream(stderr) << text << "\nUsage: ZorvaneSeat --socket PATH --client-user NAME --desktop-user NAME "
                                   "[--desktop-socket PATH [--display-restart COMMAND] [--display-restart-after SECONDS] "
                                   "[--display-manager PROGRAM]... [--display-authority FILE] [--display :N] [--keep-display-server]] "
                                   "[--home-template FOLDER] [--desktop-env NAME=VALUE]...\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Made first, since arguments() and applicationDirPath() below depend on it.
    QCoreApplication app(argc, argv);
    QString socket;
    QString clientUser;
    cafe::SeatConfig config;
    QString displayRestart = QStringLiteral("/usr/bin/systemctl restart display-manager.service");
    bool keepServer = false;
    // The processes that start the desktop user's session: LightDM's session child, SDDM's helper.
    QStringList displayManagers;
    // Stands in only when no --display-manager was given: one such option replaces this list, it
    // does not add to it.
    const QStringList knownDisplayManagers{QStringLiteral("/usr/sbin/lightdm"), QStringLiteral("/usr/bin/lightdm"),
        QStringLiteral("/usr/libexec/sddm-helper"), QStringLiteral("/usr/lib/x86_64-linux-gnu/sddm/sddm-helper"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/sddm/sddm-helper"), QStringLiteral("/usr/lib/sddm/sddm-helper")};
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Past the end this is an empty string, so a --socket that comes last leaves the socket
        // empty and is refused below as missing.
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--socket"))
            socket = value;
        else if (a == QLatin1String("--client-user"))
            clientUser = value;
        else if (a == QLatin1String("--desktop-user"))
            config.desktopUser = value;
        else if (a == QLatin1String("--desktop-env"))
            config.desktopEnvironment << value;
        else if (a == QLatin1String("--desktop-socket"))
            config.desktopSocket = value;
        else if (a == QLatin1String("--home-template"))
            config.homeTemplate = value;
        else if (a == QLatin1String("--display-manager"))
            displayManagers << value;
        else if (a == QLatin1String("--display-authority"))
            config.displayAuthority = value;
        else if (a == QLatin1String("--display"))
            config.display = value.toLocal8Bit();
        else if (a == QLatin1String("--keep-display-server")) {
            // This option has no value: the continue passes over the extra step at the loop's end,
            // which would swallow the next option.
            keepServer = true;
            continue;
        }
        else if (a == QLatin1String("--display-restart"))
            displayRestart = value;
        else if (a == QLatin1String("--display-restart-after")) {
            // toInt gives 0 for text that is no number, so this one test refuses "abc", "0", "-5"
            // and a missing value.
            if (value.toInt() <= 0)
                return usage(QStringLiteral("--display-restart-after takes a number of seconds."));
            config.gateGrace = std::chrono::seconds(value.toInt());
        }
        else
            return usage(QStringLiteral("Unknown argument: %1").arg(a));
        // Steps over the value just used; with the loop's own step, an option at 0 is followed by
        // the next one at 2.
        ++i;
    }
    if (!config.display.isEmpty() && cafe::seat::DisplayAccess::numberOf(config.display) < 0)
        return usage(QStringLiteral("--display takes a display such as :0."));
    // Without the display the helper could hand the desktop nothing but the server's own cookie, which no end of a
    // session takes back.
    if (!config.displayAuthority.isEmpty() && config.display.isEmpty())
        return usage(QStringLiteral("--display-authority needs --display, the display it guards."));
    if (socket.isEmpty() || clientUser.isEmpty() || config.desktopUser.isEmpty())
        return usage(QStringLiteral("The socket and both users are needed."));
    if (::geteuid() != 0)
        return usage(QStringLiteral("The seat helper runs as root."));
    const passwd* client = ::getpwnam(clientUser.toLocal8Bit().constData());
    if (!client)
        return usage(QStringLiteral("No user %1").arg(clientUser));
    // Copied out before the second lookup: getpwnam may reuse the same storage, and `client` would
    // then show the desktop user.
    config.clientUid = client->pw_uid;
    config.clientGid = client->pw_gid;
    const passwd* desktop = ::getpwnam(config.desktopUser.toLocal8Bit().constData());
    if (!desktop)
        return usage(QStringLiteral("No user %1").arg(config.desktopUser));
    config.desktopUid = desktop->pw_uid;
    config.desktopGid = desktop->pw_gid;
    config.desktopHome = QString::fromLocal8Bit(desktop->pw_dir);
    // Compared by id and not by name, so two account names that share one uid are refused as well.
    if (config.desktopUid == 0 || config.desktopUid == config.clientUid)
        return usage(QStringLiteral("The desktop user must be another user than root and the client's user."));

    // Without a desktop socket the restart command, the display managers and the gate are neither
    // checked nor put into the configuration.
    if (!config.desktopSocket.isEmpty()) {
        config.newDisplayServers = !keepServer;
        // Run as it stands, by its full path, through no shell.
        config.displayRestart = QProcess::splitCommand(displayRestart);
        // The default splits into /usr/bin/systemctl, restart and display-manager.service.
        // Emptiness is tested first because first() needs an element.
        if (config.displayRestart.isEmpty() || !QFileInfo(config.displayRestart.first()).isAbsolute())
            return usage(QStringLiteral("The display manager's restart is a program by its full path: %1").arg(displayRestart));
        config.displayManagers = displayManagers.isEmpty() ? knownDisplayManagers : displayManagers;
        for (const QString& program : std::as_const(config.displayManagers))
            if (!QFileInfo(program).isAbsolute())
                return usage(QStringLiteral("A display manager is a program by its full path: %1").arg(program));
        // Only a program file that root alone may write tells the display manager's gate from the customer's.
        config.gateProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/ZorvaneSessionGate");
        struct stat st {};
        // A missing file is refused here too. Mode 0755 passes; 0775 leaves the group's write bit
        // and is refused.
        if (::stat(QFile::encodeName(config.gateProgram).constData(), &st) != 0 || st.st_uid != 0
            || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return usage(QStringLiteral("No %1 that root alone may write").arg(config.gateProgram));
    }
    if (!config.homeTemplate.isEmpty()) {
        config.homeReset = QCoreApplication::applicationDirPath() + QStringLiteral("/zorvane-home-reset");
        if (!QFileInfo(config.homeTemplate).isDir() || !QFileInfo(config.homeReset).isExecutable())
            return usage(QStringLiteral("No folder %1 or no %2").arg(config.homeTemplate, config.homeReset));
    }

    // Callers are cut off, but a descriptor short is still no reason to stop answering.
    rlimit files {};
    // Raises the soft limit to the hard one, say from 1024 to 4096. If that fails, the helper
    // carries on with the limit it has.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Each object is handed to the one after it; as locals they are destroyed in reverse, so the
    // service goes first and the clock last.
    cafe::SystemClock clock;
    cafe::LinuxProcessControl processes(clock);
    cafe::SeatService service(config, processes);
    // Started before the display manager: what a customer left after a sudden end (a reboot in a session, a
    // restart of this helper) ends and his files go before the next desktop starts.
    const QByteArray swept = service.answer("ENDALL");
    // An incomplete sweep is reported but does not stop the start, so the helper can still be
    // reached.
    if (swept != "OK\n")
        QTextStream(stderr) << "ZorvaneSeat: " << swept;
    QString error;
    // Comes after the sweep has returned, so nobody can connect to this service while leftovers
    // are still being cleared.
    if (!service.listen(socket, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    return app.exec();
}
