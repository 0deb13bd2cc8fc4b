#include "base/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavlo {
namespace {

// The temporary file's name while it exists, for a signal handler.
char g_pendingName[PATH_MAX + 16];
std::atomic<bool> g_pending{false};

// Every byte of `text` into `fd`; 0 or the errno of the write that failed.
int WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<size_t>(wrote);
    }
    return 0;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of symbolic links ends at (the path itself when it is none);
// the end need not exist. 0 or the errno that stopped the walk.
int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return 0;
        }
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            return errno;
        }
        const std::string next(link.data(), static_cast<size_t>(length));
        target = next[0] == '/' ? next : Folder(target) + "/" + next;
    }
    return ELOOP;
}

// Into a FIFO or a device: the text goes where the node leads, the node stays.
int WriteIntoNode(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int failure = WriteAll(fd, text);
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    return failure;
}

// A regular file replaced whole through a temporary file beside it. `existing`
// is the file's status when there is one, to keep its mode and owner. With
// `locked`, the new file is locked (flock) from the start and stays open, its
// descriptor in `*locked`, once renamed into place.
int ReplaceFile(const std::string& path, const std::string& text, const struct stat* existing,
                int* locked = nullptr) {
    const std::string pattern = path + ".XXXXXX";
    if (pattern.size() >= sizeof g_pendingName) {
        return ENAMETOOLONG;
    }
    std::memcpy(g_pendingName, pattern.c_str(), pattern.size() + 1);
    // Marked before the file exists: a handler that finds no file removes nothing.
    g_pending = true;
    const int fd = ::mkostemp(g_pendingName, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        g_pending = false;
        return error;
    }
    int failure = 0;
    // Nobody else has the new file yet: the lock is taken at once.
    if (locked != nullptr && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure = errno;
    }
    if (failure == 0 && existing) {
        // Where the owner cannot be given back (not root), the file stays this
        // user's, as any file a user rewrites does.
        if (::geteuid() == 0 && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            failure = errno;
        }
        if (failure == 0 && ::fchmod(fd, existing->st_mode & 07777) != 0) {
            failure = errno;
        }
    } else if (failure == 0) {
        // mkstemp makes the file private; give it the mode an ordinary new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) {
            failure = errno;
        }
    }
    if (failure == 0) {
        failure = WriteAll(fd, text);
    }
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (locked == nullptr && ::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(g_pendingName, path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(g_pendingName);
    }
    g_pending = false;
    if (locked != nullptr) {
        if (failure == 0) {
            *locked = fd;
        } else {
            ::close(fd);
        }
    }
    return failure;
}

}  // namespace

const char* PendingTemporaryFile() {
    return g_pending ? g_pendingName : nullptr;
}

namespace {

bool WriteFile(const std::string& path, const std::string& text, std::string& error, int* locked) {
    int failure = 0;
    if (path.empty()) {
        failure = ENOENT;
    } else if (path == "-") {
        failure = WriteAll(STDOUT_FILENO, text);
    } else {
        std::string target;
        failure = FollowLinks(path, target);
        struct stat info {};
        if (failure != 0) {
            // the walk's own error
        } else if (::stat(target.c_str(), &info) != 0) {
            failure = errno == ENOENT ? ReplaceFile(target, text, nullptr, locked) : errno;
        } else if (S_ISDIR(info.st_mode)) {
            failure = EISDIR;
        } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
            failure = WriteIntoNode(target, text);
        } else if (!S_ISREG(info.st_mode)) {
            error = "not a regular file, a FIFO or a character device";
            return false;
        } else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            // What the shell's ">" would refuse is refused: a read-only file stays so.
            failure = errno;
        } else {
            failure = ReplaceFile(target, text, &info, locked);
        }
    }
    if (failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    return WriteFile(path, text, error, nullptr);
}

bool WriteLockedFileAtomically(const std::string& path, const std::string& text, FileLock& lock,
                               std::string& error) {
    int locked = -1;
    if (!WriteFile(path, text, error, &locked)) {
        return false;
    }
    if (locked >= 0) {
        // The new file holds the lock now; the old one, gone from the path, lets go.
        if (lock.handle >= 0) {
            ::close(static_cast<int>(lock.handle));
        }
        lock.handle = locked;
        lock.created = false;
    }
    return true;
}

}  // namespace tavlo
