#include "balance/net/Companion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe::balance {

qint64 ProcProcessLookup::findByName(const QString& name)
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && pid != self)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        const QString dir = QStringLiteral("/proc/%1").arg(pid);
        struct stat info {};
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        QString exe = QFileInfo(QFile::symLinkTarget(dir + QStringLiteral("/exe"))).fileName();
        if (exe.isEmpty()) {
            QFile comm(dir + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                exe = QString::fromUtf8(comm.readAll()).trimmed();
        }
        if (exe.compare(name, Qt::CaseInsensitive) == 0)
            return pid;
    }
    return 0;
}

bool ProcProcessLookup::start(const QString& path) { return QProcess::startDetached(path, {}); }

void ProcProcessLookup::end(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return;
    for (int i = 0; i < 20; ++i) {
        if (::kill(pid_t(pid), 0) != 0)
            return;
        QThread::msleep(100);
    }
    ::kill(pid_t(pid), SIGKILL);
}

void startCompanion(ProcessLookup& processes, const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(companionName());
    if (QFileInfo(path).isExecutable() && processes.findByName(companionName()) == 0)
        processes.start(path);
}

void endCompanion(ProcessLookup& processes)
{
    if (const qint64 pid = processes.findByName(companionName()))
        processes.end(pid);
}

} // namespace cafe::balance
