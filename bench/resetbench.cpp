// The desktop user's reset (scripts/workstation/zorvane-home-reset) on a home of 20,000 folders the customer shut
// (mode 000), against the anchor: the bare removal (`rm -rf`, as the same user) of as many open folders in the same
// place. Run as root (it makes a throw-away user and removes it):
//
//   resetbench [FOLDER [RESET]]
//
// FOLDER holds the home (default /tmp; /dev/shm for tmpfs), RESET is the reset script (default the source tree's,
// run from the source folder, with ZORVANE_REMOVE_TREE=build/bin/ZorvaneRemoveTree in the environment). The reset's
// own walk of /tmp and the other shared folders counts in its figure; first, the reset after a small session (the
// clean home alone), which is that walk nearly whole.
// Then the reset of the same home in its parts (removal of the home, copy of the clean home, the services' folders,
// the walk of the shared trees with its removal, the IPC objects), from a copy of the script that stamps the start
// of each, beside the number of entries in /tmp that the walk passes and are not the user's.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int folders = 20000;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Seconds the program took as the user, or -1 when it failed.
double timedAs(uid_t uid, gid_t gid, const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = run(QStringLiteral("/usr/bin/setpriv"),
        QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
            QStringLiteral("--init-groups"), QStringLiteral("--"), program}
            + arguments);
    return ok ? double(timer.elapsed()) / 1000 : -1;
}

// The folders made as the user, below `parent`, with the mode given.
bool fill(uid_t uid, gid_t gid, const QByteArray& parent, mode_t mode)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0 || ::mkdir(parent.constData(), 0700) != 0)
            ::_exit(1);
        for (int i = 0; i < folders; ++i)
            if (::mkdir((parent + "/d" + QByteArray::number(i)).constData(), mode) != 0)
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the reset that writes "@PART NANOSECONDS" on its standard error before each part, and "@end" before
// it ends; empty when a part's first line is not found.
QByteArray stamped(const QString& reset)
{
    QFile file(reset);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    const std::pair<const char*, const char*> starts[] = {{"find . -mindepth 1 -maxdepth 1", "home"},
        {"cp -R -- ", "copy"}, {"for d in /var/lib/", "services"},
        {"[ -z \"$roots\" ] ||", "walk"}, {"for kind in shm msg sem", "ipc"}, {"exit \"$failed\"", "end"}};
    for (const auto& [line, part] : starts) {
        const qsizetype at = text.indexOf(QByteArray("\n") + line);
        if (at < 0)
            return {};
        text.insert(at + 1, QByteArray("printf '@") + part + " %s\\n' \"$(date +%s%N)\" >&2\n");
    }
    return text;
}

// Seconds of each part of the stamped reset, as the user.
bool parts(uid_t uid, gid_t gid, const QString& script, const QString& clean)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/setpriv"),
        {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid), QStringLiteral("--init-groups"),
            QStringLiteral("--"), QStringLiteral("/bin/sh"), script, clean});
    if (!p.waitForFinished(-1))
        return false;
    QList<std::pair<QByteArray, qint64>> marks;
    for (const QByteArray& line : p.readAllStandardError().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (line.startsWith('@') && words.size() == 2)
            marks.append({words.at(0).mid(1), words.at(1).toLongLong()});
        else if (!line.isEmpty())
            std::fprintf(stderr, "  %s\n", line.constData());
    }
    for (qsizetype i = 0; i + 1 < marks.size(); ++i)
        std::printf("  %-10s %7.2f s\n", marks.at(i).first.constData(),
            double(marks.at(i + 1).second - marks.at(i).second) / 1e9);
    return marks.size() == 6 && p.exitCode() == 0;
}

QByteArray loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
}

// Entries below /tmp that are not the user's.
qint64 othersIn(const QString& root, uid_t uid)
{
    QProcess p;
    p.start(QStringLiteral("find"), {root, QStringLiteral("-xdev"), QStringLiteral("!"), QStringLiteral("-uid"),
                                        QString::number(uid)});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().count('\n');
}

} // namespace

int main(int argc, char** argv)
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "resetbench: run it as root (it makes a throw-away user)\n");
        return 2;
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString reset = QFileInfo(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                             : QStringLiteral("scripts/workstation/zorvane-home-reset"))
                              .absoluteFilePath();
    QTemporaryDir dir(folder + QStringLiteral("/resetbench-XXXXXX"));
    if (!dir.isValid() || !QFileInfo(reset).isExecutable()) {
        std::fprintf(stderr, "resetbench: no folder in %s or no reset program %s\n", qPrintable(folder),
            qPrintable(reset));
        return 2;
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString user = QStringLiteral("zbench%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString clean = dir.filePath(QStringLiteral("clean"));
    if (!run(QStringLiteral("useradd"), {QStringLiteral("--create-home"), QStringLiteral("--home-dir"), home,
            QStringLiteral("--shell"), QStringLiteral("/bin/sh"), user})) {
        std::fprintf(stderr, "resetbench: no throw-away user\n");
        return 2;
    }
    const passwd* pw = ::getpwnam(user.toLocal8Bit().constData());
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    int failed = 0;
    if (QDir().mkpath(clean) && run(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral("/etc/skel/."), clean})) {
        const QByteArray many = QFile::encodeName(home + QStringLiteral("/many"));
        // After a small session: the clean home and nothing else, the walk of the shared trees most of it.
        std::printf("load %s\n", loadNow().constData());
        const double small = timedAs(uid, gid, reset, {clean});
        std::printf("  the reset after a small session:        %7.2f s\n", small);
        std::printf("%d folders in %s, load %s\n", folders, qPrintable(folder), loadNow().constData());
        const double shut = fill(uid, gid, many, 0) ? timedAs(uid, gid, reset, {clean}) : -1;
        const double open = fill(uid, gid, many, 0700)
            ? timedAs(uid, gid, QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QFile::decodeName(many)})
            : -1;
        std::printf("  the reset, the folders shut:            %7.2f s\n", shut);
        std::printf("  anchor: rm -rf of as many open folders: %7.2f s\n", open);
        failed = small < 0 || shut < 0 || open < 0;
        const QString script = dir.filePath(QStringLiteral("stamped-reset"));
        QFile copy(script);
        const QByteArray text = stamped(reset);
        if (text.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size()) {
            std::fprintf(stderr, "resetbench: the reset's parts are not found in %s\n", qPrintable(reset));
            failed = 1;
        } else {
            copy.close();
            ::chmod(QFile::encodeName(script).constData(), 0755);
            std::printf("the reset in its parts, %d shut folders in the home, %lld entries of others in /tmp, "
                        "load %s\n",
                folders, othersIn(QStringLiteral("/tmp"), uid), loadNow().constData());
            failed = !(fill(uid, gid, many, 0) && parts(uid, gid, script, clean)) || failed;
        }
    }
    run(QStringLiteral("userdel"), {QStringLiteral("--force"), user});
    return failed;
}
