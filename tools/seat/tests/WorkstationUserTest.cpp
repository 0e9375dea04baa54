// As root: a workstation set up by scripts/workstation-setup.sh, with a throw-away desktop user and a throw-away
// client user, the runner and the client started as the client's user on a private X server that only that user
// (and the test, with its cookie) may use. The desktop user can neither read the client's settings, nor write
// its data, nor signal its processes, nor reach the display; the client still writes its lock-down key into the
// desktop user's settings and ends that user's browser, through the seat helper.
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "testsupport/WaitFor.h"
#include "common/Clock.h"
#include "platform/process/LinuxProcessControl.h"
#include "tools/seat/DesktopProcesses.h"
#include "tools/seat/SeatService.h"
#include "tools/seat/SeatState.h"
#include "tools/seat/SessionGroup.h"
#include "tools/seat/UserMounts.h"
#include "testsupport/XTestDesk.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct User {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
};

bool runRoot(const QString& program, const QStringList& arguments, const QStringList& env = {})
{
    // The tests run side by side, and useradd and its kin give up when another holds /etc/passwd too long (at
    // load): asked again.
    const bool accounts = QStringList{QStringLiteral("useradd"), QStringLiteral("usermod")}.contains(program);
    for (int tries = 1;; ++tries) {
        QProcess p;
        if (!env.isEmpty()) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            for (const QString& pair : env)
                e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
            p.setProcessEnvironment(e);
        }
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, arguments);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok || !accounts || tries == 10)
            return ok;
    }
}

std::optional<User> lookUp(const QString& name)
{
    const passwd* pw = ::getpwnam(name.toLocal8Bit().constData());
    if (!pw)
        return std::nullopt;
    return User{name, pw->pw_uid, pw->pw_gid};
}

// Runs `body` in a child process under the user and gives its exit code.
int asUser(const User& user, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// `asUser` for a check of what the user may do while the seat helper runs: the helper ends the desktop user's
// programs on rounds of its own (an end the client asked for just before), which may take the check's child too.
// A child ended so says nothing of the check, so it is made again.
int checkAsUser(const User& user, const std::function<int()>& body)
{
    int code = 98;
    for (int tries = 0; tries < 50 && code == 98; ++tries)
        code = asUser(user, body);
    return code;
}

// One request to the seat helper, asked as the user (the helper answers the client's user alone); the answer as
// it came, empty when there was none.
QByteArray askAs(const User& user, const QByteArray& socket, const QByteArray& request)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), std::min(size_t(socket.size()), sizeof address.sun_path - 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 || fd < 0
            || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::write(fd, request.constData(), size_t(request.size())) != request.size() || ::write(fd, "\n", 1) != 1)
            ::_exit(1);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            if (::write(channel[1], buffer, size_t(n)) != n)
                ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        answer.append(buffer, qsizetype(std::max<ssize_t>(n, 0)));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

// A process started under the user, with its own environment.
void startAs(QProcess& process, const User& user, const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setProcessChannelMode(channels);
    // A session of its own, as a login or the display manager gives the user's programs. In the test's process
    // group a process stopped by another of the user (or by the helper's sweep) would be ended by the kernel's
    // SIGHUP when that group loses its last parent outside it (the shell that started the tests ends first).
    process.setChildProcessModifier([] { ::setsid(); });
    // setpriv execs the program itself, so the process's id is the program's.
    // An id without a name (a subordinate one) has no groups to take.
    process.start(QStringLiteral("/usr/bin/setpriv"),
        QStringList{QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.gid),
            user.name.isEmpty() ? QStringLiteral("--clear-groups") : QStringLiteral("--init-groups"), QStringLiteral("--"),
            program}
            + arguments);
}

// As the user, kill(-1) reaches each of its processes in one call, however fast they fork.
void endEveryProcessOf(uid_t uid)
{
    for (int round = 0; round < 3; ++round)
        asUser(User{QString(), uid, gid_t(uid)}, [] { return ::kill(-1, SIGKILL) == 0 ? 0 : 1; });
}

qint64 pidOf(const QString& exe, uid_t uid)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        struct stat info {};
        const QByteArray dir = "/proc/" + entry.toLatin1();
        if (::stat(dir.constData(), &info) != 0 || info.st_uid != uid)
            continue;
        if (QFileInfo(QFile::symLinkTarget(QString::fromLatin1(dir) + QStringLiteral("/exe"))).fileName() == exe)
            return pid;
    }
    return 0;
}

class WorkstationUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make throw-away users";
        for (const char* tool : {"useradd", "userdel", "groupdel", "Xvfb", "xauth", "gsettings"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                    .isEmpty())
                GTEST_SKIP() << "no " << tool;
        ASSERT_TRUE(dir.isValid());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString tag = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        deskName = QStringLiteral("zdesk") + tag;
        clientName = QStringLiteral("zcli") + tag;
        dbGroup = QStringLiteral("zdb") + tag;
        ASSERT_TRUE(runRoot(QStringLiteral("useradd"),
            {QStringLiteral("--create-home"), QStringLiteral("--home-dir"), dir.filePath(QStringLiteral("desk")),
                QStringLiteral("--shell"), QStringLiteral("/bin/sh"), deskName}));
        desk = *lookUp(deskName);
        state = dir.filePath(QStringLiteral("state"));
        prefix = dir.filePath(QStringLiteral("opt"));
        QDir().mkpath(dir.filePath(QStringLiteral("db")));
        database = dir.filePath(QStringLiteral("db/Cafe.db"));
        ASSERT_TRUE(runRoot(QStringLiteral(CAFE_BIN_DIR "/createcafedb"), {database}));
    }

    void TearDown() override
    {
        for (QProcess* p : {&runner, &helper, &browser, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        for (const QString& name : {clientName, deskName, counterName, friendName}) {
            if (name.isEmpty())
                continue;
            if (const auto user = lookUp(name)) {
                endEveryProcessOf(user->uid);
                // The group the test's helper made for the desktop user's sessions.
                cafe::seat::SessionGroup(user->uid).endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10));
                runRoot(QStringLiteral("userdel"), {QStringLiteral("--force"), name});
            }
        }
        if (!dbGroup.isEmpty() && ::getgrnam(dbGroup.toLocal8Bit().constData()))
            runRoot(QStringLiteral("groupdel"), {dbGroup});
    }

    // Xvfb that takes only clients with the test's cookie, or users the test lets in by name.
    bool startDisplay()
    {
        for (int i = 0; i < 16; ++i)
            cookie += char(QRandomGenerator::global()->bounded(256));
        const QString auth = xauthFile();
        if (!runRoot(QStringLiteral("xauth"), {QStringLiteral("-f"), auth, QStringLiteral("add"), QStringLiteral(":0"),
                QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())}))
            return false;
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        // -noreset: a server that resets when its last client leaves forgets the users it lets in.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-auth"),
            auth, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("800x600x24")});
        QByteArray line;
        while (!line.contains('\n') && xvfb.waitForReadyRead(cafe::test::ProgramWaitMs))
            line += xvfb.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (!ok)
            return false;
        display = ":" + QByteArray::number(number);
        return true;
    }

    // The server's cookie for its display in a file, as the display manager writes one; the owner's when given.
    bool writeCookie(const QString& path, const User* owner = nullptr)
    {
        return runRoot(QStringLiteral("xauth"), {QStringLiteral("-f"), path, QStringLiteral("add"), QString::fromLatin1(display),
                   QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())})
            && (!owner || ::chown(QFile::encodeName(path).constData(), owner->uid, owner->gid) == 0);
    }

    // The set-up as the README gives it, into the test's folders; its messages in `output`.
    bool runSetup(const QStringList& extra = {}, const QStringList& env = {}, QByteArray* output = nullptr,
        int retries = 5)
    {
        QProcess p;
        QProcessEnvironment e;
        for (const QString& pair : QStringList{QStringLiteral("CLIENT_USER=") + clientName, QStringLiteral("STATE=") + state,
                 QStringLiteral("PREFIX=") + prefix, QStringLiteral("ETC=") + dir.filePath(QStringLiteral("etc")),
                 QStringLiteral("DB_GROUP=") + dbGroup, QStringLiteral("GRANT_DIR=") + grantDir(),
                 QStringLiteral("XGREETERS=") + dir.filePath(QStringLiteral("xgreeters")),
                 // The machine's programs get ACLs only where a test asks for them, and takes them back.
                 QStringLiteral("USER_CHANGERS="), QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin")} + env)
            e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CAFE_SOURCE_DIR "/scripts/workstation-setup.sh"),
            QStringList{QStringLiteral("--desktop-user"), deskName, QStringLiteral("--database"), database,
                QStringLiteral("--no-start")} + extra);
        p.closeWriteChannel();
        const bool done = p.waitForFinished(300000);
        const QByteArray text = p.readAll();
        std::fputs(text.constData(), stderr);
        if (output)
            *output = text;
        // Its useradd gave up on another test's lock of /etc/passwd: run again, as its own message says.
        if (text.contains("try again later") && retries > 0)
            return runSetup(extra, env, output, retries - 1);
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString grantDir() const { return dir.filePath(QStringLiteral("grant")); }
    QString grantFile() const { return grantDir() + QStringLiteral("/Xauthority"); }
    QString seatSocket() const { return dir.filePath(QStringLiteral("seat.sock")); }
    QString desktopSocket() const { return dir.filePath(QStringLiteral("desktop.sock")); }
    // The desktop user's session as the display manager starts it: it waits on the desktop socket for a customer,
    // then runs the window manager.
    void startSession(QProcess& session, const QProcessEnvironment& env)
    {
        startAs(session, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
            {desktopSocket(), QStringLiteral("/usr/bin/openbox"), QStringLiteral("--sm-disable")}, env,
            QProcess::SeparateChannels);
    }
    // A set-up workstation whose helper has a desktop socket, and what the desktop user's programs run with.
    bool startWaitingSeat()
    {
        if (!runSetup())
            return false;
        clientUser = *lookUp(clientName);
        return startSeatHelper(desktopSocketArguments());
    }
    // A set-up workstation whose helper restarts the display manager again when a restart brought no gate back
    // within 10 seconds (a gate the test starts may take seconds on a busy machine).
    bool startQuicklyRestartingSeat()
    {
        if (!runSetup())
            return false;
        clientUser = *lookUp(clientName);
        return startSeatHelper(desktopSocketArguments() + QStringList{QStringLiteral("--display-restart-after"), QStringLiteral("10")});
    }
    // The helper's desktop socket, and in place of the machine's display manager's restart a script that notes each
    // call in `restarts()` and says so on the helper's output, where it stands in order with the helper's log.
    QStringList desktopSocketArguments()
    {
        const QString script = dir.filePath(QStringLiteral("restart-display-manager"));
        QFile file(script);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write("#!/bin/sh\necho restart >> '" + QFile::encodeName(dir.filePath(QStringLiteral("restarts")))
                + "'\necho '" + restartSaid + "'\n");
        file.close();
        ::chmod(QFile::encodeName(script).constData(), 0755);
        // The test stands in for the display manager: it starts the desktop user's session (its program file by
        // the name it had when the test started, as the helper reads it).
        QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (self.endsWith(QLatin1String(" (deleted)")))
            self.chop(10);
        return {QStringLiteral("--desktop-socket"), desktopSocket(), QStringLiteral("--display-restart"), script,
            QStringLiteral("--display-manager"), self};
    }
    // The desktop user's subordinate ids in /etc/subuid as FIRST-LAST, empty when it has none.
    QString subordinateRange() const
    {
        QFile subuid(QStringLiteral("/etc/subuid"));
        if (!subuid.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : subuid.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(':');
            if (f.size() == 3 && QString::fromLocal8Bit(f[0]) == deskName)
                return QStringLiteral("%1-%2").arg(f[1].toULongLong()).arg(f[1].toULongLong() + f[2].toULongLong() - 1);
        }
        return {};
    }
    // Subordinate ids given to the desktop user after the set-up, as an administrator's usermod would, and none
    // other's: the range the set-up takes away goes back to useradd's pool and another test's new user may get
    // it, but this one lies above useradd's (SUB_UID_MAX) and is made of the user's own id. Its first id.
    uid_t giveOwnSubordinateIds() const
    {
        const qulonglong first = 1000000000ULL + qulonglong(desk.uid) * 16;
        if (!runRoot(QStringLiteral("usermod"),
                {QStringLiteral("--add-subuids"), QStringLiteral("%1-%2").arg(first).arg(first + 15), deskName}))
            return 0;
        return uid_t(first);
    }
    static constexpr const char* restartSaid = "the display manager restarted";
    int restarts() const
    {
        QFile file(dir.filePath(QStringLiteral("restarts")));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    QProcessEnvironment deskEnvironment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("desk")));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        return env;
    }
    // A request to the test's seat helper as the client's user, once.
    QByteArray askOnce(const QByteArray& request) const
    {
        return askAs(clientUser, QFile::encodeName(seatSocket()), request);
    }
    // The request asked again while the helper's answer is one of `again`, within `ResetWaitMs`; the last answer.
    QByteArray askWhile(const QByteArray& request, const std::function<bool(const QByteArray&)>& again) const
    {
        QElapsedTimer waited;
        waited.start();
        QByteArray answer = askOnce(request);
        while (again(answer) && waited.elapsed() < ResetWaitMs) {
            // No answer at all: the helper is not listening yet, or was cut off at load; asked again shortly.
            if (answer.isEmpty())
                QTest::qWait(200);
            answer = askOnce(request);
        }
        return answer;
    }
    // Answers that say the helper has not finished yet: a reset that outlasts its wait, a sweep under way, or no
    // answer within the helper's limit at load.
    static bool notYet(const QByteArray& answer)
    {
        return answer.isEmpty() || answer == "NO the desktop user's files are still being put back\n"
            || answer == "NO the helper is busy ending the desktop user's programs\n";
    }
    // A request as the client makes it: asked again while the helper has not finished, so that only the final
    // answer is judged and the machine's speed decides nothing.
    QByteArray ask(const QByteArray& request) const { return askWhile(request, notYet); }
    // BEGIN once the running reset has ended (its walk may outlast a BEGIN's wait at load), so that its verdict does
    // not depend on whether that reset was quick. At the helper's start: a reset that runs when the session ends is
    // taken for that end's, so what the test plants must come after it.
    QByteArray beginOncePutBack() const
    {
        return askWhile("BEGIN", [](const QByteArray& answer) {
            return notYet(answer) || answer == "NO the desktop user's files are not put back\n";
        });
    }
    // BEGIN refused while no gate waits: so it says, or, while the end before the display manager's restart still
    // runs, that the files are not put back yet.
    static bool refusedWithoutGate(const QByteArray& answer)
    {
        return answer.startsWith("NO no desktop waits") || answer == "NO the desktop user's files are not put back\n";
    }
    // BEGIN once the gate just started has reached the desktop socket.
    QByteArray beginOnceWaiting() const
    {
        QByteArray answer;
        (void)QTest::qWaitFor([&] { return !(answer = ask("BEGIN")).startsWith("NO no desktop waits"); }, cafe::test::ProgramWaitMs);
        return answer;
    }

    // What the display manager's hook does at each start of the X server.
    bool grantDisplay()
    {
        return runRoot(prefix + QStringLiteral("/bin/zorvane-display-grant"), {},
            {QStringLiteral("DISPLAY=") + QString::fromLatin1(display), QStringLiteral("XAUTHORITY=") + xauthFile(),
                QStringLiteral("GRANT_DIR=") + grantDir()});
    }

    bool startSeatHelper(const QStringList& extra = {})
    {
        helper.setProcessChannelMode(keepHelperLog ? QProcess::MergedChannels : QProcess::ForwardedChannels);
        // The test's stand-in for the display manager starts no new server when its session ends: its tests of several
        // customers on one gate keep that gate, unless the test is about the new server.
        helper.start(prefix + QStringLiteral("/bin/ZorvaneSeat"),
            QStringList{QStringLiteral("--socket"), seatSocket(), QStringLiteral("--client-user"), clientName,
                QStringLiteral("--desktop-user"), deskName}
                + extra + (newServers ? QStringList() : QStringList{QStringLiteral("--keep-display-server")}));
        // Answered once the socket is handed to the client's user.
        return QTest::qWaitFor([&] { return QFileInfo(seatSocket()).ownerId() == clientUser.uid; },
            cafe::test::ProgramWaitMs);
    }

    // The runner as its unit starts it, with the granted cookie; true once it has started the client.
    bool startRunner()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), state);
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("XAUTHORITY"), grantFile());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), state + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), state + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), state + QStringLiteral("/run"));
        env.insert(QStringLiteral("CAFE_SEAT_SOCKET"), seatSocket());
        startAs(runner, clientUser, prefix + QStringLiteral("/bin/ZorvaneRunner"), {}, env);
        return runner.waitForStarted(cafe::test::ProgramWaitMs)
            && QTest::qWaitFor([&] { return (client = pidOf(QStringLiteral("ZorvaneClient"), clientUser.uid)) > 0; },
                cafe::test::ProgramWaitMs);
    }

    // Lets the user in by name (server-interpreted "localuser"), as xhost +SI:localuser:NAME does, or takes
    // that back, as `xhost -SI:localuser:NAME` run in the customer's session would.
    bool allowOnDisplay(const QString& user, bool allow = true)
    {
        xcb_auth_info_t info{};
        QByteArray name = "MIT-MAGIC-COOKIE-1";
        info.name = name.data();
        info.namelen = int(name.size());
        info.data = cookie.data();
        info.datalen = int(cookie.size());
        xcb_connection_t* c = xcb_connect_to_display_with_auth_info(display.constData(), &info, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const QByteArray address = "localuser" + QByteArray(1, '\0') + user.toLocal8Bit();
        xcb_generic_error_t* error = xcb_request_check(c,
            xcb_change_hosts_checked(c, allow ? XCB_HOST_MODE_INSERT : XCB_HOST_MODE_DELETE,
                XCB_FAMILY_SERVER_INTERPRETED, address.size(), reinterpret_cast<const uint8_t*>(address.constData())));
        free(error);
        if (!allow) // and access control on, as `xhost -` does
            free(xcb_request_check(c, xcb_set_access_control_checked(c, XCB_ACCESS_CONTROL_ENABLE)));
        xcb_disconnect(c);
        return error == nullptr;
    }

    QString xauthFile() const { return dir.filePath(QStringLiteral("xauth")); }

    QTemporaryDir dir;
    QString deskName, clientName, counterName, friendName, dbGroup, state, prefix, database;
    User desk, clientUser;
    QByteArray cookie, display;
    QProcess xvfb, helper, runner, browser;
    // The limit of a wait on the helper's reset, which walks the shared temporary trees and copies the clean home:
    // minutes on a machine eight times oversubscribed.
    static constexpr int ResetWaitMs = 600000;
    bool keepHelperLog = false; // the helper's output read by the test, not shown
    bool newServers = false; // the helper tells a gate whose server a customer reached to end
    qint64 client = 0;
};

TEST_F(WorkstationUser, TheDesktopUserCannotTouchTheClientWhichStillReachesTheDesktopUser)
{
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    const QString ini = state + QStringLiteral("/config/Kolm/ZorvaneClient.ini");
    {
        QFile settings(ini);
        ASSERT_TRUE(settings.open(QIODevice::Append));
        // The customer's browser is ended after one idle minute at the login window; logging off is locked.
        settings.write("BrowserWindowName=zbrowser\nBrowserCloseOnIdle=True\nBrowserCloseIdleTime=1\n"
                       "[Security]\nNoLogoff=1\n");
    }
    for (const auto& [path, mode] : std::initializer_list<std::pair<QString, int>>{{state, 0700},
             {state + QStringLiteral("/data"), 0700}, {state + QStringLiteral("/config"), 0700}, {ini, 0600}}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        EXPECT_EQ(info.st_mode & 0777, mode_t(mode)) << path.toStdString();
        EXPECT_EQ(info.st_uid, clientUser.uid) << path.toStdString();
    }

    // The display manager's hook hands the X server's cookie to the client's user, as it does at each start of
    // the server; the customer's session, which has the cookie too, then takes back what xhost could give.
    ASSERT_TRUE(grantDisplay());
    const QString grant = grantFile();
    {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(grant).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, clientUser.uid);
        EXPECT_EQ(info.st_mode & 0777, mode_t(0400));
    }
    const QByteArray grantPath = QFile::encodeName(grant);
    EXPECT_EQ(asUser(desk, [&] { return ::open(grantPath.constData(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }), 0);
    ASSERT_TRUE(allowOnDisplay(clientName)); // what the autostart entry of earlier set-ups gave
    EXPECT_EQ(asUser(desk, [&] { return allowOnDisplay(clientName, false) ? 0 : 1; }), 0);

    ASSERT_TRUE(startSeatHelper({QStringLiteral("--desktop-env"), QStringLiteral("GSETTINGS_BACKEND=keyfile")}));

    // A program the customer left running before the client started: the lock shows without it.
    const QString browserProgram = dir.filePath(QStringLiteral("zbrowser"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), browserProgram));
    ::chmod(QFile::encodeName(browserProgram).constData(), 0755);
    QProcessEnvironment deskEnv;
    deskEnv.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("desk")));
    QProcess leftOver;
    startAs(leftOver, desk, browserProgram, {QStringLiteral("600")}, deskEnv);
    ASSERT_TRUE(leftOver.waitForStarted(cafe::test::ProgramWaitMs));

    ASSERT_TRUE(startRunner());

    // The client's start locks the workstation: its key lands in the desktop user's own settings.
    const QString keyfile = dir.filePath(QStringLiteral("desk/.config/glib-2.0/settings/keyfile"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(keyfile);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("disable-log-out=true");
        },
        cafe::test::ProgramWaitMs));
    EXPECT_TRUE(leftOver.state() == QProcess::NotRunning || leftOver.waitForFinished(60000));

    // What the customer's user can do to the client in a session (the helper ends that user's programs under the
    // lock): nothing. The client's key may land before its start's ENDALL has put the files back, and the helper
    // refuses a session until then, so the session begins once that is done.
    QByteArray begun;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (begun = ask("BEGIN")) == "OK\n"; }, cafe::test::ProgramWaitMs))
        << begun.toStdString();
    const QByteArray iniPath = QFile::encodeName(ini);
    const QByteArray dataFile = QFile::encodeName(state + QStringLiteral("/data/ZorvaneClient/Local.mdb"));
    const QByteArray newFile = QFile::encodeName(state + QStringLiteral("/data/ZorvaneClient/mine"));
    const pid_t runnerPid = pid_t(runner.processId());
    const pid_t clientPid = pid_t(client);
    const QByteArray shown = display;
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(dataFile)));
    EXPECT_EQ(checkAsUser(desk, [&] { return ::open(iniPath.constData(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }), 0);
    EXPECT_EQ(checkAsUser(desk, [&] { return ::open(dataFile.constData(), O_WRONLY) < 0 && errno == EACCES ? 0 : 1; }), 0);
    EXPECT_EQ(checkAsUser(desk, [&] { return ::open(newFile.constData(), O_WRONLY | O_CREAT, 0600) < 0 && errno == EACCES ? 0 : 1; }), 0);
    for (const int signal : {SIGSTOP, SIGTERM, SIGKILL, 0}) {
        EXPECT_EQ(checkAsUser(desk, [&] { return ::kill(runnerPid, signal) != 0 && errno == EPERM ? 0 : 1; }), 0) << signal;
        EXPECT_EQ(checkAsUser(desk, [&] { return ::kill(clientPid, signal) != 0 && errno == EPERM ? 0 : 1; }), 0) << signal;
    }
    EXPECT_EQ(checkAsUser(desk,
                  [&] {
                      xcb_connection_t* c = xcb_connect(shown.constData(), nullptr);
                      const int refused = xcb_connection_has_error(c) ? 0 : 1;
                      xcb_disconnect(c);
                      return refused;
                  }),
        0);

    // The customer's browser, started while the lock shows, is ended after the idle minute at the login window.
    startAs(browser, desk, browserProgram, {QStringLiteral("600")}, deskEnv);
    ASSERT_TRUE(browser.waitForStarted(cafe::test::ProgramWaitMs));
    EXPECT_TRUE(browser.state() == QProcess::NotRunning || browser.waitForFinished(150000));
    EXPECT_EQ(runner.state(), QProcess::Running);
    EXPECT_EQ(pidOf(QStringLiteral("ZorvaneClient"), clientUser.uid), client);
}

// The hook as the display managers run it (root, the server's DISPLAY and XAUTHORITY): it hands over only what
// root started the server with, through no link and into a folder root alone writes.
TEST_F(WorkstationUser, TheDisplayManagersHookHandsOverOnlyRootsOwnCookie)
{
    ASSERT_TRUE(startDisplay());
    // Debian's xdm names Xsetup for every display; GDM runs the server as the customer and gets no hook; a
    // display-setup-script in lightdm.conf would be run instead of the hook.
    const QString xdm = dir.filePath(QStringLiteral("etc/X11/xdm"));
    ASSERT_TRUE(QDir().mkpath(xdm) && QDir().mkpath(dir.filePath(QStringLiteral("etc/gdm3")))
        && QDir().mkpath(dir.filePath(QStringLiteral("etc/lightdm"))));
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"X11/xdm/xdm-config", "DisplayManager*setup:\t\t/etc/X11/xdm/Xsetup\n"}, {"X11/xdm/Xsetup", "#!/bin/sh\n"},
             {"lightdm/lightdm.conf", "[Seat:*]\ndisplay-setup-script=/usr/local/bin/cafe-setup\n"}}) {
        QFile f(dir.filePath(QStringLiteral("etc/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray said;
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}, {}, &said));
    EXPECT_TRUE(said.contains("lightdm.conf sets display-setup-script and so overrides the hook")) << said.constData();
    clientUser = *lookUp(clientName);
    const QString hook = prefix + QStringLiteral("/bin/zorvane-display-grant");
    {
        QFile xsetup(QDir(xdm).filePath(QStringLiteral("Xsetup")));
        ASSERT_TRUE(xsetup.open(QIODevice::ReadOnly));
        EXPECT_TRUE(xsetup.readAll().contains(QFile::encodeName(hook)));
        EXPECT_FALSE(QFile::exists(QDir(xdm).filePath(QStringLiteral("Xsetup_0"))));
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("etc/gdm3"))).isEmpty());
    }

    // XDM's own file: one entry for any host and display (address and number empty).
    const QString xdmAuth = dir.filePath(QStringLiteral("xdm-auth"));
    ASSERT_TRUE(runRoot(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("printf 'ffff 0000  0000  0012 %1 0010 %2\\n' | xauth -q -f \"$0\" nmerge -")
                                    .arg(QString::fromLatin1(QByteArray("MIT-MAGIC-COOKIE-1").toHex()),
                                        QString::fromLatin1(cookie.toHex())),
            xdmAuth}));
    const QString link = dir.filePath(QStringLiteral("auth-link"));
    ASSERT_TRUE(QFile::link(xauthFile(), link));
    const QString desksCopy = dir.filePath(QStringLiteral("desk-auth"));
    ASSERT_TRUE(QFile::copy(xauthFile(), desksCopy));
    ASSERT_EQ(::chown(QFile::encodeName(desksCopy).constData(), desk.uid, desk.gid), 0);
    const QByteArray grantFolder = QFile::encodeName(grantDir());
    ASSERT_EQ(::mkdir(grantFolder.constData(), 0755), 0);

    const QString grant = grantDir() + QStringLiteral("/Xauthority");
    const QByteArray grantPath = QFile::encodeName(grant);
    const QByteArray shown = display;
    struct Case {
        const char* what;
        QString authority;
        mode_t folderMode;
        bool granted;
    };
    for (const Case& c : {Case{"the X server's file as XDM writes it", xdmAuth, 0755, true},
             Case{"a link to the X server's file", link, 0755, false},
             Case{"a file the desktop user owns", desksCopy, 0755, false},
             Case{"a grant folder that others may write", xauthFile(), 0777, false}}) {
        ::unlink(grantPath.constData());
        ASSERT_EQ(::chmod(grantFolder.constData(), c.folderMode), 0);
        EXPECT_TRUE(runRoot(hook, {},
            {QStringLiteral("DISPLAY=") + QString::fromLatin1(display), QStringLiteral("XAUTHORITY=") + c.authority,
                QStringLiteral("GRANT_DIR=") + grantDir()}))
            << c.what; // a display manager is never failed
        EXPECT_EQ(QFile::exists(grant), c.granted) << c.what;
        if (c.granted) {
            EXPECT_EQ(asUser(clientUser,
                          [&] {
                              ::setenv("XAUTHORITY", grantPath.constData(), 1);
                              xcb_connection_t* x = xcb_connect(shown.constData(), nullptr);
                              const int failed = xcb_connection_has_error(x);
                              xcb_disconnect(x);
                              return failed;
                          }),
                0)
                << c.what;
        }
    }
}

// A customer's session on the workstation as it is set up for customers, through the real programs: the client
// under its own user on the display the hook granted, the customer's session with its own cookie and window
// manager, keys typed through XTest. What the customer left running, a raw keyboard listener among it, is gone
// once the lock takes input again: it hears nothing of the next customer's login.
TEST_F(WorkstationUser, ACustomersProgramsEndWithTheSessionAndNothingHearsTheNextLogin)
{
    for (const char* tool : {"openbox", "xinput", "stdbuf"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "no " << tool;
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    {
        cafe::Database db = cafe::Database::open(database);
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
            {QHostInfo::localHostName(), true});
        db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                               "DynamicMode) VALUES (?, ?, ?, ?, ?)"),
            {0.02, 0.05, 0.03, 1, QStringLiteral("LINEAR")});
        for (const auto& [name, password] : {std::pair{"anna", "geheim7"}, std::pair{"bert", "zimt7ling"}})
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserName, PassWord, AccountAmount, UserID, AccountType, "
                                   "CurrentRate, Enabled, AllowPhoneCalls) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(name), cafe::PasswordHash::hash(QString::fromLatin1(password)), 5.0, 0,
                    QStringLiteral("FLAT"), 0.05, true, false});
    }
    const auto account = [&](const char* name) {
        cafe::Database db = cafe::Database::open(database);
        const cafe::ResultTable row = db.query(
            QStringLiteral("SELECT ID, LoggedIn, AccountAmount FROM Tbl_Accounts WHERE UserName = ?"),
            {QString::fromLatin1(name)});
        const qint64 open = db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog WHERE AccountID = ? AND DateLoggedOut IS NULL"),
            {row.value(0, 0)}).toLongLong();
        return std::tuple{row.value(0, 1).toBool(), row.value(0, 2).toDouble(), open};
    };
    const auto loggedIn = [&](const char* name) { return std::get<0>(account(name)); };
    ASSERT_TRUE(grantDisplay());

    // The customer's session: the server's cookie, as the display manager hands it to the session (its gate drops
    // it; each desktop gets its own from the helper), and openbox.
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString deskCookie = dir.filePath(QStringLiteral("session-xauthority"));
    ASSERT_TRUE(writeCookie(deskCookie, &desk));
    QProcessEnvironment deskEnv;
    deskEnv.insert(QStringLiteral("HOME"), home);
    deskEnv.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    deskEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    deskEnv.insert(QStringLiteral("XAUTHORITY"), deskCookie);
    // The test's own keys and looks come with a copy of the server's cookie.
    const QString testCookie = dir.filePath(QStringLiteral("test-xauth"));
    ASSERT_TRUE(writeCookie(testCookie));
    qputenv("XAUTHORITY", QFile::encodeName(testCookie));
    const auto forget = qScopeGuard([] { qunsetenv("XAUTHORITY"); });
    cafe::test::Desk screen(display);
    ASSERT_TRUE(screen.connected());

    ASSERT_TRUE(startSeatHelper(QStringList{QStringLiteral("--desktop-env"), QStringLiteral("GSETTINGS_BACKEND=keyfile"),
        QStringLiteral("--desktop-env"), QStringLiteral("DISPLAY=") + QString::fromLatin1(display),
        QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home")),
        QStringLiteral("--display-authority"), grantFile(), QStringLiteral("--display"), QString::fromLatin1(display)}
        + desktopSocketArguments()));
    // The display manager's automatic login into the desktop user's session, which waits for each customer in turn.
    QProcess gate;
    startSession(gate, deskEnv);
    const auto desktopRuns = [&] { return !screen.windowList("_NET_SUPPORTING_WM_CHECK").isEmpty(); };
    ASSERT_TRUE(startRunner());
    ASSERT_TRUE(screen.waitForLock(client));
    // Typed again while no login came of it: keys typed the moment the lock shows may come before its login window
    // has the focus (seen once in a whole run of the tests).
    const auto logIn = [&](const char* name, const QString& password) {
        return cafe::test::waitFor([&] {
            if (loggedIn(name))
                return true;
            screen.key(cafe::test::XK_Escape);
            screen.logIn(QString::fromLatin1(name), password);
            return cafe::test::waitFor([&] { return loggedIn(name); }, 20000);
        }, cafe::test::ProgramWaitMs);
    };
    ASSERT_TRUE(logIn("anna", QStringLiteral("geheim7")));
    ASSERT_TRUE(cafe::test::waitFor([&] { return !screen.lockOf(client) && !screen.inputHeldElsewhere(); },
        cafe::test::ProgramWaitMs));
    ASSERT_TRUE(cafe::test::waitFor(desktopRuns, cafe::test::ProgramWaitMs));
    const qint64 firstDesktop = pidOf(QStringLiteral("openbox"), desk.uid);

    // What the customer starts: a listener of every key pressed on the display (its output unbuffered, so that
    // nothing it heard is lost with it) and a program of his own.
    QProcess listener, game;
    startAs(listener, desk, QStringLiteral("/usr/bin/stdbuf"),
        {QStringLiteral("-o0"), QStringLiteral("/usr/bin/xinput"), QStringLiteral("test-xi2"), QStringLiteral("--root")},
        deskEnv, QProcess::SeparateChannels);
    const QString gameProgram = dir.filePath(QStringLiteral("zgame"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), gameProgram));
    ::chmod(QFile::encodeName(gameProgram).constData(), 0755);
    startAs(game, desk, gameProgram, {QStringLiteral("600")}, deskEnv);
    // What the customer leaves written: a card number in a cut buffer of the root window and an autostart entry
    // that would start a listener with the next desktop.
    QProcess cut;
    startAs(cut, desk, QStringLiteral("/usr/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("xprop -root -f CUT_BUFFER0 8s -set CUT_BUFFER0 4111111111111111 && mkdir -p ~/.config/openbox && "
                       "echo '(sleep 5; exec xinput test-xi2 --root > ~/keys) &' > ~/.config/openbox/autostart")},
        deskEnv);
    ASSERT_TRUE(cut.waitForFinished(cafe::test::ProgramWaitMs) && cut.exitCode() == 0);
    const auto cutBuffer = [&] {
        QProcess look;
        look.start(QStringLiteral("xprop"), {QStringLiteral("-display"), QString::fromLatin1(display),
            QStringLiteral("-root"), QStringLiteral("CUT_BUFFER0")});
        look.waitForFinished(cafe::test::ProgramWaitMs);
        return look.readAllStandardOutput();
    };
    ASSERT_TRUE(cutBuffer().contains("4111111111111111"));
    const QString autostart = home + QStringLiteral("/.config/openbox/autostart");
    ASSERT_TRUE(QFile::exists(autostart));
    ASSERT_TRUE(listener.waitForStarted(cafe::test::ProgramWaitMs));
    ASSERT_TRUE(game.waitForStarted(cafe::test::ProgramWaitMs));
    QByteArray written;
    // The key codes of the key presses the listener wrote down.
    const auto heard = [&] {
        written += listener.readAllStandardOutput();
        QList<int> keys;
        bool press = false;
        for (const QByteArray& line : written.split('\n')) {
            if (line.startsWith("EVENT type"))
                press = line.contains("(RawKeyPress)");
            else if (press && line.trimmed().startsWith("detail:"))
                keys.append(line.trimmed().mid(7).trimmed().toInt());
        }
        return keys;
    };
    // It hears what is typed in the session.
    ASSERT_TRUE(screen.pressUntil('q', {}, [&] { return heard().contains(screen.keycode('q')); }));

    // The first minute is booked a minute after the login; then the customer logs off ("&Abmelden": Alt+A, and
    // Enter at the question).
    ASSERT_TRUE(cafe::test::waitFor([&] { return std::get<1>(account("anna")) < 5.0; }, 60000 + cafe::test::ProgramWaitMs));
    QList<xcb_window_t> before;
    QRect shownAt;
    for (const cafe::test::Window& w : screen.windowsOf(client))
        if (w.viewable) {
            before.append(w.id);
            shownAt = w.geometry;
        }
    // The desktop started after the client's window showed: the customer clicks it (in its margin, on no button)
    // to give it the keyboard.
    ASSERT_FALSE(shownAt.isEmpty());
    screen.click(shownAt.x() + 3, shownAt.y() + 3);
    xcb_window_t question = 0;
    ASSERT_TRUE(screen.pressUntil('a', {cafe::test::XK_Alt_L}, [&] {
        for (const cafe::test::Window& w : screen.windowsOf(client))
            if (w.viewable && !before.contains(w.id))
                question = w.id;
        return question != 0;
    }));
    ASSERT_TRUE(screen.pressUntil(cafe::test::XK_Return, {}, [&] { return !screen.mapped(question); }));

    // By the time the lock holds the keyboard again, the customer's programs are gone, his desktop with them (its
    // window manager would run his code: a restart action in his rc.xml); the session is logged out with its
    // minutes booked. The window manager, killed, left its lists on the root window, which the display manager's
    // next X server would not have: the test's look at the screen goes by the root's own windows again.
    EXPECT_TRUE(cafe::test::waitFor([&] { return !cafe::test::processLives(firstDesktop); }, cafe::test::ProgramWaitMs));
    for (const char* left : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK"})
        runRoot(QStringLiteral("xprop"), {QStringLiteral("-display"), QString::fromLatin1(display), QStringLiteral("-root"),
            QStringLiteral("-remove"), QString::fromLatin1(left)});
    ASSERT_TRUE(screen.waitForLock(client));
    EXPECT_FALSE(cafe::test::processLives(listener.processId()));
    EXPECT_FALSE(cafe::test::processLives(game.processId()));
    EXPECT_TRUE(cafe::test::waitFor([&] { return !QFile::exists(autostart) && !cutBuffer().contains("4111"); },
        cafe::test::ProgramWaitMs));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/.profile"))); // the clean copy
    const auto [stillIn, amount, open] = account("anna");
    EXPECT_FALSE(stillIn);
    EXPECT_LT(amount, 5.0);
    EXPECT_EQ(open, 0);

    // The display manager's session stayed; a fresh desktop starts only with the next customer, who logs in; the
    // listener heard none of his keys.
    EXPECT_EQ(gate.state(), QProcess::Running);
    EXPECT_FALSE(desktopRuns());
    EXPECT_TRUE(logIn("bert", QStringLiteral("zimt7ling")));
    EXPECT_TRUE(cafe::test::waitFor(desktopRuns, cafe::test::ProgramWaitMs));
    EXPECT_NE(pidOf(QStringLiteral("openbox"), desk.uid), firstDesktop);
    // All it wrote, also if it had lived on.
    listener.kill();
    listener.waitForFinished(cafe::test::ProgramWaitMs);
    const QList<int> keys = heard();
    for (const QChar typed : QStringLiteral("bertzimt7ling"))
        EXPECT_FALSE(keys.contains(screen.keycode(typed.unicode()))) << char(typed.unicode());
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Ended { Left, Listed };

// The processes of a user. Dead ones (a zombie, or one its parent is reaping right now: "X", seen when init reaps
// ended processes late on a busy machine) are left out unless asked for.
QList<qint64> processesOf(uid_t uid, Ended ended = Ended::Left)
{
    QList<qint64> list;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!ok || !status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.readAll();
        if (ended == Ended::Left && (text.contains("\nState:\tZ") || text.contains("\nState:\tX")))
            continue;
        const qsizetype at = text.indexOf("\nUid:\t");
        if (at >= 0 && text.mid(at + 6).split('\t').value(0).toLongLong() == qint64(uid))
            list.append(pid);
    }
    return list;
}

TEST_F(WorkstationUser, AtTheEndOfASessionEveryProgramOfTheDesktopUserEnds)
{
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(startSeatHelper({QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    const QString home = dir.filePath(QStringLiteral("desk"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const auto exeOf = [](qint64 pid) { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)); };

    // A session bus started under the lock, as a desktop's start would: kept, it would carry a customer's
    // activation environment into the next session. It ends like anything else of that user.
    const bool haveBus = QFile::exists(QStringLiteral("/usr/bin/dbus-daemon"));
    QProcess bus;
    if (haveBus) {
        startAs(bus, desk, QStringLiteral("/usr/bin/dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=unix:path=") + home + QStringLiteral("/bus")},
            env);
        ASSERT_TRUE(bus.waitForStarted(cafe::test::ProgramWaitMs));
        EXPECT_TRUE(bus.waitForFinished(cafe::test::ProgramWaitMs));
    }
    ASSERT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_EQ(ask("BEGIN"), QByteArray("OK\n"));

    // What a customer leaves behind: a listener under a harmless name, a loop that keeps starting programs, one
    // that left its session, a chain that forks and lets the parent end over and over, and a session bus of his
    // own with a library preloaded.
    const QString listener = dir.filePath(QStringLiteral("xinput"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), listener));
    ::chmod(QFile::encodeName(listener).constData(), 0755);
    QProcess listening, looping, detached, chain, ownBus;
    startAs(listening, desk, listener, {QStringLiteral("600")}, env);
    startAs(looping, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do sleep 1; done")}, env);
    startAs(detached, desk, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("setsid /bin/sleep 600 & exec /bin/sleep 600")}, env);
    // The chain says once that it runs: each of its processes lives for a fork, too short for the test to read.
    startAs(chain, desk, QStringLiteral("/usr/bin/perl"),
        {QStringLiteral("-e"), QStringLiteral("$0 = 'zchain'; open(my $f, '>', \"$ENV{HOME}/chained\") && close($f); "
                                             "while (1) { my $p = fork; exit 0 if $p; }")}, env);
    QProcessEnvironment preloaded = env;
    preloaded.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libc.so.6"));
    if (haveBus)
        startAs(ownBus, desk, QStringLiteral("/usr/bin/dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=unix:path=") + home + QStringLiteral("/bus2")},
            preloaded);
    for (QProcess* p : {&listening, &looping, &detached, &chain})
        ASSERT_TRUE(p->waitForStarted(cafe::test::ProgramWaitMs));
    // And files: an autostart entry, a folder he shut himself out of in the home and one in /tmp, files in the
    // shared temporary folders and /run/lock, a socket whose name holds a card number, a folder in place of the
    // display manager's cookie, and a shared memory segment.
    const QString tag = deskName.mid(5);
    const QStringList written{home + QStringLiteral("/.config/openbox/autostart"), home + QStringLiteral("/shut/card"),
        home + QStringLiteral("/.Xauthority/keys"), QStringLiteral("/tmp/zleft") + tag, QStringLiteral("/dev/shm/zleft") + tag,
        QStringLiteral("/run/lock/zleft") + tag, QStringLiteral("/tmp/zshut") + tag + QStringLiteral("/card")};
    const QString socket = QStringLiteral("/tmp/zsock-4111111111111111-") + tag;
    const auto tidy = qScopeGuard([&] {
        runRoot(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("/tmp/zshut") + tag, socket});
        for (const QString& path : written.mid(3))
            QFile::remove(path);
    });
    QProcess writing;
    startAs(writing, desk, QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
        QStringLiteral("mkdir -p ~/.config/openbox ~/shut ~/.Xauthority /tmp/zshut%1 && for f in \"$@\"; do echo x > \"$f\" || exit 1; done && "
                       "chmod 0 ~/shut /tmp/zshut%1 && "
                       "perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or exit 1' %2 && "
                       "perl -MIPC::SysV=IPC_PRIVATE,IPC_CREAT -e 'my $id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600); "
                       "defined $id or exit 1; print $id'").arg(tag, socket),
        QStringLiteral("sh")} + written, env, QProcess::SeparateChannels);
    ASSERT_TRUE(writing.waitForFinished(cafe::test::ProgramWaitMs) && writing.exitCode() == 0);
    const QByteArray segment = writing.readAllStandardOutput().trimmed();
    const auto segmentExists = [&] {
        QFile shm(QStringLiteral("/proc/sysvipc/shm"));
        if (!shm.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : shm.readAll().split('\n'))
            if (line.simplified().split(' ').value(1) == segment)
                return true;
        return false;
    };
    ASSERT_TRUE(segmentExists());
    const auto chainRuns = [&] { return QFile::exists(home + QStringLiteral("/chained")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return chainRuns() && (!haveBus || QFile::exists(home + QStringLiteral("/bus2"))); },
        cafe::test::ProgramWaitMs));
    // The customer's session went on undisturbed until its end.
    EXPECT_EQ(listening.state(), QProcess::Running);

    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    for (const qint64 pid : processesOf(desk.uid))
        ADD_FAILURE() << "left running: " << pid << ' ' << exeOf(pid).toStdString();
    for (const QString& path : written)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : {home + QStringLiteral("/shut"), home + QStringLiteral("/.Xauthority"), socket,
             QStringLiteral("/tmp/zshut") + tag})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(segmentExists());
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.profile"))); // the clean copy

    // Under the lock, a program of the desktop user that starts (a planted timer, whatever its program file) is
    // ended within moments.
    QProcess late;
    startAs(late, desk, QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, env);
    ASSERT_TRUE(late.waitForStarted(cafe::test::ProgramWaitMs));
    EXPECT_TRUE(late.waitForFinished(cafe::test::ProgramWaitMs));
}

// The display manager's session for the desktop user waits under the lock (the guard spares it, on its way to the
// gate too, nothing else) and starts each customer's desktop in a group of its own that the session's end ends whole.
TEST_F(WorkstationUser, TheDesktopSessionWaitsUnderTheLockAndEndsWholeWithTheCustomer)
{
    ASSERT_TRUE(startWaitingSeat());
    const QString home = dir.filePath(QStringLiteral("desk"));
    QProcessEnvironment env = deskEnvironment();
    const QString started = home + QStringLiteral("/started");
    const QString onward = home + QStringLiteral("/onward");
    // The display manager's session runs a script before it becomes the gate; the desktop forks one that leaves its
    // session, and then runs on as another program (a window manager that restarts itself).
    QProcess session;
    startAs(session, desk, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("while [ ! -e \"$HOME/onward\" ]; do sleep 0.05; done; exec \"$@\""),
            QStringLiteral("sh"), prefix + QStringLiteral("/bin/ZorvaneSessionGate"), desktopSocket(), QStringLiteral("/bin/sh"),
            QStringLiteral("-c"),
            QStringLiteral("setsid sleep 600 & echo $$ > \"$HOME/started\"; exec env LD_PRELOAD=libc.so.6 sleep 600")},
        env);
    ASSERT_TRUE(session.waitForStarted(cafe::test::ProgramWaitMs));
    // A program started under the lock (by one of the desktop user's, as anything the customer left would be) ends
    // within moments; the shell around it, which the test's root process started, goes on once it has.
    const auto startedUnderTheLockEnds = [&] {
        QProcess late;
        startAs(late, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("/bin/sleep 600; true")}, env);
        return late.waitForStarted(cafe::test::ProgramWaitMs) && late.waitForFinished(cafe::test::ProgramWaitMs);
    };
    // The session goes on while the program ends, on its way or as the gate: its way is a few seconds long, which a
    // busy machine may take for the program alone.
    QFile(onward).open(QIODevice::WriteOnly);
    EXPECT_TRUE(startedUnderTheLockEnds());
    EXPECT_EQ(session.state(), QProcess::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(session.processId()))).fileName() == QStringLiteral("ZorvaneSessionGate"); },
        cafe::test::ProgramWaitMs));
    EXPECT_TRUE(startedUnderTheLockEnds());
    EXPECT_EQ(session.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(started));

    ASSERT_EQ(ask("BEGIN"), QByteArray("OK\n"));
    // The shell makes the file before it writes its id into it: the id is waited for, not the file.
    qint64 desktopPid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        desktopPid = fileText(started).trimmed().toLongLong();
        return desktopPid > 0 && processesOf(desk.uid).size() == 3;
    }, cafe::test::ProgramWaitMs));
    const QString group = cafe::seat::groupOf(desktopPid);
    EXPECT_TRUE(group.endsWith(QStringLiteral("/zorvane-desktop-%1/customer").arg(desk.uid))) << group.toStdString();
    for (const qint64 pid : processesOf(desk.uid)) {
        if (pid != session.processId()) {
            EXPECT_EQ(cafe::seat::groupOf(pid), group) << pid;
        }
    }
    EXPECT_NE(cafe::seat::groupOf(session.processId()), group);

    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_EQ(processesOf(desk.uid), QList<qint64>{session.processId()});
    EXPECT_EQ(session.state(), QProcess::Running);
    session.kill();
    session.waitForFinished(cafe::test::ProgramWaitMs);
}

// The display manager's gate lives across customers, each of whom gets a desktop of his own; a gate the customer
// starts himself in his session is his, gets no desktop and ends with the rest.
TEST_F(WorkstationUser, TheDisplayManagersGateOutlivesTheCustomersButACustomersOwnGateDoesNot)
{
    ASSERT_TRUE(startWaitingSeat());
    const QString home = dir.filePath(QStringLiteral("desk"));
    QProcessEnvironment env = deskEnvironment();
    env.insert(QStringLiteral("GATE"), prefix + QStringLiteral("/bin/ZorvaneSessionGate"));
    env.insert(QStringLiteral("SOCKET"), desktopSocket());
    const QString started = home + QStringLiteral("/started");
    // Each desktop writes its id down and starts a gate of its own, which would start the same desktop again.
    const QString desktop = QStringLiteral("echo $$ >> \"$HOME/started\"; \"$GATE\" \"$SOCKET\" /bin/sh -c \"$0\" \"$0\" & exec sleep 600");
    QProcess gate;
    startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
        {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"), desktop, desktop}, env);
    ASSERT_TRUE(gate.waitForStarted(cafe::test::ProgramWaitMs));
    const auto desktops = [&] { return QString::fromLatin1(fileText(started)).split(QLatin1Char('\n'), Qt::SkipEmptyParts); };

    QList<qint64> before;
    for (int customer = 1; customer <= 2; ++customer) {
        ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n")) << customer;
        // The gate, the desktop and the customer's gate.
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktops().size() == customer && processesOf(desk.uid).size() == 3; },
            cafe::test::ProgramWaitMs)) << customer;
        for (const qint64 pid : before)
            EXPECT_FALSE(processesOf(desk.uid).contains(pid)) << customer << ' ' << pid;
        before = processesOf(desk.uid);
        before.removeAll(gate.processId());
        EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n")) << customer;
        EXPECT_EQ(processesOf(desk.uid), QList<qint64>{gate.processId()}) << customer;
        EXPECT_EQ(desktops().size(), customer);
    }
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// Each customer gets an X server of his own: once his files are put back, the display manager's session that served
// him is told to end, and the display manager starts a new server with the next. That session's server reached no
// customer: it stays for the next one.
TEST_F(WorkstationUser, TheDisplayManagersSessionEndsWithTheCustomersServerOnceHisFilesAreBack)
{
    newServers = true;
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(startSeatHelper(desktopSocketArguments()
        + QStringList{QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString kept = home + QStringLiteral("/kept");
    const auto startGate = [&](QProcess& gate) {
        startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
            {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral("echo x > \"$HOME/kept\"; exec sleep 600")},
            deskEnvironment());
        return gate.waitForStarted(cafe::test::ProgramWaitMs);
    };
    QProcess first;
    ASSERT_TRUE(startGate(first));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(kept); }, cafe::test::ProgramWaitMs));
    const int before = restarts();
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    ASSERT_TRUE(first.waitForFinished(cafe::test::ProgramWaitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(kept));

    QProcess second;
    ASSERT_TRUE(startGate(second));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    EXPECT_EQ(second.state(), QProcess::Running);
    // The display manager brought the next session itself: no restart of it.
    EXPECT_EQ(restarts(), before);
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_TRUE(second.waitForFinished(cafe::test::ProgramWaitMs));
}

// The customer sets limits on the display manager's gate from his desktop (no descriptor, no process left to it), so
// that it cannot call the helper again to be told to end: it ends with his session all the same, and the X server he
// reached with it, long before its minute of tries to call again is over.
TEST_F(WorkstationUser, LimitsTheCustomerSetsOnTheGateKeepNoServerPastHisSession)
{
    newServers = true;
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(startSeatHelper(desktopSocketArguments()
        + QStringList{QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    const QString limited = dir.filePath(QStringLiteral("desk/limited"));
    for (const char* limit : {"--nofile=3:3", "--nproc=0:0"}) {
        SCOPED_TRACE(limit);
        QProcess gate;
        startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
            {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral("prlimit --pid \"$PPID\" %1 && echo x > \"$HOME/limited\"; exec sleep 600")
                    .arg(QString::fromLatin1(limit))},
            deskEnvironment());
        ASSERT_TRUE(gate.waitForStarted(cafe::test::ProgramWaitMs));
        ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(limited); }, cafe::test::ProgramWaitMs));
        EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
        // Its tries to call again would last a minute.
        EXPECT_TRUE(gate.waitForFinished(30000));
        if (gate.state() != QProcess::NotRunning) {
            gate.kill();
            gate.waitForFinished(cafe::test::ProgramWaitMs);
        }
    }
}

// The X server stops answering during a customer's session (hung, or a listener at its name that never answers):
// his end still ends his programs and puts his files back, within the helper's answer, and the counter sees the
// computer out of order until the server answers again.
TEST_F(WorkstationUser, AnXServerThatAnswersNothingKeepsNoProgramPastTheEnd)
{
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(grantDisplay());
    ASSERT_TRUE(startSeatHelper(QStringList{QStringLiteral("--home-template"),
        dir.filePath(QStringLiteral("etc/zorvane/desktop-home")), QStringLiteral("--display-authority"), grantFile(),
        QStringLiteral("--display"), QString::fromLatin1(display)} + desktopSocketArguments()));
    const QString kept = dir.filePath(QStringLiteral("desk/kept"));
    QProcessEnvironment env = deskEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    QProcess gate;
    startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
        {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("echo x > \"$HOME/kept\"; exec sleep 600")},
        env);
    ASSERT_TRUE(gate.waitForStarted(cafe::test::ProgramWaitMs));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(kept); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(ask("ORDER"), QByteArray("OK\n"));
    const pid_t server = pid_t(xvfb.processId());
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    const auto resume = qScopeGuard([&] { ::kill(server, SIGCONT); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ask("ORDER").contains("out of order"); }, cafe::test::ProgramWaitMs));
    // Whatever it says of the X access it could not take back, his programs and files are gone.
    const QByteArray ended = ask("ENDALL");
    EXPECT_TRUE(ended == "OK\n" || ended == "NO the customer's X access could not be revoked\n") << ended.constData();
    EXPECT_EQ(pidOf(QStringLiteral("sleep"), desk.uid), 0);
    EXPECT_FALSE(QFile::exists(kept));
    ::kill(server, SIGCONT);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ask("ORDER") == "OK\n"; }, cafe::test::ProgramWaitMs));
}

// The customer links the cookie file his desktop got and the name the display manager writes its cookie to, into a
// folder every user may write: the server's own cookie never reaches him, the next customer's goes into a new file,
// and the name is gone before the display manager's next session writes to it.
TEST_F(WorkstationUser, NoCookieGoesIntoAFileTheCustomerLinked)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "no openbox";
    newServers = true;
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(grantDisplay());
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString sessionCookie = home + QStringLiteral("/.Xauthority");
    // Folders on the home's file system that every user may write: one open to all (as a printer's spool), which the
    // reset walks, and one he may write but not read, which it cannot.
    const QString open = QStringLiteral("/var/spool/zopen") + deskName.mid(5);
    const QString shared = QStringLiteral("/var/spool/zshared") + deskName.mid(5);
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(shared));
    const auto unshare = qScopeGuard([&] {
        QDir(open).removeRecursively();
        QDir(shared).removeRecursively();
    });
    ::chmod(QFile::encodeName(open).constData(), 01777);
    ::chmod(QFile::encodeName(shared).constData(), 01733);
    // The display manager writes its server's cookie for each session it starts into the file at the name, as it
    // stands (LightDM's user authority in the home, the worst case).
    const auto logIn = [&](QProcess& gate) {
        const int fd = ::open(QFile::encodeName(sessionCookie).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const QByteArray entry = fileText(grantFile());
        const bool written = fd >= 0 && ::write(fd, entry.constData(), size_t(entry.size())) == entry.size()
            && ::fchown(fd, desk.uid, desk.gid) == 0;
        if (fd >= 0)
            ::close(fd);
        QProcessEnvironment env = deskEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("XAUTHORITY"), sessionCookie);
        startSession(gate, env);
        return written && gate.waitForStarted(cafe::test::ProgramWaitMs);
    };
    const QString testCookie = dir.filePath(QStringLiteral("test-xauth"));
    ASSERT_TRUE(writeCookie(testCookie));
    qputenv("XAUTHORITY", QFile::encodeName(testCookie));
    const auto forget = qScopeGuard([] { qunsetenv("XAUTHORITY"); });
    cafe::test::Desk screen(display);
    ASSERT_TRUE(screen.connected());
    ASSERT_TRUE(startSeatHelper(QStringList{QStringLiteral("--desktop-env"), QStringLiteral("DISPLAY=") + QString::fromLatin1(display),
        QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home")),
        QStringLiteral("--display-authority"), grantFile(), QStringLiteral("--display"), QString::fromLatin1(display)}
        + desktopSocketArguments()));
    const QString given = dir.filePath(QStringLiteral("desktop.Xauthority"));
    const QByteArray server = fileText(grantFile());

    QProcess first;
    ASSERT_TRUE(logIn(first));
    // The server's own cookie is gone before any desktop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(sessionCookie); }, cafe::test::ProgramWaitMs));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    QProcessEnvironment customer = deskEnvironment();
    customer.insert(QStringLiteral("XAUTHORITY"), given);
    QProcess links;
    startAs(links, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("ln \"$XAUTHORITY\" \"$0/given\" && echo x > \"$HOME/.Xauthority\" && "
                       "ln \"$HOME/.Xauthority\" \"$0/planted\" && chmod 0644 \"$0/given\" \"$0/planted\" && "
                       "ln \"$XAUTHORITY\" \"$1/given\""), shared, open},
        customer);
    ASSERT_TRUE(links.waitForFinished(cafe::test::ProgramWaitMs));
    if (links.exitCode() != 0)
        GTEST_SKIP() << "no hard link from the test's folder to /var/spool";
    const QByteArray firstCookie = fileText(given);
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    ASSERT_TRUE(first.waitForFinished(cafe::test::ProgramWaitMs));
    // Its server ends with that session; the name is gone before the display manager's next one writes to it, and
    // nothing of his stays where the reset can see.
    EXPECT_FALSE(QFileInfo::exists(sessionCookie));
    EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/given")));

    QProcess second;
    ASSERT_TRUE(logIn(second));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    const QByteArray secondCookie = fileText(given);
    EXPECT_FALSE(secondCookie.isEmpty());
    EXPECT_NE(secondCookie, firstCookie);
    EXPECT_EQ(fileText(shared + QStringLiteral("/given")), firstCookie);
    for (const QString& linked : {shared + QStringLiteral("/given"), shared + QStringLiteral("/planted")}) {
        const QByteArray held = fileText(linked);
        EXPECT_FALSE(held.contains(server.right(16))) << linked.toStdString();
        EXPECT_FALSE(held.contains(secondCookie.right(16))) << linked.toStdString();
    }
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_TRUE(second.waitForFinished(cafe::test::ProgramWaitMs));
}

// The customer kills the display manager's session (it runs as his user): the display manager would show its
// greeter under the lock and take no further customer. Once no session has come back for a while, the helper ends
// the customer's programs and restarts the display manager, once.
TEST_F(WorkstationUser, AGateTheCustomerKilledBringsTheDisplayManagerBackOnce)
{
    ASSERT_TRUE(startQuicklyRestartingSeat());
    const QString started = dir.filePath(QStringLiteral("desk/started"));
    QProcess gate;
    startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
        {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo $$ > \"$HOME/started\"; exec sleep 600")},
        deskEnvironment());
    ASSERT_TRUE(gate.waitForStarted(cafe::test::ProgramWaitMs));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, cafe::test::ProgramWaitMs));
    const qint64 gatePid = gate.processId();
    // A restart made before the gate first called (the display manager's start, late at load) is not this one.
    const int before = restarts();
    EXPECT_EQ(asUser(desk, [gatePid] { return ::kill(pid_t(gatePid), SIGKILL) == 0 ? 0 : 1; }), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts() > before; }, cafe::test::ProgramWaitMs));
    // The customer's desktop ended before the restart.
    EXPECT_TRUE(processesOf(desk.uid).isEmpty());
    EXPECT_EQ(restarts(), before + 1);
}

// Processes under one of the user's subordinate ids (a user namespace maps them) end with the session, and a
// process that stops every other of the user, the sweep's own helper among them, stalls nothing.
TEST_F(WorkstationUser, NoProcessUnderTheUsersIdsOutlivesTheSweepNorStallsIt)
{
    const QString range = subordinateRange();
    if (range.isEmpty())
        GTEST_SKIP() << "useradd gives no subordinate ids here";
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    EXPECT_TRUE(subordinateRange().isEmpty()) << "the set-up left " << range.toStdString();
    // Given later (an administrator's usermod), a range is swept all the same.
    const uid_t hiddenId = giveOwnSubordinateIds() + 1;
    ASSERT_GT(hiddenId, 1U);
    const User hidden{QString(), hiddenId, gid_t(hiddenId)};
    const auto tidy = qScopeGuard([&] { endEveryProcessOf(hiddenId); });
    ASSERT_TRUE(startSeatHelper());
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));

    // The stopper catches the sweep's child in a round now and then: enough rounds that one of them does.
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(ask("BEGIN"), QByteArray("OK\n"));
        QProcess listener, chain, stopper, other;
        startAs(listener, hidden, QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, env);
        startAs(chain, hidden, QStringLiteral("/usr/bin/perl"),
            {QStringLiteral("-e"), QStringLiteral("while (1) { my $p = fork; exit 0 if $p; }")}, env);
        startAs(other, desk, QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, env);
        startAs(stopper, desk, QStringLiteral("/usr/bin/perl"), {QStringLiteral("-e"), QStringLiteral("while (1) { kill 'STOP', -1 }")}, env);
        // Each has taken its id (what is still root's then is none of the customer's). A process of the chain lives
        // for one fork: by the time its status is read it has mostly ended, so ended ones count for it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<qint64> mine = processesOf(desk.uid);
                const QList<qint64> hiddenOnes = processesOf(hiddenId, Ended::Listed);
                return mine.contains(other.processId()) && mine.contains(stopper.processId())
                    && processesOf(hiddenId).contains(listener.processId()) && hiddenOnes.size() >= 2;
            },
            cafe::test::ProgramWaitMs))
            << round;
        EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n")) << round;
        EXPECT_TRUE(processesOf(desk.uid).isEmpty()) << round;
        EXPECT_TRUE(processesOf(hiddenId).isEmpty()) << round;
        // A chain that outlived the sweep would hardly ever be listed alive, but it leaves ended processes behind
        // without end; those of a chain that ended are all reaped in a while (and count in no later round).
        EXPECT_TRUE(QTest::qWaitFor([&] { return processesOf(hiddenId, Ended::Listed).isEmpty(); },
            cafe::test::ProgramWaitMs))
            << round;
        for (QProcess* p : {&listener, &chain, &other, &stopper})
            EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(cafe::test::ProgramWaitMs)) << round;
    }
}

// A file of one of the user's subordinate ids is the customer's too: where he cannot remove it (in /tmp itself),
// the reset fails and the workstation stays out of use until root has removed it.
TEST_F(WorkstationUser, AFileOfTheUsersSubordinateIdsIsFoundByTheReset)
{
    const QString range = subordinateRange();
    if (range.isEmpty())
        GTEST_SKIP() << "useradd gives no subordinate ids here";
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    const uid_t hiddenId = giveOwnSubordinateIds() + 1;
    ASSERT_GT(hiddenId, 1U);
    const QByteArray left = QFile::encodeName(QStringLiteral("/tmp/zsub") + deskName.mid(5));
    const auto tidy = qScopeGuard([&] { ::unlink(left.constData()); });
    ASSERT_TRUE(startSeatHelper({QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    ASSERT_EQ(beginOncePutBack(), QByteArray("OK\n"));
    ASSERT_EQ(asUser(User{QString(), hiddenId, gid_t(hiddenId)},
                  [&] {
                      const int fd = ::open(left.constData(), O_CREAT | O_WRONLY, 0644);
                      return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
                  }),
        0);
    // A reset late at load is waited for by the next ENDALL; one that failed still fails when asked again.
    const auto endAllAsked = [&](int times) {
        QByteArray answer;
        for (int i = 0; i < times && answer != "OK\n"; ++i)
            answer = ask("ENDALL");
        return answer;
    };
    EXPECT_EQ(ask("ENDALL"),
        QByteArray("NO the desktop user's files could not all be put back\n"));
    EXPECT_EQ(ask("BEGIN"), QByteArray("NO the desktop user's files are not put back\n"));
    ASSERT_EQ(::unlink(left.constData()), 0);
    EXPECT_EQ(endAllAsked(20), QByteArray("OK\n"));
}

// A home of many files is put back whole, however long it takes, and no customer's session begins before; a
// crowded /tmp (another user's entries) costs the reset little, and the customer's file in a folder he may write
// inside one he may not goes too.
TEST_F(WorkstationUser, AHomeOfManyFilesIsPutBackWholeBeforeTheNextCustomer)
{
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    const QString tag = deskName.mid(5);
    const QByteArray crowd = QFile::encodeName(QStringLiteral("/tmp/zcrowd") + tag);
    // A folder anyone may write inside one of root's that the customer may only enter.
    const QByteArray rootOwned = QFile::encodeName(QStringLiteral("/tmp/zroot") + tag);
    const QByteArray pub = rootOwned + "/pub";
    const auto tidy = qScopeGuard([&] {
        runRoot(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(crowd), QFile::decodeName(rootOwned)});
    });
    // Root's, open to all to read, as another program's scratch tree is: the customer can leave nothing in it.
    ASSERT_EQ(::mkdir(crowd.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(rootOwned.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(pub.constData(), 01777), 0);
    ASSERT_EQ(::chmod(pub.constData(), 01777), 0);
    for (int i = 0; i < 50000; ++i) {
        const QByteArray name = crowd + "/f" + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_TRUE(startSeatHelper({QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    ASSERT_EQ(beginOncePutBack(), QByteArray("OK\n"));

    // 200,000 files in 200 folders, one of them shut, and a .bashrc that would record the next customer's keys.
    constexpr int files = 200000;
    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("desk")));
    ASSERT_EQ(asUser(desk,
                  [&] {
                      const QByteArray many = home + "/many";
                      if (::mkdir(many.constData(), 0700) != 0)
                          return 1;
                      for (int d = 0; d < files / 1000; ++d) {
                          const QByteArray folder = many + "/d" + QByteArray::number(d);
                          if (::mkdir(folder.constData(), 0700) != 0)
                              return 1;
                          for (int f = 0; f < 1000; ++f) {
                              const int fd = ::open((folder + "/f" + QByteArray::number(f)).constData(), O_CREAT | O_WRONLY, 0600);
                              if (fd < 0)
                                  return 1;
                              ::close(fd);
                          }
                      }
                      const int left = ::open((pub + "/card").constData(), O_CREAT | O_WRONLY, 0644);
                      if (left < 0)
                          return 1;
                      ::close(left);
                      const QByteArray bashrc = home + "/.bashrc";
                      const int fd = ::open(bashrc.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
                      const bool written = fd >= 0 && ::write(fd, "xinput test-xi2 --root > ~/keys &\n", 34) == 34;
                      ::close(fd);
                      return written && ::chmod((many + "/d0").constData(), 0) == 0 ? 0 : 1;
                  }),
        0);

    // The reset goes on after a late answer: until it has ended no session begins, and the one that then begins
    // finds the home put back.
    bool begun = false;
    QElapsedTimer waited;
    waited.start();
    QByteArray answer = askOnce("ENDALL");
    while (answer != "OK\n" && waited.elapsed() < ResetWaitMs) {
        // Late: the reset still runs, or at load the answer itself came past the helper's limit.
        EXPECT_TRUE(answer.isEmpty() || answer == "NO the desktop user's files are still being put back\n")
            << answer.constData();
        const QByteArray begin = ask("BEGIN");
        if (begin == "OK\n") {
            begun = true;
            break;
        }
        EXPECT_EQ(begin, QByteArray("NO the desktop user's files are not put back\n"));
        answer = askOnce("ENDALL");
    }
    EXPECT_TRUE(begun || answer == "OK\n");
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(home + "/many")));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(pub + "/card")));
    QFile bashrc(QFile::decodeName(home + "/.bashrc"));
    EXPECT_FALSE(bashrc.open(QIODevice::ReadOnly) && bashrc.readAll().contains("xinput"));
    if (!begun) {
        EXPECT_EQ(ask("BEGIN"), QByteArray("OK\n"));
    }
}

// The set-up lets the desktop user in by the display manager's automatic login alone: every other PAM service that
// takes common-account (ssh, su, a console, a greeter's password) refuses it, through the machine's own PAM, and
// sshd is told so too. Run again, it writes its lines once; it changes no file through a link.
TEST_F(WorkstationUser, TheSetUpRefusesTheDesktopUserEveryLoginButTheDisplayManagers)
{
    const QString etc = dir.filePath(QStringLiteral("etc"));
    ASSERT_TRUE(QDir().mkpath(etc + QStringLiteral("/pam.d")) && QDir().mkpath(etc + QStringLiteral("/ssh/sshd_config.d")));
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const QString account = etc + QStringLiteral("/pam.d/common-account");
    const QByteArray stack = "account [success=1 default=ignore] pam_unix.so\naccount requisite pam_deny.so\n"
                             "account required pam_permit.so\n";
    ASSERT_TRUE(write(account, stack));
    ASSERT_TRUE(write(etc + QStringLiteral("/ssh/sshd_config"), "Include /etc/ssh/sshd_config.d/*.conf\n"));
    ASSERT_TRUE(runSetup());
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    const QByteArray written = fileText(account);
    EXPECT_EQ(written.count("pam_succeed_if.so"), 2) << written.constData();
    EXPECT_TRUE(written.endsWith(stack)) << written.constData();
    EXPECT_EQ(fileText(etc + QStringLiteral("/ssh/sshd_config.d/50-zorvane-client.conf")), "DenyUsers " + deskName.toLocal8Bit() + "\n");

    // Asked of the machine's PAM, as sshd or su would ask it.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty() || !QFile::exists(QStringLiteral("/etc/pam.d")))
        GTEST_SKIP() << "no python3 to ask PAM with";
    const QString service = QStringLiteral("ztry") + deskName.mid(5);
    const QString serviceFile = QStringLiteral("/etc/pam.d/") + service;
    ASSERT_TRUE(write(serviceFile, "@include " + QFile::encodeName(account) + "\n"));
    const auto tidy = qScopeGuard([&] { QFile::remove(serviceFile); });
    const auto admitted = [&](const QString& user) {
        QProcess pam;
        pam.start(QStringLiteral("python3"), {QStringLiteral("-c"),
            QStringLiteral("import ctypes, sys\n"
                           "pam = ctypes.CDLL('libpam.so.0')\n"
                           "h = ctypes.c_void_p()\n"
                           "conv = (ctypes.c_void_p * 2)()\n"
                           "if pam.pam_start(sys.argv[1].encode(), sys.argv[2].encode(), conv, ctypes.byref(h)) != 0: sys.exit(2)\n"
                           "sys.exit(0 if pam.pam_acct_mgmt(h, 0) == 0 else 1)\n"),
            service, user});
        return pam.waitForFinished(cafe::test::ProgramWaitMs) && pam.exitStatus() == QProcess::NormalExit ? pam.exitCode() : -1;
    };
    EXPECT_EQ(admitted(deskName), 1);
    EXPECT_EQ(admitted(clientName), 0);

    // A link in place of the file: refused, and what it points to stays as it was.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(write(elsewhere, stack));
    ASSERT_TRUE(QFile::remove(account));
    ASSERT_TRUE(QFile::link(elsewhere, account));
    QByteArray said;
    EXPECT_FALSE(runSetup({}, {}, &said));
    EXPECT_TRUE(said.contains("common-account is a link")) << said.constData();
    EXPECT_EQ(fileText(elsewhere), stack);
}

// What a customer does so that the reset fails, or passes over what he leaves: his home or his runtime folder shut
// or opened to all, a file in the folder LightDM keeps for him, FUSE mounts (as an AppImage makes) whose program the
// end of the session kills, folders shut by the ten thousand, links to / and to a folder of his the reset cannot see
// beside a shut folder, ACLs and attributes on the folders the reset keeps, a letter in his mailbox. Each time the
// next customer gets a clean home, his alone, and the folders outside it as their owner made them.
TEST_F(WorkstationUser, NoModeMountOrFolderOutsideTheWalkBeatsTheReset)
{
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString tag = deskName.mid(5);
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // The folders root made for the user, as logind and LightDM do.
    const QString runtime = QStringLiteral("/run/user/%1").arg(desk.uid);
    const QString lightdmData = QStringLiteral("/var/lib/lightdm-data");
    const bool ownLightdmData = !QFileInfo::exists(lightdmData);
    const QString shared = lightdmData + QLatin1Char('/') + deskName;
    // LightDM's run folder, where it writes the session's copy of the X server's cookie for the user: root's, which
    // he may only pass through, and his own folder in it.
    const QString lightdmRun = QStringLiteral("/run/lightdm");
    const bool ownLightdmRun = !QFileInfo::exists(lightdmRun);
    const QString runShared = lightdmRun + QLatin1Char('/') + deskName;
    const QString fuseInTmp = QStringLiteral("/tmp/zfuse ") + tag;
    const QString mailbox = QStringLiteral("/var/mail/") + deskName;
    const auto tidy = qScopeGuard([&] {
        endEveryProcessOf(desk.uid);
        cafe::seat::takeDownFuseMountsOf(desk.uid);
        runRoot(QStringLiteral("rm"), {QStringLiteral("-rf"), runtime, fuseInTmp, shared, runShared, mailbox});
        if (ownLightdmData)
            QDir().rmdir(lightdmData);
        if (ownLightdmRun)
            QDir().rmdir(lightdmRun);
    });
    const auto rootFolder = [](const QString& path, uid_t uid, int mode) {
        const QByteArray name = QFile::encodeName(path);
        return QDir().mkpath(path) && ::chown(name.constData(), uid, 0) == 0 && ::chmod(name.constData(), mode) == 0;
    };
    ASSERT_TRUE(rootFolder(QStringLiteral("/run/user"), 0, 0755) && rootFolder(runtime, desk.uid, 0700));
    ASSERT_TRUE(rootFolder(lightdmData, 0, 0755) && rootFolder(shared, desk.uid, 0770));
    ASSERT_TRUE((!ownLightdmRun || rootFolder(lightdmRun, 0, 0711)) && rootFolder(runShared, desk.uid, 0700));
    // A folder of the user's that the reset's walk cannot list its way to (its parent, root's, may only be passed
    // through), with a file and a folder whose modes a walk through a link would change.
    const QString outside = dir.filePath(QStringLiteral("hidden/outside"));
    ASSERT_TRUE(rootFolder(outside, desk.uid, 0755) && rootFolder(outside + QStringLiteral("/kept"), desk.uid, 0500)
        && ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("hidden"))).constData(), 0711) == 0);
    {
        QFile file(outside + QStringLiteral("/file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::fchown(file.handle(), desk.uid, 0), 0);
        ASSERT_EQ(::fchmod(file.handle(), 0600), 0);
    }
    // The mailbox as the mail system makes it with a letter; the reset removes it.
    const auto deliver = [&] {
        QFile box(mailbox);
        const group* mail = ::getgrnam("mail");
        return box.open(QIODevice::WriteOnly) && box.write("Subject: welcome\n\n") > 0
            && ::fchown(box.handle(), desk.uid, mail ? mail->gr_gid : 0) == 0 && ::fchmod(box.handle(), 0660) == 0;
    };
    ASSERT_TRUE(startSeatHelper({QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    QProcessEnvironment env = deskEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("SHARED"), shared);
    env.insert(QStringLiteral("RUN_SHARED"), runShared);
    env.insert(QStringLiteral("FUSE_TMP"), fuseInTmp);
    env.insert(QStringLiteral("IMAGE"), dir.filePath(QStringLiteral("image.squashfs")));
    env.insert(QStringLiteral("OUTSIDE"), outside);
    env.insert(QStringLiteral("MAILBOX"), mailbox);
    env.insert(QStringLiteral("FRIEND"), clientName);
    // A friend's folder that anyone may put a name into, but only he may read (mode 0733).
    const QString drop = dir.filePath(QStringLiteral("drop"));
    ASSERT_TRUE(QDir().mkdir(drop));
    ASSERT_EQ(::chown(QFile::encodeName(drop).constData(), clientUser.uid, clientUser.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0733), 0);
    env.insert(QStringLiteral("DROP"), drop);
    // A folder open to all deep in folders of root's he cannot write, beside one that holds no folder, which the
    // walk passes without reading.
    const QString open = dir.filePath(QStringLiteral("shared/deep/open"));
    ASSERT_TRUE(rootFolder(open, 0, 01777) && rootFolder(dir.filePath(QStringLiteral("shared/closed")), 0, 0755));
    env.insert(QStringLiteral("OPEN"), open);
    const auto endAll = [&] { return ask("ENDALL"); };
    const auto userFuseMounts = [&] {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        QStringList points;
        if (info.open(QIODevice::ReadOnly))
            for (const cafe::seat::Mount& m : cafe::seat::parseMountInfo(info.readAll()))
                if (m.fuseOf(desk.uid))
                    points << QFile::decodeName(m.point);
        return points;
    };
    // A shell line as the desktop user; true when it succeeded.
    const auto asDesk = [&](const QString& line) {
        QProcess shell;
        startAs(shell, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), line}, env);
        return shell.waitForFinished(120000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    };

    // No ACL and no attribute of the user's left on the folder.
    const auto bare = [](const QString& path) {
        char names[65536];
        const ssize_t size = ::llistxattr(QFile::encodeName(path).constData(), names, sizeof names);
        QStringList left;
        for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1)
            if (!QByteArray(names + at).startsWith("security."))
                left << QString::fromLatin1(names + at);
        return left;
    };

    struct Case {
        const char* what;
        QString plant; // as the customer
        std::function<void()> check; // after the reset
    };
    const Case cases[] = {
        {"the home shut", QStringLiteral("echo x > ~/left && chmod 000 ~"),
            [&] {
                EXPECT_EQ(modeOf(home), 0700);
                EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/left")));
                EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.profile")));
            }},
        {"the home open to all", QStringLiteral("chmod 777 ~"), [&] { EXPECT_EQ(modeOf(home), 0700); }},
        {"the runtime folder shut over a file", QStringLiteral("echo x > \"$XDG_RUNTIME_DIR/left\" && chmod 000 \"$XDG_RUNTIME_DIR\""),
            [&] {
                EXPECT_EQ(modeOf(runtime), 0700);
                EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/left")));
            }},
        {"a file in LightDM's folder of the user", QStringLiteral("echo x > \"$SHARED/left\" && chmod 777 \"$SHARED\""),
            [&] {
                EXPECT_EQ(modeOf(shared), 0770);
                EXPECT_TRUE(QDir(shared).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            }},
        // A second name for the file LightDM writes the next session's cookie into as it stands.
        {"a file in LightDM's run folder of the user, and a name of it where the cookie goes",
            QStringLiteral("echo x > \"$RUN_SHARED/keep\" && ln \"$RUN_SHARED/keep\" \"$RUN_SHARED/xauthority\" && "
                           "chmod 755 \"$RUN_SHARED\""),
            [&] {
                EXPECT_EQ(modeOf(runShared), 0700);
                EXPECT_TRUE(QDir(runShared).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            }},
        // 20,000 shut folders, and a chain of shut folders over a file.
        {"folders shut by the ten thousand",
            QStringLiteral("mkdir ~/shut && cd ~/shut && perl -e 'for (1..20000) { mkdir \"d$_\", 0 or die }' && "
                           "mkdir -p ~/chain/a/b/c && echo x > ~/chain/a/b/c/left && chmod 0 ~/chain/a/b/c ~/chain/a/b ~/chain/a ~/chain"),
            [&] {
                EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/shut")));
                EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/chain")));
            }},
        // Each link on its own: a walk through the one to / may give up before it reaches the other.
        {"a link to a folder of his beside a shut folder",
            QStringLiteral("mkdir ~/shut && chmod 0 ~/shut && ln -s \"$OUTSIDE\" ~/outside"),
            [&] {
                EXPECT_EQ(modeOf(outside + QStringLiteral("/file")), 0600);
                EXPECT_EQ(modeOf(outside + QStringLiteral("/kept")), 0500);
                EXPECT_EQ(modeOf(outside), 0755);
                EXPECT_FALSE(QFileInfo(home + QStringLiteral("/outside")).isSymLink());
            }},
        {"a link to / beside a shut folder", QStringLiteral("mkdir ~/shut && chmod 0 ~/shut && ln -s / ~/root"),
            [&] {
                EXPECT_FALSE(QFileInfo(home + QStringLiteral("/root")).isSymLink());
                EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/shut")));
            }},
        // The display manager's cookie file, given to a friend's account and marked.
        {"ACLs and attributes on the folders the reset keeps, and on a cookie file",
            QStringLiteral("setfacl -d -m o::rwx ~ && setfacl -m u:root:rwx \"$SHARED\" && "
                           "setfattr -n user.note -v \"$(printf '%4000s' x)\" \"$XDG_RUNTIME_DIR\" && "
                           "setfattr -n user.note -v x ~ && echo x > ~/.Xauthority && chmod 0644 ~/.Xauthority && "
                           "setfacl -m \"u:$FRIEND:rw\" ~/.Xauthority && setfattr -n user.note -v x ~/.Xauthority"),
            [&] {
                for (const QString& kept : {home, shared, runtime})
                    EXPECT_EQ(bare(kept), QStringList()) << kept.toStdString();
                // Nothing of the home is kept by name: a cookie file the display manager wrote goes with the rest.
                EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.Xauthority")));
            }},
        // Opened to all, given to a friend's account, marked, and written into: none of it is the next customer's.
        {"his mailbox opened, given and written into",
            QStringLiteral("echo 'Subject: for the next one' >> \"$MAILBOX\" && chmod 0666 \"$MAILBOX\" && "
                           "setfacl -m \"u:$FRIEND:rw\" \"$MAILBOX\" && setfattr -n user.note -v x \"$MAILBOX\""),
            [&] { EXPECT_FALSE(QFileInfo::exists(mailbox)); }},
        {"his mailbox linked into a friend's folder he may write but not read, and given to the friend",
            QStringLiteral("setfacl -m \"u:$FRIEND:rw\" \"$MAILBOX\" && ln \"$MAILBOX\" \"$DROP/box\""),
            [&] {
                EXPECT_FALSE(QFileInfo::exists(mailbox));
                const QFileInfo link(drop + QStringLiteral("/box"));
                EXPECT_EQ(link.size(), 0);
                EXPECT_EQ(link.ownerId(), 0u);
                EXPECT_EQ(modeOf(link.filePath()), 0);
                EXPECT_EQ(bare(link.filePath()), QStringList());
                QFile::remove(link.filePath());
            }},
        {"a file and a folder of his in a folder open to all among root's folders he cannot write",
            QStringLiteral("echo x > \"$OPEN/his\" && mkdir \"$OPEN/his-folder\""),
            [&] {
                EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/his")));
                EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/his-folder")));
            }},
        {"a path past PATH_MAX, every folder on it shut",
            QStringLiteral("perl -e 'chdir $ENV{HOME} or die; my $n = q(d) x 200; "
                           "for (1..45) { mkdir $n or die; open(my $f, q(>), qq($n/f)) or die; close $f; chdir $n or die } "
                           "for (1..45) { chdir q(..) or die; chmod 0, $n or die }'"),
            [&] {
                EXPECT_FALSE(QFileInfo::exists(home + QLatin1Char('/') + QString(200, QLatin1Char('d'))));
                EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.profile")));
            }},
    };
    ASSERT_EQ(endAll(), QByteArray("OK\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(deliver());
        ASSERT_EQ(ask("BEGIN"), QByteArray("OK\n"));
        ASSERT_TRUE(asDesk(c.plant));
        EXPECT_EQ(endAll(), QByteArray("OK\n"));
        c.check();
    }

    // FUSE mounts in /tmp (a blank in the path) and in the home, their program killed with the session.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || QStandardPaths::findExecutable(QStringLiteral("squashfuse")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mksquashfs")).isEmpty())
        GTEST_SKIP() << "no /dev/fuse, squashfuse or mksquashfs";
    ASSERT_TRUE(runRoot(QStringLiteral("mksquashfs"), {dir.filePath(QStringLiteral("etc")), env.value(QStringLiteral("IMAGE")),
        QStringLiteral("-quiet"), QStringLiteral("-noappend")}));
    ASSERT_EQ(ask("BEGIN"), QByteArray("OK\n"));
    // The device open to users, as Debian's udev rule has it, for the mounts alone.
    const int deviceMode = modeOf(QStringLiteral("/dev/fuse"));
    ::chmod("/dev/fuse", 0666);
    const bool mounted = asDesk(QStringLiteral("mkdir ~/mnt \"$FUSE_TMP\" && squashfuse \"$IMAGE\" ~/mnt && squashfuse \"$IMAGE\" \"$FUSE_TMP\""));
    ::chmod("/dev/fuse", mode_t(deviceMode));
    ASSERT_TRUE(mounted);
    ASSERT_EQ(userFuseMounts().size(), 2);
    EXPECT_EQ(endAll(), QByteArray("OK\n"));
    EXPECT_TRUE(userFuseMounts().isEmpty()) << userFuseMounts().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/mnt")));
    EXPECT_FALSE(QFileInfo::exists(fuseInTmp));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.profile")));
    EXPECT_EQ(ask("BEGIN"), QByteArray("OK\n"));
}

// The set-up closes the desktop user's side doors: cron and at (others' lines stay), lingering, subordinate ids;
// the display manager logs that user in automatically into the session that waits, and LightDM's greeter is the
// workstation's own, whose entry the set-up writes through no link.
TEST_F(WorkstationUser, TheSetUpClosesTheDesktopUsersSideDoorsAndLogsItInIntoTheWaitingSession)
{
    const QString etc = dir.filePath(QStringLiteral("etc"));
    const QString linger = dir.filePath(QStringLiteral("linger"));
    ASSERT_TRUE(QDir().mkpath(etc + QStringLiteral("/lightdm")) && QDir().mkpath(etc + QStringLiteral("/sddm.conf.d"))
        && QDir().mkpath(linger));
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray name = deskName.toLocal8Bit();
    ASSERT_TRUE(write(etc + QStringLiteral("/cron.deny"), "daemon\n"));
    ASSERT_TRUE(write(etc + QStringLiteral("/cron.allow"), "daemon\n" + name + "\n"));
    ASSERT_TRUE(write(linger + QLatin1Char('/') + deskName, ""));

    QByteArray said;
    EXPECT_FALSE(runSetup({QStringLiteral("--session"), QStringLiteral("sh -c 'true;id'")}, {}, &said));
    const QString greeters = dir.filePath(QStringLiteral("xgreeters"));
    const QString entry = greeters + QStringLiteral("/zorvane-greeter.desktop");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(greeters) && write(elsewhere, "root's own\n")
        && QFile::link(elsewhere, entry));
    EXPECT_FALSE(runSetup({}, {QStringLiteral("LINGER_DIR=") + linger}, &said));
    EXPECT_TRUE(said.contains("zorvane-greeter.desktop is a link")) << said.constData();
    EXPECT_EQ(read(elsewhere), QByteArray("root's own\n"));
    ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(runSetup({QStringLiteral("--session"), QStringLiteral("startxfce4 --replace")},
        {QStringLiteral("LINGER_DIR=") + linger}, &said));
    EXPECT_EQ(read(etc + QStringLiteral("/cron.deny")), "daemon\n" + name + "\n");
    EXPECT_EQ(read(etc + QStringLiteral("/at.deny")), name + "\n");
    EXPECT_EQ(read(etc + QStringLiteral("/cron.allow")), QByteArray("daemon\n"));
    // at had no allow list: it serves root alone now, not any other user the customer may become.
    EXPECT_EQ(read(etc + QStringLiteral("/at.allow")), QByteArray("root\n"));
    EXPECT_FALSE(QFileInfo::exists(linger + QLatin1Char('/') + deskName));
    for (const char* file : {"/etc/subuid", "/etc/subgid"})
        EXPECT_FALSE(read(QString::fromLatin1(file)).contains("\n" + name + ":")) << file;

    const QByteArray script = QFile::encodeName(prefix + QStringLiteral("/bin/zorvane-session"));
    EXPECT_TRUE(read(QFile::decodeName(script)).contains("ZorvaneSessionGate' /run/zorvane/desktop.sock startxfce4 --replace"));
    const QByteArray lightdm = read(etc + QStringLiteral("/lightdm/lightdm.conf.d/50-zorvane-client.conf"));
    EXPECT_TRUE(lightdm.contains("autologin-user=" + name + "\n") && lightdm.contains("session-wrapper=" + script + "\n"))
        << lightdm.constData();
    // On the workstation's seat alone: a seat added later gets no automatic login and no hook. The session's copy of
    // the server's cookie goes to LightDM's folder, never into the home.
    EXPECT_TRUE(lightdm.startsWith("[LightDM]\nuser-authority-in-system-dir=true\n[Seat:seat0]\n")
        && lightdm.count("[") == 2) << lightdm.constData();
    // LightDM tells its greeter of the automatic login only with a timeout above 0.
    EXPECT_TRUE(lightdm.contains("greeter-session=zorvane-greeter\n") && lightdm.contains("autologin-user-timeout=1\n"))
        << lightdm.constData();
    const QByteArray greeter = QFile::encodeName(prefix + QStringLiteral("/bin/ZorvaneGreeter"));
    EXPECT_TRUE(read(entry).contains("\nExec=" + greeter + "\n")) << read(entry).constData();
    struct stat info {};
    EXPECT_TRUE(::lstat(QFile::encodeName(entry).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0
        && (info.st_mode & 07777) == 0644);
    EXPECT_TRUE(::stat(greeter.constData(), &info) == 0 && info.st_uid == 0 && (info.st_mode & 07777) == 0755);
    const QByteArray sddm = read(etc + QStringLiteral("/sddm.conf.d/50-zorvane-client.conf"));
    EXPECT_TRUE(sddm.contains("User=" + name + "\n") && sddm.contains("Relogin=true\n")
        && sddm.contains("SessionCommand=" + script + "\n"))
        << sddm.constData();
    // The X server listens on no abstract name, which any user could take first.
    EXPECT_TRUE(lightdm.contains("\nxserver-command=X -nolisten local\n")) << lightdm.constData();
    EXPECT_TRUE(sddm.contains("\nServerArguments=-nolisten tcp -nolisten local\n")) << sddm.constData();
}

// The customer asks the display manager on the system bus for a seat of his own (dm-tool add-local-x-seat), another
// user's session, the guest's, the greeter or a lock: with the set-up's policy the bus refuses each to the desktop
// user, while the same call from another user reaches the display manager (a stand-in that owns its name and knows
// none of them). The policy is written through no link.
TEST_F(WorkstationUser, TheDisplayManagersBusRefusesTheDesktopUserOtherSeatsAndUsers)
{
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusDaemon.isEmpty() || dbusSend.isEmpty())
        GTEST_SKIP() << "no dbus-daemon or dbus-send";
    const QString etc = dir.filePath(QStringLiteral("etc"));
    const QString policy = etc + QStringLiteral("/dbus-1/system.d/zorvane-client.conf");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(policy).path()));
    {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly) && target.write("root's own\n") == 11);
    }
    ASSERT_TRUE(QFile::link(elsewhere, policy));
    QByteArray said;
    EXPECT_FALSE(runSetup({}, {}, &said));
    EXPECT_TRUE(said.contains("zorvane-client.conf is a link")) << said.constData();
    EXPECT_EQ(fileText(elsewhere), QByteArray("root's own\n"));
    ASSERT_TRUE(QFile::remove(policy));
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);

    // A system bus of the test's own that lets everyone call the display manager, as LightDM's own policy does,
    // and reads the set-up's folder.
    const QString bus = dir.filePath(QStringLiteral("bus"));
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
                   "<listen>unix:path=" + QFile::encodeName(bus) + "</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/></policy><includedir>" + QFile::encodeName(QFileInfo(policy).path())
                   + "</includedir></busconfig>\n");
    }
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::SeparateChannels);
    daemon.start(dbusDaemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
        QStringLiteral("--print-address=1")});
    const auto stop = qScopeGuard([&] {
        daemon.kill();
        daemon.waitForFinished(cafe::test::ProgramWaitMs);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine() || daemon.state() == QProcess::NotRunning; },
        cafe::test::ProgramWaitMs));
    const QString address = QString::fromLatin1(daemon.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty()) << daemon.readAllStandardError().constData();
    QDBusConnection manager = QDBusConnection::connectToBus(address, QStringLiteral("display-manager"));
    const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("display-manager")); });
    ASSERT_TRUE(manager.isConnected());
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.DisplayManager")));

    // The bus's answer to the call as the user; the stand-in's answers while it waits.
    const auto call = [&](const User& user, const QStringList& message) {
        QProcess caller;
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        startAs(caller, user, dbusSend,
            QStringList{QStringLiteral("--system"), QStringLiteral("--print-reply"), QStringLiteral("--reply-timeout=60000"),
                QStringLiteral("--dest=org.freedesktop.DisplayManager")} + message,
            env, QProcess::MergedChannels);
        EXPECT_TRUE(QTest::qWaitFor([&] { return caller.state() == QProcess::NotRunning; }, cafe::test::ProgramWaitMs));
        return caller.readAll();
    };
    const QString manager1 = QStringLiteral("/org/freedesktop/DisplayManager");
    const QString seat = manager1 + QStringLiteral("/Seat0");
    const QStringList calls[] = {
        {manager1, QStringLiteral("org.freedesktop.DisplayManager.AddLocalXSeat"), QStringLiteral("int32:60")},
        {seat, QStringLiteral("org.freedesktop.DisplayManager.Seat.SwitchToUser"), QStringLiteral("string:root"), QStringLiteral("string:")},
        {seat, QStringLiteral("org.freedesktop.DisplayManager.Seat.SwitchToGuest"), QStringLiteral("string:")},
        {seat, QStringLiteral("org.freedesktop.DisplayManager.Seat.SwitchToGreeter")},
        {seat, QStringLiteral("org.freedesktop.DisplayManager.Seat.Lock")},
        {manager1 + QStringLiteral("/Session0"), QStringLiteral("org.freedesktop.DisplayManager.Session.Lock")},
    };
    for (const QStringList& message : calls) {
        SCOPED_TRACE(message.at(1).toStdString());
        EXPECT_TRUE(call(desk, message).contains("Error org.freedesktop.DBus.Error.AccessDenied"));
        const QByteArray reached = call(clientUser, message);
        EXPECT_TRUE(reached.startsWith("Error org.freedesktop.DBus.Error.Unknown")) << reached.constData();
    }
}

// The two ways in of a user who owns what the set-up touches: a link as the database's -wal (the counter's OS
// user) and a link in place of the client's settings (the client's user). Neither target changes; the set-up
// stops with its message.
TEST_F(WorkstationUser, TheSetUpFollowsNoLinkAndStoresTheStaffPasswordAsTheClientsUser)
{
    const auto statOf = [](const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info;
    };
    const auto makeTarget = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root's own\n");
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0600);
        return path;
    };
    const auto unchanged = [&](const QString& path) {
        const struct stat info = statOf(path);
        QFile f(path);
        return info.st_uid == 0 && info.st_gid == 0 && (info.st_mode & 07777) == 0600 && f.open(QIODevice::ReadOnly)
            && f.readAll() == "root's own\n";
    };
    const QString db = dir.filePath(QStringLiteral("db"));
    const auto handOver = [&](const User& owner) {
        bool ok = ::chown(QFile::encodeName(db).constData(), owner.uid, owner.gid) == 0;
        for (const QString& name : QDir(db).entryList(QDir::Files))
            ok = ok && ::chown(QFile::encodeName(QDir(db).filePath(name)).constData(), owner.uid, owner.gid) == 0;
        return ok;
    };
    // A database of the desktop user's would be the customer's to change: refused, with nothing changed.
    ASSERT_TRUE(handOver(desk));
    const mode_t modeBefore = statOf(database).st_mode;
    QByteArray said;
    EXPECT_FALSE(runSetup({}, {}, &said));
    EXPECT_TRUE(said.contains("belongs to the desktop user " + deskName.toLatin1())) << said.constData();
    EXPECT_FALSE(lookUp(clientName).has_value());
    EXPECT_EQ(statOf(db).st_gid, desk.gid);
    EXPECT_EQ(statOf(database).st_mode, modeBefore);

    // The database's folder belongs to the counter's OS user.
    counterName = QStringLiteral("zctr") + deskName.mid(5);
    ASSERT_TRUE(runRoot(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
        QStringLiteral("/usr/sbin/nologin"), counterName}));
    const User counter = *lookUp(counterName);
    ASSERT_TRUE(handOver(counter));

    const QString shadow = makeTarget(QStringLiteral("shadow"));
    const QByteArray wal = QFile::encodeName(database + QStringLiteral("-wal"));
    const QByteArray shadowPath = QFile::encodeName(shadow);
    ASSERT_EQ(asUser(counter, [&] { return ::symlink(shadowPath.constData(), wal.constData()); }), 0);
    EXPECT_FALSE(runSetup({}, {QStringLiteral("CAFE_STAFF_PASSWORD=Kasse 1")}, &said));
    EXPECT_TRUE(said.contains("Cafe.db-wal is a link")) << said.constData();
    EXPECT_TRUE(unchanged(shadow));
    EXPECT_FALSE(lookUp(clientName).has_value()); // stopped before it changed anything
    ASSERT_EQ(::unlink(wal.constData()), 0);

    ASSERT_TRUE(runSetup({}, {QStringLiteral("CAFE_STAFF_PASSWORD=Kasse 1")}));
    clientUser = *lookUp(clientName);
    const QString ini = state + QStringLiteral("/config/Kolm/ZorvaneClient.ini");
    {
        QFile settings(ini);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        EXPECT_TRUE(text.contains("AdminPassword=$argon2")) << text.constData();
        EXPECT_FALSE(text.contains("Kasse 1"));
        EXPECT_EQ(statOf(ini).st_uid, clientUser.uid);
        EXPECT_EQ(statOf(ini).st_mode & 07777, mode_t(0600));
        EXPECT_EQ(statOf(database).st_mode & 07777, mode_t(0660));
        // The counter opens the files the client makes beside its database (0660, the group's).
        const group* shared = ::getgrnam(dbGroup.toLocal8Bit().constData());
        ASSERT_TRUE(shared);
        QStringList members;
        for (char** m = shared->gr_mem; *m; ++m)
            members << QString::fromLocal8Bit(*m);
        EXPECT_TRUE(members.contains(counterName) && members.contains(clientName)) << members.join(QLatin1Char(' ')).toStdString();
        // No process of the desktop user may attach to another (one the seat helper runs as that user) and run the
        // customer's code.
        QFile sysctl(dir.filePath(QStringLiteral("etc/sysctl.d/50-zorvane-client.conf")));
        EXPECT_TRUE(sysctl.open(QIODevice::ReadOnly) && sysctl.readAll().contains("kernel.yama.ptrace_scope = 2"));
    }

    // The client's user puts a link in place of its settings; a later set-up as root must not follow it.
    const QString secret = makeTarget(QStringLiteral("secret"));
    const QByteArray iniPath = QFile::encodeName(ini);
    const QByteArray secretPath = QFile::encodeName(secret);
    ASSERT_EQ(asUser(clientUser, [&] { return ::unlink(iniPath.constData()) == 0 && ::symlink(secretPath.constData(), iniPath.constData()) == 0 ? 0 : 1; }), 0);
    said.clear();
    EXPECT_FALSE(runSetup({}, {QStringLiteral("CAFE_STAFF_PASSWORD=Kasse 2")}, &said));
    EXPECT_TRUE(said.contains("ZorvaneClient.ini is a link")) << said.constData();
    EXPECT_TRUE(unchanged(secret));
}

// Someone the customer lets in (an ssh login with a key he planted, whose "sshd: USER" has a root parent) runs the
// gate's program as the desktop user under a root process that is not the display manager's: it is not the gate.
// Under the lock it ends like anything else, BEGIN is refused while it alone waits, it starts no desktop, and one
// started during a session ends with it while the display manager's gate stays.
TEST_F(WorkstationUser, AGateUnderARootParentOtherThanTheDisplayManagerIsNoGate)
{
    ASSERT_TRUE(startWaitingSeat());
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString impostorDesktop = home + QStringLiteral("/impostor");
    // A root shell that stays the parent (`; true`), as sshd's monitor or su does.
    const auto startImpostor = [&](QProcess& root) {
        root.setProcessChannelMode(QProcess::ForwardedChannels);
        root.setProcessEnvironment(deskEnvironment());
        root.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
            QStringLiteral("setpriv --reuid=%1 --regid=%2 --init-groups -- \"$0\" \"$1\" /bin/sh -c 'echo $$ > \"$2\"; "
                           "exec sleep 600' x \"$2\"; true")
                .arg(desk.uid)
                .arg(desk.gid),
            prefix + QStringLiteral("/bin/ZorvaneSessionGate"), desktopSocket(), impostorDesktop});
        return root.waitForStarted(cafe::test::ProgramWaitMs)
            && QTest::qWaitFor([&] { return !processesOf(desk.uid).isEmpty(); }, cafe::test::ProgramWaitMs);
    };
    QProcess underTheLock;
    ASSERT_TRUE(startImpostor(underTheLock));
    EXPECT_TRUE(underTheLock.waitForFinished(cafe::test::ProgramWaitMs));
    // What the impostor forked before it was cut off goes at the guard's next round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesOf(desk.uid).isEmpty(); }, cafe::test::ProgramWaitMs));
    EXPECT_TRUE(ask("BEGIN").startsWith("NO no desktop waits"));
    EXPECT_FALSE(QFile::exists(impostorDesktop));

    QProcess gate;
    startSession(gate, deskEnvironment());
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    QProcess inTheSession;
    ASSERT_TRUE(startImpostor(inTheSession));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const qint64 pid : processesOf(desk.uid))
            if (pid != gate.processId() && cafe::seat::programOf(pid).endsWith(QStringLiteral("/ZorvaneSessionGate")))
                return true;
        return false;
    }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_EQ(processesOf(desk.uid), QList<qint64>{gate.processId()});
    EXPECT_TRUE(inTheSession.waitForFinished(cafe::test::ProgramWaitMs));
    EXPECT_FALSE(QFile::exists(impostorDesktop));
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// A second seat (LightDM adds one for any user who asks) logs the desktop user in there too: a second gate program
// under the display manager's session process, past the way a session takes to become the gate. It is no gate the
// helper knows (its own seat's socket, or this one, where it is cut off and calls again a second later), and the
// session's end ends it like anything else of the customer's, while the seat's own gate stays.
TEST_F(WorkstationUser, ASecondGateUnderTheDisplayManagerEndsWhileTheSeatsOwnStays)
{
    ASSERT_TRUE(startWaitingSeat());
    const QString program = prefix + QStringLiteral("/bin/ZorvaneSessionGate");
    QProcess gate;
    startAs(gate, desk, program, {desktopSocket(), QStringLiteral("/bin/sleep"), QStringLiteral("600")},
        deskEnvironment());
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    QProcess second;
    startAs(second, desk, program,
        {dir.filePath(QStringLiteral("second-seat.sock")), QStringLiteral("/bin/sleep"), QStringLiteral("600")},
        deskEnvironment());
    ASSERT_TRUE(second.waitForStarted(cafe::test::ProgramWaitMs));
    const qint64 hz = ::sysconf(_SC_CLK_TCK);
    const quint64 born = cafe::seat::startOf(second.processId());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (cafe::seat::ticksSinceBoot() - born) * 1000 / quint64(hz) > quint64(cafe::seat::SeatState::gateWay.count());
    }, cafe::test::ProgramWaitMs));
    // Gone with the answer (it would call again for a minute on its own).
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_EQ(processesOf(desk.uid), QList<qint64>{gate.processId()});
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// The customer plants a key for a friend, who logs in by ssh as the desktop user with a forward of the desktop
// socket, waits on it, and the customer kills the display manager's gate: the friend's "sshd: USER" (its parent is
// sshd's root monitor) is no gate. It gets no GO, BEGIN is refused, and the session's end ends his login and what he
// left running outside any group.
TEST_F(WorkstationUser, AnSshLoginTheCustomerLetsInIsNoGateAndEndsWithTheSession)
{
    for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
        if (!QFile::exists(QString::fromLatin1(tool)))
            GTEST_SKIP() << "no " << tool;
    ASSERT_TRUE(startWaitingSeat());
    // No password, but not locked: sshd takes no key for a locked account.
    ASSERT_TRUE(runRoot(QStringLiteral("usermod"), {QStringLiteral("-p"), QStringLiteral("*"), deskName}));
    QProcess gate;
    startSession(gate, deskEnvironment());
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));

    // The customer's key for his friend, planted during his session.
    const QString key = dir.filePath(QStringLiteral("friend"));
    ASSERT_TRUE(runRoot(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
        QStringLiteral("-N"), QString(), QStringLiteral("-f"), key}));
    const QByteArray publicKey = fileText(key + QStringLiteral(".pub"));
    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("desk")));
    ASSERT_EQ(asUser(desk, [&] {
        const QByteArray keys = home + "/.ssh/authorized_keys";
        const int fd = ::mkdir((home + "/.ssh").constData(), 0700) == 0 ? ::open(keys.constData(), O_CREAT | O_WRONLY, 0600) : -1;
        const bool written = fd >= 0 && ::write(fd, publicKey.constData(), size_t(publicKey.size())) == publicKey.size();
        ::close(fd);
        return written ? 0 : 1;
    }), 0);

    // sshd on a free port of its own.
    const QString hostKey = dir.filePath(QStringLiteral("host"));
    ASSERT_TRUE(runRoot(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
        QStringLiteral("-N"), QString(), QStringLiteral("-f"), hostKey}));
    int port = 0;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    ::mkdir("/run/sshd", 0755);
    QProcess sshd;
    sshd.setProcessChannelMode(QProcess::ForwardedChannels);
    sshd.start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), QStringLiteral("/dev/null"),
        QStringLiteral("-h"), hostKey, QStringLiteral("-p"), QString::number(port), QStringLiteral("-o"), QStringLiteral("ListenAddress=127.0.0.1"),
        QStringLiteral("-o"), QStringLiteral("UsePAM=no"), QStringLiteral("-o"), QStringLiteral("StrictModes=no"),
        QStringLiteral("-o"), QStringLiteral("PidFile=none"), QStringLiteral("-o"), QStringLiteral("AllowStreamLocalForwarding=yes")});
    ASSERT_TRUE(sshd.waitForStarted(cafe::test::ProgramWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        const bool listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        return listening;
    }, cafe::test::ProgramWaitMs));
    const auto stopSshd = qScopeGuard([&] {
        sshd.terminate();
        if (!sshd.waitForFinished(5000))
            sshd.kill();
    });
    const auto sshAs = [&](QProcess& ssh, const QStringList& arguments) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        ssh.setProcessEnvironment(env);
        ssh.setProcessChannelMode(QProcess::ForwardedChannels);
        ssh.start(QStringLiteral("/usr/bin/ssh"), QStringList{QStringLiteral("-i"), key, QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
            QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
            QStringLiteral("-o"), QStringLiteral("LogLevel=ERROR"), QStringLiteral("-p"), QString::number(port),
            deskName + QStringLiteral("@127.0.0.1")} + arguments);
    };
    // What the friend leaves running outside any group, and the forward he waits on.
    QProcess left, forward;
    sshAs(left, {QStringLiteral("setsid sleep 100000 </dev/null >/dev/null 2>&1 &")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.state() == QProcess::NotRunning; }, cafe::test::ProgramWaitMs));
    ASSERT_EQ(left.exitCode(), 0);
    const QString local = dir.filePath(QStringLiteral("forward.sock"));
    sshAs(forward, {QStringLiteral("-N"), QStringLiteral("-L"), local + QLatin1Char(':') + desktopSocket()});
    const QByteArray localPath = QFile::encodeName(local);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, localPath.constData(), std::min(size_t(localPath.size()), sizeof address.sun_path - 1));
    // ssh makes the forward's file before it listens on it: the forward is there once a connect is taken.
    int waiting = -1;
    const auto hangUp = qScopeGuard([&waiting] { ::close(waiting); });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        ::close(waiting);
        waiting = -1;
        return false;
    }, cafe::test::ProgramWaitMs));

    const qint64 gatePid = gate.processId();
    ASSERT_EQ(asUser(desk, [gatePid] { return ::kill(pid_t(gatePid), SIGKILL) == 0 ? 0 : 1; }), 0);
    ASSERT_TRUE(gate.waitForFinished(cafe::test::ProgramWaitMs));
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    for (const qint64 pid : processesOf(desk.uid))
        ADD_FAILURE() << "left running: " << pid << ' ' << fileText(QStringLiteral("/proc/%1/cmdline").arg(pid)).constData();
    const QByteArray refused = ask("BEGIN");
    EXPECT_TRUE(refusedWithoutGate(refused)) << refused.constData();
    // Nothing came to the friend's end of the forward but its close.
    pollfd readable{waiting, POLLIN, 0};
    char heard[8] = {};
    EXPECT_TRUE(::poll(&readable, 1, 5000) != 1 || ::read(waiting, heard, sizeof heard) <= 0) << heard;
    forward.kill();
    forward.waitForFinished(cafe::test::ProgramWaitMs);
}

// The customer kills the display manager's gate, and once more after the restart brought it back: each time BEGIN
// is refused until a gate waits again, and the display manager is restarted at once. Restarts that bring none back
// stop after a few, BEGIN then says the computer is out of order, and a gate that comes back puts it in order.
TEST_F(WorkstationUser, AGateKilledTwiceRefusesTheCustomerUntilTheDisplayManagerBringsItBack)
{
    keepHelperLog = true;
    ASSERT_TRUE(startQuicklyRestartingSeat());
    // The test is the display manager: it logs the desktop user in again when it is restarted.
    const auto startGate = [&](QProcess& gate) {
        startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
            {desktopSocket(), QStringLiteral("/bin/sleep"), QStringLiteral("600")}, deskEnvironment());
        return gate.waitForStarted(cafe::test::ProgramWaitMs);
    };
    const auto killedByTheCustomer = [&](QProcess& gate) {
        const qint64 pid = gate.processId();
        // Just after an ENDALL, whose rounds may end the customer's child too before or after its kill.
        return checkAsUser(desk, [pid] { return ::kill(pid_t(pid), SIGKILL) == 0 || errno == ESRCH ? 0 : 1; }) == 0
            && gate.waitForFinished(cafe::test::ProgramWaitMs);
    };
    QProcess first, second, third;
    ASSERT_TRUE(startGate(first));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    // A restart made before the first gate called (the display manager's start, late at load) counts for nothing.
    const int before = restarts();
    ASSERT_TRUE(killedByTheCustomer(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts() == before + 1; }, cafe::test::ProgramWaitMs));
    const QByteArray refused = ask("BEGIN");
    EXPECT_TRUE(refusedWithoutGate(refused)) << refused.constData();

    ASSERT_TRUE(startGate(second));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    ASSERT_TRUE(killedByTheCustomer(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts() == before + 2; }, cafe::test::ProgramWaitMs));
    EXPECT_TRUE(refusedWithoutGate(ask("BEGIN")));

    // No gate comes back: two more restarts, then the helper gives up (and restarts less often from then on, so the
    // restarts are counted in its log, in order with what it says, however late the test reads it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return ask("BEGIN").contains("out of order"); }, cafe::test::ProgramWaitMs));
    QByteArray log;
    qsizetype told = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log += helper.readAll();
            // Said after the second kill's restart (a start late at load may have had it say so before).
            qsizetype after = 0;
            for (int i = 0; i < before + 2 && after >= 0; ++i) {
                const qsizetype at = log.indexOf(restartSaid, after);
                after = at < 0 ? -1 : at + 1;
            }
            told = after < 0 ? -1
                             : log.indexOf("restarts of the display manager brought no session for "
                                   + deskName.toUtf8() + " back", after);
            return told >= 0;
        },
        cafe::test::ProgramWaitMs))
        << log.constData();
    EXPECT_EQ(int(log.left(told).count(restartSaid)), before + 4) << log.constData();

    EXPECT_TRUE(ask("ORDER").contains("out of order"));
    ASSERT_TRUE(startGate(third));
    EXPECT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    EXPECT_EQ(ask("ORDER"), QByteArray("OK\n"));
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    third.kill();
    third.waitForFinished(cafe::test::ProgramWaitMs);
}

// Giving up comes with time after the last restart, not with a look of the watch: the log says so all the same.
TEST_F(WorkstationUser, RestartsThatBringNoGateBackAreToldInTheLog)
{
    keepHelperLog = true;
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    // The restarts go on after giving up: those made before the log says so are counted in the log itself, however
    // late the test reads it.
    ASSERT_TRUE(startSeatHelper(desktopSocketArguments() + QStringList{QStringLiteral("--display-restart-after"), QStringLiteral("4")}));
    QByteArray log;
    int restartsWhenToldSo = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log += helper.readAll();
            const qsizetype told = log.indexOf("restarts of the display manager brought no session for "
                + deskName.toUtf8() + " back: the computer is out of order until one comes back");
            if (told < 0)
                return false;
            restartsWhenToldSo = int(log.left(told).count(restartSaid));
            return true;
        },
        cafe::test::ProgramWaitMs))
        << log.constData();
    EXPECT_EQ(restartsWhenToldSo, 3);
    EXPECT_EQ(beginOncePutBack(),
        QByteArray("NO no desktop waits: the display manager brought none back, the computer is out of order\n"));
    // What the runner asks to tell the counter.
    EXPECT_EQ(ask("ORDER"),
        QByteArray("NO no desktop waits: the display manager brought none back, the computer is out of order\n"));
}

// The customer spoils his copy of the X server's cookie (emptied, as `xauth remove` leaves it, or a folder in its
// place): the next customer's desktop reaches the display all the same.
TEST_F(WorkstationUser, ASpoiledXauthorityKeepsNoCustomerFromHisDesktop)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(grantDisplay());
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString deskCookie = home + QStringLiteral("/.Xauthority");
    // As the display manager writes it when it logs the desktop user in.
    ASSERT_TRUE(writeCookie(deskCookie, &desk));
    QProcessEnvironment deskEnv = deskEnvironment();
    deskEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    deskEnv.insert(QStringLiteral("XAUTHORITY"), deskCookie);
    // The test's own look at the screen, with a copy of its own.
    const QString testCookie = dir.filePath(QStringLiteral("test-xauth"));
    ASSERT_TRUE(writeCookie(testCookie));
    qputenv("XAUTHORITY", QFile::encodeName(testCookie));
    const auto forget = qScopeGuard([] { qunsetenv("XAUTHORITY"); });
    cafe::test::Desk screen(display);
    ASSERT_TRUE(screen.connected());
    ASSERT_TRUE(startSeatHelper(QStringList{QStringLiteral("--desktop-env"), QStringLiteral("DISPLAY=") + QString::fromLatin1(display),
        QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home")),
        QStringLiteral("--display-authority"), grantFile(), QStringLiteral("--display"), QString::fromLatin1(display)}
        + desktopSocketArguments()));
    QProcess gate;
    startSession(gate, deskEnv);
    const auto desktopRuns = [&] { return !screen.windowList("_NET_SUPPORTING_WM_CHECK").isEmpty(); };
    // The last customer's file, which he owns, and the name the display manager wrote, which is his.
    const QByteArray given = QFile::encodeName(dir.filePath(QStringLiteral("desktop.Xauthority")));
    const QByteArray cookiePath = QFile::encodeName(deskCookie);
    const std::pair<const char*, std::function<int()>> spoils[] = {
        {"emptied", [&] { return ::truncate(given.constData(), 0) == 0 || errno == ENOENT ? 0 : 1; }},
        {"a folder", [&] {
            if (::unlink(cookiePath.constData()) != 0 && errno != ENOENT && errno != EISDIR)
                return 1;
            return ::mkdir(cookiePath.constData(), 0700) == 0 || errno == EEXIST ? 0 : 1;
        }},
    };
    for (const auto& [what, spoil] : spoils) {
        // After the first round the helper may still be ending the customer's programs from its ENDALL: a spoil
        // it ends is made again, so each spoil may meet its own earlier part done.
        ASSERT_EQ(checkAsUser(desk, spoil), 0) << what;
        ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n")) << what;
        EXPECT_TRUE(cafe::test::waitFor(desktopRuns, cafe::test::ProgramWaitMs)) << what;
        EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n")) << what;
        // The window manager, killed, left its lists on the root window.
        for (const char* left : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK"})
            runRoot(QStringLiteral("xprop"), {QStringLiteral("-display"), QString::fromLatin1(display), QStringLiteral("-root"),
                QStringLiteral("-remove"), QString::fromLatin1(left)});
    }
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// The desktop user opens 2,000 connections to the desktop socket and says nothing on them, more than the helper has
// descriptors: the client is still answered.
TEST_F(WorkstationUser, SilentCallersOnTheDesktopSocketHoldUpNoAnswer)
{
    helper.setChildProcessModifier([] {
        const rlimit few{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    ASSERT_TRUE(startWaitingSeat());
    // Handed to the desktop user before the client's socket to the client (the caller below found it still root's,
    // at load: every connect refused).
    ASSERT_EQ(QFileInfo(desktopSocket()).ownerId(), desk.uid);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray path = QFile::encodeName(desktopSocket());
    const pid_t caller = ::fork();
    if (caller == 0) {
        ::close(ready[0]);
        const rlimit many{4096, 4096};
        if (::setrlimit(RLIMIT_NOFILE, &many) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(desk.gid) != 0
            || ::setuid(desk.uid) != 0)
            ::_exit(1);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
        int connected = 0;
        int firstError = 0;
        for (int i = 0; i < 2000; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                ++connected;
            else if (firstError == 0)
                firstError = errno;
        }
        // Why none connected, if so.
        const char done[2] = {connected > 0 ? 'y' : 'n', char(firstError)};
        if (::write(ready[1], done, 2) != 2)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    const auto tidy = qScopeGuard([caller] {
        ::kill(caller, SIGKILL);
        ::waitpid(caller, nullptr, 0);
    });
    char done[2] = {};
    ASSERT_EQ(::read(ready[0], done, 2), 2);
    ::close(ready[0]);
    EXPECT_EQ(done[0], 'y') << "the first failed connect: " << std::strerror(done[1]);
    EXPECT_EQ(ask("USER"), QByteArray("OK\n"));
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
}

// Each way the end of a session ends the customer's programs, alone: the customer's group takes what runs there
// under any id (a set-user-id program he started), the sweep by user id what the desktop user runs outside it.
// The helper here is the test itself, without the guard that would sweep after it.
TEST_F(WorkstationUser, TheGroupAndTheSweepByUserIdEachEndWhatOnlyTheyReach)
{
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    cafe::SeatConfig config;
    config.clientUid = clientUser.uid;
    config.clientGid = clientUser.gid;
    config.desktopUser = deskName;
    config.desktopUid = desk.uid;
    config.desktopGid = desk.gid;
    config.desktopHome = dir.filePath(QStringLiteral("desk"));
    cafe::SystemClock clock;
    cafe::LinuxProcessControl processes(clock);
    cafe::SeatService service(config, processes);
    ASSERT_EQ(service.answer("ENDALL"), QByteArray("OK\n"));

    ASSERT_EQ(service.answer("BEGIN"), QByteArray("OK\n"));
    QProcess inTheGroup;
    inTheGroup.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(inTheGroup.waitForStarted(cafe::test::ProgramWaitMs));
    cafe::seat::SessionGroup group(desk.uid);
    if (group.base().isEmpty())
        GTEST_SKIP() << "no cgroup v2 to hold a customer's group";
    ASSERT_TRUE(group.adopt(inTheGroup.processId()));
    EXPECT_EQ(service.answer("ENDALL"), QByteArray("OK\n"));
    EXPECT_TRUE(inTheGroup.waitForFinished(1000));

    ASSERT_EQ(service.answer("BEGIN"), QByteArray("OK\n"));
    // Left by a shell that ended: none of the test's, which as the helper spares its own.
    QProcess starter;
    startAs(starter, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 600 >/dev/null 2>&1 & echo $!")},
        deskEnvironment(), QProcess::SeparateChannels);
    ASSERT_TRUE(starter.waitForFinished(cafe::test::ProgramWaitMs));
    const qint64 outside = starter.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_TRUE(processesOf(desk.uid).contains(outside));
    EXPECT_EQ(service.answer("ENDALL"), QByteArray("OK\n"));
    EXPECT_TRUE(processesOf(desk.uid).isEmpty());
}


// The display manager opens ~/.xsession-errors as the session's standard output and error, and the gate outlives
// the customers: what one customer's programs print there is not readable by the next (through /proc/PID/fd/2 of
// his own desktop), and the gate holds no file of the home, which the reset could not take back.
TEST_F(WorkstationUser, WhatADesktopPrintsReachesNoLaterDesktop)
{
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    ASSERT_TRUE(startSeatHelper(desktopSocketArguments()
        + QStringList{QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home"))}));
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString errors = home + QStringLiteral("/.xsession-errors");
    ASSERT_EQ(asUser(desk, [&] {
        const int fd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
    }), 0);
    const QString started = home + QStringLiteral("/started");
    QProcess gate;
    gate.setStandardInputFile(QProcess::nullDevice());
    gate.setStandardOutputFile(errors, QIODevice::Append);
    gate.setStandardErrorFile(errors, QIODevice::Append);
    startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
        {desktopSocket(), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("echo \"session=SECRET$$\" >&2; echo $$ > \"$HOME/started\"; exec sleep 600")},
        deskEnvironment(), QProcess::SeparateChannels);
    ASSERT_TRUE(gate.waitForStarted(cafe::test::ProgramWaitMs));
    const auto desktop = [&] {
        qint64 pid = 0;
        (void)QTest::qWaitFor([&] { return (pid = fileText(started).trimmed().toLongLong()) > 0; },
            cafe::test::ProgramWaitMs);
        return pid;
    };
    const auto descriptor = [](qint64 pid, int fd) {
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd));
    };

    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    const qint64 first = desktop();
    ASSERT_GT(first, 0);
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    const qint64 second = desktop();
    ASSERT_GT(second, 0);
    ASSERT_NE(second, first);
    // The shell writes its id before it becomes sleep, whose loader then holds libraries open for a moment: what the
    // desktop inherited shows once it sleeps.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const long call = fileText(QStringLiteral("/proc/%1/syscall").arg(second)).split(' ').value(0).toLong();
        return call == SYS_clock_nanosleep || call == SYS_nanosleep;
    }, cafe::test::ProgramWaitMs));
    // What the next customer reads there; never waited on (a pipe would hold the read).
    QByteArray printed(65536, '\0');
    const int seen = ::open(QFile::encodeName(QStringLiteral("/proc/%1/fd/2").arg(second)).constData(), O_RDONLY | O_NONBLOCK);
    printed.truncate(seen >= 0 ? std::max<qsizetype>(::pread(seen, printed.data(), size_t(printed.size()), 0), 0) : 0);
    if (seen >= 0)
        ::close(seen);
    EXPECT_FALSE(printed.contains("session=SECRET" + QByteArray::number(first))) << printed.constData();
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(descriptor(second, fd).toStdString(), "/dev/null") << fd;
    const QStringList open = QDir(QStringLiteral("/proc/%1/fd").arg(second)).entryList(QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(open.join(QLatin1Char(' ')).toStdString(), "0 1 2");
    for (const QString& fd : QDir(QStringLiteral("/proc/%1/fd").arg(gate.processId())).entryList(QDir::System | QDir::NoDotAndDotDot))
        EXPECT_FALSE(descriptor(gate.processId(), fd.toInt()).startsWith(home)) << fd.toStdString();
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// A customer who knows another account's password (a friend's) would become it with su and leave jobs that outlive
// his session. The set-up denies the desktop user every program on the machine that changes the user, writing
// each program's ACL through no link, names the accounts with a password, and --uninstall takes the ACLs back.
TEST_F(WorkstationUser, TheDesktopUserBecomesNoOtherUser)
{
    QStringList programs;
    for (const char* program : {"/usr/bin/su", "/usr/bin/newgrp", "/usr/bin/sg", "/usr/bin/sudo", "/usr/bin/pkexec"})
        if (QFileInfo::exists(QString::fromLatin1(program)))
            programs << QString::fromLatin1(program);
    ASSERT_TRUE(programs.contains(QStringLiteral("/usr/bin/su")));
    const auto hasAcl = [](const QString& program) {
        return ::getxattr(QFile::encodeName(QFileInfo(program).canonicalFilePath()).constData(), "system.posix_acl_access",
                   nullptr, 0) >= 0;
    };
    QList<bool> aclBefore;
    for (const QString& program : programs)
        aclBefore << hasAcl(program);
    const auto tidy = qScopeGuard([&] {
        for (const QString& program : programs)
            runRoot(QStringLiteral("setfacl"), {QStringLiteral("-x"), QStringLiteral("u:%1").arg(desk.uid),
                QFileInfo(program).canonicalFilePath()});
    });
    // Run as the desktop user (or another): 42 when the program may not be run at all.
    const auto refused = [&](const QString& program, const User* as = nullptr) {
        const QByteArray path = QFile::encodeName(program);
        return asUser(as ? *as : desk, [&] {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("--version"), nullptr};
            ::execv(path.constData(), argv);
            return errno == EACCES ? 42 : 43;
        }) == 42;
    };
    for (const QString& program : programs)
        ASSERT_FALSE(refused(program)) << program.toStdString();
    const QString shadow = dir.filePath(QStringLiteral("shadow"));
    {
        QFile file(shadow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("zfriend:$6$salt$hash:19000:0:99999:7:::\nzlocked:!$6$salt$hash:19000::::::\nzservice:*:19000::::::\n");
    }
    const QString changers = QStringLiteral("USER_CHANGERS=") + programs.join(QLatin1Char(' '));

    // A program named through a link to a file of the user's: refused before anything changes.
    const QString planted = dir.filePath(QStringLiteral("planted"));
    ASSERT_EQ(asUser(desk, [&] { return ::open(QFile::encodeName(dir.filePath(QStringLiteral("desk/tool"))).constData(),
                                      O_WRONLY | O_CREAT, 0755) >= 0 ? 0 : 1; }), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("desk/tool")), planted));
    QByteArray said;
    EXPECT_FALSE(runSetup({}, {changers + QLatin1Char(' ') + planted}, &said));
    EXPECT_TRUE(said.contains("is not a program file of root's")) << said.constData();
    EXPECT_FALSE(refused(QStringLiteral("/usr/bin/su")));

    ASSERT_TRUE(runSetup({}, {changers, QStringLiteral("SHADOW=") + shadow}, &said));
    for (const QString& program : programs)
        EXPECT_TRUE(refused(program)) << program.toStdString();
    EXPECT_TRUE(said.contains("These accounts have a password: zfriend.")) << said.constData();
    // Others run them as before.
    const User nobody{QStringLiteral("nobody"), 65534, 65534};
    EXPECT_NE(asUser(nobody, [] {
        ::close(1);
        ::close(2);
        ::execl("/usr/bin/su", "/usr/bin/su", "--version", nullptr);
        return 42;
    }), 42);

    // A second desktop user set up on the same machine: the first one's uninstall leaves its denials and its rules.
    friendName = QStringLiteral("zsec") + deskName.mid(5);
    ASSERT_TRUE(runRoot(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
        QStringLiteral("/bin/sh"), friendName}));
    const User second = *lookUp(friendName);
    const auto tidySecond = qScopeGuard([&] {
        for (const QString& program : programs)
            runRoot(QStringLiteral("setfacl"), {QStringLiteral("-x"), QStringLiteral("u:%1").arg(second.uid),
                QFileInfo(program).canonicalFilePath()});
    });
    const QString etc = dir.filePath(QStringLiteral("etc"));
    ASSERT_TRUE(QDir().mkpath(etc + QStringLiteral("/ssh")));
    ASSERT_TRUE(runSetup({QStringLiteral("--desktop-user"), friendName}, {changers}, &said));
    EXPECT_EQ(fileText(etc + QStringLiteral("/ssh/sshd_config.d/50-zorvane-client.conf")),
        "DenyUsers " + deskName.toLocal8Bit() + ' ' + friendName.toLocal8Bit() + '\n');
    ASSERT_TRUE(runSetup({QStringLiteral("--uninstall")}, {changers}, &said));
    for (const QString& program : programs) {
        EXPECT_FALSE(refused(program)) << program.toStdString();
        EXPECT_TRUE(refused(program, &second)) << program.toStdString();
    }
    EXPECT_EQ(fileText(etc + QStringLiteral("/ssh/sshd_config.d/50-zorvane-client.conf")),
        "DenyUsers " + friendName.toLocal8Bit() + '\n');
    EXPECT_TRUE(fileText(etc + QStringLiteral("/dbus-1/system.d/zorvane-client.conf")).contains("user=\"" + friendName.toLocal8Bit() + '"'));
    ASSERT_TRUE(runSetup({QStringLiteral("--desktop-user"), friendName, QStringLiteral("--uninstall")}, {changers}, &said));
    for (qsizetype i = 0; i < programs.size(); ++i) {
        EXPECT_FALSE(refused(programs[i], &second)) << programs[i].toStdString();
        EXPECT_EQ(hasAcl(programs[i]), aclBefore[i]) << programs[i].toStdString();
    }
}
} // namespace

// The key codes of the key presses `xinput test-xi2` wrote down in `written`.
QList<int> keysHeard(const QByteArray& written)
{
    QList<int> keys;
    bool press = false;
    for (const QByteArray& line : written.split('\n')) {
        if (line.startsWith("EVENT type"))
            press = line.contains("(RawKeyPress)");
        else if (press && line.trimmed().startsWith("detail:"))
            keys.append(line.trimmed().mid(7).trimmed().toInt());
    }
    return keys;
}

// The customer copies his cookie, has the server make him another from it, and su's to a friend's account, whose
// cron job listens to every key on the display with either, connecting again whenever it is cut off. After his
// session neither opens the display; and whatever gets in under the lock some other way (a host let in) is cut off,
// each time it comes.
TEST_F(WorkstationUser, ACustomersCookieOpensTheDisplayToNobodyAfterHisSession)
{
    for (const char* tool : {"openbox", "xinput", "stdbuf", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "no " << tool;
    ASSERT_TRUE(startDisplay());
    ASSERT_TRUE(runSetup({QStringLiteral("--display"), QString::fromLatin1(display)}));
    clientUser = *lookUp(clientName);
    friendName = QStringLiteral("zfri") + deskName.mid(5);
    ASSERT_TRUE(runRoot(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
        QStringLiteral("/bin/sh"), friendName}));
    const User buddy = *lookUp(friendName);
    ASSERT_TRUE(grantDisplay());
    const QString home = dir.filePath(QStringLiteral("desk"));
    const QString deskCookie = home + QStringLiteral("/.Xauthority");
    // As the display manager writes it when it logs the desktop user in.
    ASSERT_TRUE(writeCookie(deskCookie, &desk));
    QProcessEnvironment deskEnv = deskEnvironment();
    deskEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    deskEnv.insert(QStringLiteral("XAUTHORITY"), deskCookie);
    const QString testCookie = dir.filePath(QStringLiteral("test-xauth"));
    ASSERT_TRUE(writeCookie(testCookie));
    qputenv("XAUTHORITY", QFile::encodeName(testCookie));
    const auto forget = qScopeGuard([] { qunsetenv("XAUTHORITY"); });
    cafe::test::Desk screen(display);
    ASSERT_TRUE(screen.connected());
    ASSERT_TRUE(startSeatHelper(QStringList{QStringLiteral("--desktop-env"), QStringLiteral("DISPLAY=") + QString::fromLatin1(display),
        QStringLiteral("--home-template"), dir.filePath(QStringLiteral("etc/zorvane/desktop-home")),
        QStringLiteral("--display-authority"), grantFile(), QStringLiteral("--display"), QString::fromLatin1(display)}
        + desktopSocketArguments()));
    QProcess gate;
    startSession(gate, deskEnv);
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    // The desktop reaches the display with the cookie it got.
    ASSERT_TRUE(cafe::test::waitFor([&] { return !screen.windowList("_NET_SUPPORTING_WM_CHECK").isEmpty(); },
        cafe::test::ProgramWaitMs));
    // What the customer's programs run with, as the gate hands it to his desktop.
    deskEnv.insert(QStringLiteral("XAUTHORITY"), dir.filePath(QStringLiteral("desktop.Xauthority")));

    // The customer's copies, where his friend reads them.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), desk.uid, desk.gid), 0);
    QProcess copy;
    startAs(copy, desk, QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("cp \"$XAUTHORITY\" \"$0/copied\" && xauth -f \"$0/made\" generate \"$DISPLAY\" . trusted "
                       "timeout 0 && chmod 0644 \"$0/copied\" \"$0/made\""), shared}, deskEnv);
    ASSERT_TRUE(copy.waitForFinished(cafe::test::ProgramWaitMs) && copy.exitCode() == 0);
    // The friend's cron job: a listener of every key with the copied cookie, and a program that stays connected
    // with the one made from it (one client alone may listen to the root window so).
    const auto friendEnv = [&](const QString& cookie) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("XAUTHORITY"), cookie);
        return env;
    };
    const QString loop = QStringLiteral("while :; do stdbuf -o0 xinput test-xi2 --root; echo cut; sleep 0.2; done");
    QProcess copied, made;
    startAs(copied, buddy, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop}, friendEnv(shared + QStringLiteral("/copied")),
        QProcess::SeparateChannels);
    startAs(made, buddy, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("while :; do xprop -root -spy CUT_BUFFER0; echo cut; sleep 0.2; done")},
        friendEnv(shared + QStringLiteral("/made")), QProcess::SeparateChannels);
    const auto stop = qScopeGuard([&] {
        for (QProcess* p : {&copied, &made}) {
            p->kill();
            p->waitForFinished(cafe::test::ProgramWaitMs);
        }
        endEveryProcessOf(buddy.uid);
    });
    QByteArray fromCopied, fromMade;
    const auto read = [&] {
        fromCopied += copied.readAllStandardOutput();
        fromMade += made.readAllStandardOutput();
    };
    // The listener hears the customer's keys; the other is in.
    ASSERT_TRUE(screen.pressUntil('q', {}, [&] {
        read();
        return keysHeard(fromCopied).contains(screen.keycode('q'));
    })) << fromCopied.constData() << copied.readAllStandardError().constData();
    ASSERT_TRUE(cafe::test::waitFor([&] {
        read();
        return fromMade.contains("CUT_BUFFER0");
    }, cafe::test::ProgramWaitMs)) << made.readAllStandardError().constData();
    ASSERT_FALSE(fromCopied.contains("cut") || fromMade.contains("cut"));

    ASSERT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    // Both were cut off, and neither gets in again.
    ASSERT_TRUE(cafe::test::waitFor([&] {
        read();
        return fromCopied.contains("cut") && fromMade.contains("cut");
    }, cafe::test::ProgramWaitMs));
    for (const QString& cookie : {QStringLiteral("copied"), QStringLiteral("made")}) {
        QProcess look;
        startAs(look, buddy, QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-root")},
            friendEnv(shared + QLatin1Char('/') + cookie), QProcess::SeparateChannels);
        EXPECT_TRUE(look.waitForFinished(cafe::test::ProgramWaitMs));
        EXPECT_NE(look.exitCode(), 0) << qPrintable(cookie);
    }
    // The next customer's keys, which root's own listener hears: the friend's listeners hear none.
    read();
    const qsizetype copiedBefore = fromCopied.size(), madeBefore = fromMade.size();
    QProcess reference;
    QProcessEnvironment rootEnv = QProcessEnvironment::systemEnvironment();
    rootEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    reference.setProcessEnvironment(rootEnv);
    reference.start(QStringLiteral("stdbuf"), {QStringLiteral("-o0"), QStringLiteral("xinput"), QStringLiteral("test-xi2"),
        QStringLiteral("--root")});
    ASSERT_TRUE(reference.waitForStarted(cafe::test::ProgramWaitMs));
    QByteArray fromReference;
    for (const char typed : QByteArray("zimt7ling"))
        ASSERT_TRUE(screen.pressUntil(uint32_t(typed), {}, [&] {
            fromReference += reference.readAllStandardOutput();
            return keysHeard(fromReference).contains(screen.keycode(uint32_t(typed)));
        })) << typed;
    read();
    for (const char typed : QByteArray("zimt7ling"))
        EXPECT_FALSE(keysHeard(fromCopied.mid(copiedBefore)).contains(screen.keycode(uint32_t(typed)))) << typed;
    // Nor did the other get in again.
    EXPECT_FALSE(fromMade.mid(madeBefore).contains("CUT_BUFFER0")) << fromMade.constData();
    reference.kill();
    reference.waitForFinished(cafe::test::ProgramWaitMs);

    // Let in by name under the lock: each connection is cut off, not only the first.
    ASSERT_TRUE(allowOnDisplay(friendName));
    QProcess byName;
    startAs(byName, buddy, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop}, friendEnv(QStringLiteral("/nonexistent")),
        QProcess::SeparateChannels);
    QByteArray fromName;
    EXPECT_TRUE(cafe::test::waitFor([&] {
        fromName += byName.readAllStandardOutput();
        return fromName.count("cut") >= 2;
    }, cafe::test::ProgramWaitMs)) << fromName.constData();
    byName.kill();
    byName.waitForFinished(cafe::test::ProgramWaitMs);
    allowOnDisplay(friendName, false);
    gate.kill();
    gate.waitForFinished(cafe::test::ProgramWaitMs);
}

// The customer plants the lock file of the workstation's display the moment its X server ended (he killed the
// gate): the display manager starts its next server on the next display, and its gate calls from there. The gate
// is refused and the computer out of order, until the display manager, restarted with the lock removed, is back on
// the workstation's display.
TEST_F(WorkstationUser, APlantedLockFileLeavesTheComputerOutOfOrderOnlyUntilTheDisplayManagerIsBack)
{
    keepHelperLog = true;
    ASSERT_TRUE(runSetup());
    clientUser = *lookUp(clientName);
    // A display no X server uses.
    int number = 0;
    QString lock;
    do {
        number = QRandomGenerator::global()->bounded(400, 900);
        lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
    } while (QFileInfo::exists(lock) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number + 1)));
    const auto removeLock = qScopeGuard([&] { ::unlink(QFile::encodeName(lock).constData()); });
    // The display manager's restart, as LightDM picks its display: the workstation's when its lock is gone.
    const QString script = dir.filePath(QStringLiteral("restart-on-display"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Free as LightDM reads it: no lock, or one naming no process.
        file.write("#!/bin/sh\nif [ -L '" + QFile::encodeName(lock) + "' ] || { [ -e '" + QFile::encodeName(lock)
            + "' ] && kill -0 \"$(cat '" + QFile::encodeName(lock) + "')\" 2>/dev/null; }; then echo taken; else echo free; "
              "fi >> '" + QFile::encodeName(dir.filePath(QStringLiteral("restarts"))) + "'\n");
    }
    ::chmod(QFile::encodeName(script).constData(), 0755);
    QStringList arguments = desktopSocketArguments();
    arguments[3] = script;
    ASSERT_TRUE(startSeatHelper(arguments + QStringList{QStringLiteral("--display"), QStringLiteral(":%1").arg(number),
        QStringLiteral("--display-restart-after"), QStringLiteral("10")}));
    const auto startGate = [&](QProcess& gate, int on) {
        QProcessEnvironment env = deskEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(on));
        startAs(gate, desk, prefix + QStringLiteral("/bin/ZorvaneSessionGate"),
            {desktopSocket(), QStringLiteral("/bin/sleep"), QStringLiteral("600")}, env);
        return gate.waitForStarted(cafe::test::ProgramWaitMs);
    };
    const auto restartsSaid = [&] { return fileText(dir.filePath(QStringLiteral("restarts"))); };
    QProcess first, stray, back;
    ASSERT_TRUE(startGate(first, number));
    ASSERT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    ASSERT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    EXPECT_EQ(ask("ORDER"), QByteArray("OK\n"));

    // The customer's lock, naming init; then he kills the gate, and the display manager comes back on the next
    // display.
    const qsizetype said = restartsSaid().size();
    // His lock stands in place of whatever stood there (a server's, made the moment it ended, or the helper's own
    // while no gate stood).
    {
        const QString planted = lock + QStringLiteral(".planted");
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("         1\n") == 11);
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), desk.uid, desk.gid), 0);
        ASSERT_EQ(::rename(QFile::encodeName(planted).constData(), QFile::encodeName(lock).constData()), 0);
    }
    // The helper ends the desktop user's programs between sessions, the check's child among them: each is made
    // again.
    const qint64 firstPid = first.processId();
    ASSERT_EQ(checkAsUser(desk, [firstPid] { return ::kill(pid_t(firstPid), SIGKILL) == 0 || errno == ESRCH ? 0 : 1; }), 0);
    // Once the gate is gone, the display's lock is root's, kept for the next server: the customer can neither write
    // nor replace it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(lock).ownerId() == 0; }, cafe::test::ProgramWaitMs));
    EXPECT_NE(checkAsUser(desk, [&] {
        QFile file(lock);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("         1\n") == 11 ? 0 : 1;
    }), 0);
    ASSERT_TRUE(startGate(stray, number + 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ask("ORDER").contains("out of order"); }, cafe::test::ProgramWaitMs));
    // The killed gate's end puts the files back meanwhile.
    EXPECT_TRUE(beginOncePutBack().contains("out of order"));
    // The display manager is restarted with the lock gone, the gate on the other display ended; until a gate is back
    // on the workstation's display the computer stays out of order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return restartsSaid().mid(said).contains("free"); }, cafe::test::ProgramWaitMs))
        << restartsSaid().constData();
    EXPECT_FALSE(restartsSaid().mid(said).contains("taken"));
    const QByteArray strayRefused = QStringLiteral("the display manager's gate on the display :%1, not on the "
                                                   "workstation's :%2")
                                        .arg(number + 1)
                                        .arg(number)
                                        .toUtf8();
    QByteArray log;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (log += helper.readAll()).contains(strayRefused); }, cafe::test::ProgramWaitMs))
        << log.constData();
    // The display manager's own session there is left alone until the restart ends it: ended, it would be logged in
    // again at once, over and over.
    EXPECT_EQ(stray.state(), QProcess::Running);
    EXPECT_TRUE(ask("ORDER").contains("out of order"));
    stray.kill();
    stray.waitForFinished(cafe::test::ProgramWaitMs);
    ASSERT_TRUE(startGate(back, number));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ask("ORDER") == "OK\n"; }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(beginOnceWaiting(), QByteArray("OK\n"));
    EXPECT_EQ(ask("ENDALL"), QByteArray("OK\n"));
    back.kill();
    back.waitForFinished(cafe::test::ProgramWaitMs);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
