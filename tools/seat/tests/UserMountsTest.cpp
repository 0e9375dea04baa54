/*
 * Runs parseMountInfo over a made-up mount table, then checks sample ids and unescaped mount
 * points and which mounts fuseOf assigns to user 1001.
 */
#include "tools/seat/UserMounts.h"

#include <gtest/gtest.h>

namespace {

using cafe::seat::Mount;

// Lines as the kernel writes them: optional fields before the dash, paths with escapes, FUSE mounts of several users.
TEST(UserMounts, TheCustomersFuseMountsAreFoundByTheirUnescapedPaths)
{
    const QByteArray text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                            "45 22 0:40 / /tmp/.mnt rw,nosuid,nodev - fuse.squashfuse squashfuse rw,user_id=1001,group_id=1001\n"
                            "46 22 0:41 / /tmp/a\\040b\\011c\\012d\\134e rw shared:7 master:2 - fuse x rw,user_id=1001\n"
                            "47 22 0:42 / /tmp/other rw - fuse.sshfs x rw,user_id=10011,group_id=1001\n"
                            "48 22 0:43 / /tmp/ext rw - ext4 /dev/x rw,user_id=1001\n"
                            "49 22 0:44 / /tmp/blk rw - fuseblk /dev/y rw,user_id=1001\n"
                            "garbage line\n"
                            "50 22 0:45 / /tmp/short rw -\n";
    const QList<Mount> mounts = cafe::seat::parseMountInfo(text);
    // Of the eight lines two are dropped: the garbage one and the last, which ends at the dash
    // without a file system type.
    ASSERT_EQ(mounts.size(), 6);
    EXPECT_EQ(mounts[0].point, QByteArray("/"));
    EXPECT_EQ(mounts[2].id, 46);
    EXPECT_EQ(mounts[2].point, QByteArray("/tmp/a b\tc\nd\\e"));
    QList<qint64> fuse;
    for (const Mount& m : mounts)
        if (m.fuseOf(1001))
            fuse.append(m.id);
    // 47 is out because 10011 only begins with 1001, 48 because ext4 is no FUSE type despite its
    // user_id; fuseblk counts as one.
    EXPECT_EQ(fuse, (QList<qint64>{45, 46, 49}));
}

} // namespace
