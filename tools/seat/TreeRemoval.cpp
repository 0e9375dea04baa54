#include "tools/seat/TreeRemoval.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe::seat {

namespace {

// A folder entered: its name in the one above, its identity for the way back, and its subfolders still to go.
struct Level {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<std::string> pending;
};

// Folders filled again while they are emptied (another user writing into one of root's) are given up after a few
// reads, so that the walk ends.
constexpr int maxReads = 8;

class Walk {
public:
    explicit Walk(std::vector<std::string>* failures) : m_failures(failures) {}

    void fail(const std::vector<Level>& levels, const std::string& last, int error)
    {
        m_ok = false;
        if (!m_failures)
            return;
        std::string path;
        for (const Level& level : levels)
            path += (path.empty() ? "" : "/") + level.name;
        if (!last.empty())
            path += (path.empty() ? "" : "/") + last;
        // A path past PATH_MAX says nothing more for its length: its ends are enough.
        if (path.size() > 300)
            path = path.substr(0, 120) + "/.../" + path.substr(path.size() - 160);
        m_failures->push_back(path + ": " + std::strerror(error));
    }
    bool ok() const { return m_ok; }

private:
    std::vector<std::string>* m_failures;
    bool m_ok = true;
};

// Whether a file system is mounted at the name, asked without a word to it: its program (another user's FUSE one,
// stopped) may never answer, and the walk would wait in it.
bool mountedAt(int at, const char* name)
{
    struct statx st {};
    return ::statx(at, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0
        && (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Opens the folder at the name, giving it back its owner's rights first when they were taken away; -1 with errno.
// A mount there is not entered (EBUSY).
int openFolder(int at, const char* name, struct stat* st)
{
    if (mountedAt(at, name)) {
        errno = EBUSY;
        return -1;
    }
    int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // Through a handle on the folder itself: a link put at the name meanwhile is not followed.
        const int path = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat shut {};
        if (path < 0)
            return -1;
        const std::string proc = "/proc/self/fd/" + std::to_string(path);
        const bool opened = ::fstat(path, &shut) == 0 && S_ISDIR(shut.st_mode)
            && ::chmod(proc.c_str(), (shut.st_mode & 07777) | S_IRWXU) == 0;
        ::close(path);
        if (!opened) {
            errno = EACCES;
            return -1;
        }
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    // Its entries are removed and its subfolders entered: writable and searchable by its owner.
    if (::fstat(fd, st) != 0 || ((st->st_mode & S_IRWXU) != S_IRWXU && ::fchmod(fd, (st->st_mode & 07777) | S_IRWXU) != 0
            && ::geteuid() != 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Removes what is not a folder, and names the subfolders; false when the folder could not be read.
bool readFolder(int fd, Level& level, std::vector<Level>& levels, Walk& walk)
{
    level.pending.clear();
    const int copy = ::dup(fd);
    if (copy < 0 || ::lseek(copy, 0, SEEK_SET) != 0) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN && mountedAt(fd, name))
            type = DT_DIR; // left to the descent, which does not enter it
        else if (type == DT_UNKNOWN)
            type = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        if (type == DT_DIR)
            level.pending.emplace_back(name);
        else if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT) {
            // Another kind after all (the name was replaced by a folder meanwhile): seen at the next read.
            if (errno == EISDIR)
                level.pending.emplace_back(name);
            else
                walk.fail(levels, name, errno);
        }
        errno = 0;
    }
    const bool read = errno == 0;
    ::closedir(dir);
    return read;
}

} // namespace

bool removeWhole(int parent, const char* name, std::vector<std::string>* failures)
{
    Walk walk(failures);
    struct stat st {};
    if (mountedAt(parent, name)) {
        walk.fail({}, name, EBUSY);
        return false;
    }
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
            return true;
        walk.fail({}, name, errno);
        return false;
    }
    std::vector<Level> levels;
    int refills = 0;
    int above = ::dup(parent); // the folder that holds the current one, while it is the top's parent
    if (above < 0) {
        walk.fail({}, name, errno);
        return false;
    }
    int fd = openFolder(parent, name, &st);
    if (fd < 0) {
        walk.fail({}, name, errno);
        ::close(above);
        return false;
    }
    levels.push_back({name, st.st_dev, st.st_ino, {}});
    if (!readFolder(fd, levels.back(), levels, walk))
        walk.fail(levels, {}, errno ? errno : EIO);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.pending.empty()) {
            const std::string next = std::move(level.pending.back());
            level.pending.pop_back();
            struct stat sub {};
            const int child = openFolder(fd, next.c_str(), &sub);
            if (child < 0) {
                if (errno != ENOENT && errno != ENOTDIR)
                    walk.fail(levels, next, errno);
                else if (errno == ENOTDIR && ::unlinkat(fd, next.c_str(), 0) != 0 && errno != ENOENT)
                    walk.fail(levels, next, errno);
                continue;
            }
            ::close(fd);
            fd = child;
            levels.push_back({next, sub.st_dev, sub.st_ino, {}});
            if (!readFolder(fd, levels.back(), levels, walk))
                walk.fail(levels, {}, errno ? errno : EIO);
            continue;
        }
        // Emptied: it goes from the folder above, reached back through "..", which must be the one entered.
        int up = -1;
        if (levels.size() == 1) {
            up = above;
            above = -1;
        } else {
            up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const Level& parentLevel = levels[levels.size() - 2];
            struct stat back {};
            if (up >= 0 && (::fstat(up, &back) != 0 || back.st_dev != parentLevel.dev || back.st_ino != parentLevel.ino)) {
                ::close(up);
                up = -1;
                errno = ESTALE;
            }
        }
        if (up < 0) {
            // Moved away from where it was entered: what is left of it stays, and so does everything above it.
            walk.fail(levels, {}, errno);
            break;
        }
        ::close(fd);
        fd = up;
        const std::string gone = level.name;
        levels.pop_back();
        if (::unlinkat(fd, gone.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            continue;
        const int error = errno;
        // Filled again meanwhile (nothing failed in it): read once more, a few times at most.
        struct stat again {};
        const int child = (error == ENOTEMPTY || error == EEXIST) && walk.ok() && ++refills <= maxReads
            ? openFolder(fd, gone.c_str(), &again)
            : -1;
        if (child < 0) {
            walk.fail(levels, gone, error);
            continue;
        }
        if (levels.empty()) {
            above = fd;
            fd = child;
        } else {
            ::close(fd);
            fd = child;
        }
        levels.push_back({gone, again.st_dev, again.st_ino, {}});
        if (!readFolder(fd, levels.back(), levels, walk))
            walk.fail(levels, {}, errno ? errno : EIO);
    }
    if (fd >= 0)
        ::close(fd);
    if (above >= 0)
        ::close(above);
    return walk.ok() && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

} // namespace cafe::seat
