#include "tools/seat/UserMounts.h"

#include <algorithm>
#include <functional>

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace cafe::seat {

namespace {

// mountinfo writes a blank, tab, line break and backslash of a path as \ and three octal digits.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

QList<Mount> mountsSeen()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    return file.open(QIODevice::ReadOnly) ? parseMountInfo(file.readAll()) : QList<Mount>();
}

// The id of the mount an open descriptor lies on, from its fdinfo (no call into the file system, which may be one
// whose program has ended); -1 when it cannot be read.
qint64 mountIdOf(int fd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("mnt_id:")) {
            bool ok = false;
            const qint64 id = line.mid(7).trimmed().toLongLong(&ok);
            return ok ? id : -1;
        }
    return -1;
}

bool detach(const Mount& mount)
{
    const int fd = ::open(mount.point.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The root of the mount by this id, or nothing: a path now leading elsewhere has another id, and a folder
    // inside the mount is no mount's root, which umount refuses.
    bool done = false;
    if (mountIdOf(fd) == mount.id)
        done = ::umount2(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), MNT_DETACH) == 0;
    ::close(fd);
    return done;
}

} // namespace

bool Mount::fuseOf(uid_t uid) const
{
    if (type != "fuse" && !type.startsWith("fuse.") && type != "fuseblk")
        return false;
    const QByteArray mine = "user_id=" + QByteArray::number(uid);
    return options.split(',').contains(mine);
}

QList<Mount> parseMountInfo(const QByteArray& text)
{
    QList<Mount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-", 6);
        bool ok = false;
        const qint64 id = fields.value(0).toLongLong(&ok);
        if (!ok || dash < 0 || fields.size() < dash + 4)
            continue;
        mounts.append(Mount {id, unescaped(fields[4]), unescaped(fields[dash + 1]), unescaped(fields[dash + 3])});
    }
    return mounts;
}

namespace {

QList<QByteArray> takeDown(const std::function<bool(const Mount&)>& goes)
{
    // One inside another goes with it; one whose path led through another is reached once that one is gone.
    for (int round = 0; round < 4; ++round) {
        bool detached = false;
        for (const Mount& mount : mountsSeen())
            if (goes(mount) && detach(mount))
                detached = true;
        if (!detached)
            break;
    }
    QList<QByteArray> left;
    for (const Mount& mount : mountsSeen())
        if (goes(mount))
            left.append(mount.point);
    return left;
}

} // namespace

QList<QByteArray> takeDownFuseMountsOf(uid_t uid)
{
    return takeDown([uid](const Mount& mount) { return mount.fuseOf(uid); });
}

QList<QByteArray> takeDownMountsAt(const QList<QByteArray>& paths)
{
    return takeDown([&paths](const Mount& mount) {
        return std::any_of(paths.cbegin(), paths.cend(), [&mount](const QByteArray& path) {
            return mount.point == path || mount.point.startsWith(path + '/');
        });
    });
}

} // namespace cafe::seat
