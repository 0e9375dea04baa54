/*
 * Picks one value out of a process's stat line in /proc, with an empty array when the file, the
 * bracket or the field is lacking.
 */
#include "platform/process/ProcessStart.h"

#include <QFile>
#include <QList>

namespace cafe {

QByteArray startTimeOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    const int close = line.lastIndexOf(')'); // the command name may hold blanks and brackets
    if (close < 0)
        return {};
    // Skips the bracket and the blank, so field 3 lands at index 0 and field 22 at index 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

} // namespace cafe
