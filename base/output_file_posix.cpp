#include "base/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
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

// The text of the symbolic link `path`, whole: the size lstat gives is not to
// be trusted (the system's own links under /proc say 64 whatever they hold).
int ReadLink(const std::string& path, std::string& text) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return errno;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The descriptor a name of the system's stands for: /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N; -1 for any other name.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t length = std::strlen(prefix);
        if (path.size() > length && path.size() <= length + 9 &&
            path.compare(0, length, prefix) == 0 &&
            path.find_first_not_of("0123456789", length) == std::string::npos) {
            return std::stoi(path.substr(length));
        }
    }
    return -1;
}

// The descriptors the program was given (the shell's redirections), noted
// before it opens files of its own; by default the three standard ones.
constexpr int kMostDescriptors = 1024;
bool g_inherited[kMostDescriptors] = {true, true, true};
int g_inheritedEnd = 3;

// The inherited descriptor open for writing that is the very file `path` leads
// to (the same device and file number, however the path is spelled): standard
// output first, then standard error, then the others; -1 for none. A file the
// shell appends to (>> f) is then appended to, whatever name -o gives it.
int DescriptorOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    const auto same = [&info](int fd) {
        struct stat open {};
        const int flags = ::fcntl(fd, F_GETFL);
        return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &open) == 0 &&
               open.st_dev == info.st_dev && open.st_ino == info.st_ino;
    };
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (same(fd)) {
            return fd;
        }
    }
    for (int fd = 0; fd < g_inheritedEnd; ++fd) {
        if (fd != STDOUT_FILENO && fd != STDERR_FILENO && g_inherited[fd] && same(fd)) {
            return fd;
        }
    }
    return -1;
}

// The path a chain of symbolic links ends at (the path itself when it is none);
// the end need not exist. 0 or the errno that stopped the walk. `descriptor`
// is set when a name on the way stands for one of this process's descriptors:
// the walk stops there, the rest of the chain is that descriptor's file.
int FollowLinks(const std::string& path, std::string& target, int* descriptor = nullptr) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (descriptor != nullptr && (*descriptor = DescriptorNamed(target)) >= 0) {
            return 0;
        }
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return 0;
        }
        std::string next;
        if (const int failure = ReadLink(target, next); failure != 0) {
            return failure;
        }
        target = next[0] == '/' ? next : Folder(target) + "/" + next;
    }
    return ELOOP;
}

// Into a FIFO or a device: the text goes where the node leads, the node stays.
// A FIFO nobody reads yet is told to `waiting` before the open waits for one.
int WriteIntoNode(const std::string& path, const std::string& text,
                  const std::function<void()>& waiting) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO) {
        if (waiting) {
            waiting();
        }
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        return errno;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    int failure = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
    if (failure == 0) {
        failure = WriteAll(fd, text);
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    return failure;
}

// An existing file written over where it is: its folder takes no new file, so
// it cannot be replaced whole. A stop halfway leaves it cut short.
int WriteInPlace(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int failure = WriteAll(fd, text);
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    return failure;
}

// A folder that takes no new file (no right to write it, or made immutable),
// where an existing file may still be written into.
bool FolderTakesNoFile(const std::string& path) {
    return ::faccessat(AT_FDCWD, Folder(path).c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM);
}

// 0 when a new file can be made beside `path` (one is made and removed), else
// the errno that refuses it.
int ProbeNewFile(const std::string& path) {
    const std::string pattern = Folder(path) + "/.tavlo-XXXXXX";
    if (pattern.size() >= sizeof g_pendingName) {
        return ENAMETOOLONG;
    }
    std::memcpy(g_pendingName, pattern.c_str(), pattern.size() + 1);
    g_pending = true;  // a stop in between removes it
    const int fd = ::mkostemp(g_pendingName, O_CLOEXEC);
    const int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(g_pendingName);
    }
    g_pending = false;
    return failure;
}

// A regular file replaced whole through a temporary file beside it. `existing`
// is the file's status when there is one, to keep its mode and owner. With
// `locked`, the new file is locked (flock) from the start and stays open, its
// descriptor in `*locked`, once renamed into place.
int ReplaceFile(const std::string& path, const std::string& text, const struct stat* existing,
                int* locked = nullptr) {
    // A short name of its own beside the target: a name that is legal as it
    // stands must not become too long for the folder.
    const std::string pattern = Folder(path) + "/.tavlo-XXXXXX";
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

// What a write to `path` will do: 0 and the plan, or the errno that refuses it.
enum class Plan { Descriptor, Replace, Create, IntoNode, InPlace };
int PlanWrite(const std::string& path, std::string& target, Plan& plan, int& descriptor,
              std::string& error) {
    if (path.empty()) {
        return ENOENT;
    }
    descriptor = path == "-" ? STDOUT_FILENO : DescriptorOf(path);
    if (descriptor < 0) {
        std::string end;
        if (const int failure = FollowLinks(path, end, &descriptor); failure != 0) {
            return failure;
        }
    }
    if (descriptor >= 0) {
        // Standard output and its kin are written into where they stand, as the
        // shell opened them (a file appended to stays appended to), never
        // reopened or replaced.
        if (::fcntl(descriptor, F_GETFL) < 0) {
            return EBADF;
        }
        plan = Plan::Descriptor;
        return 0;
    }
    struct stat info {};
    // Followed by the system first: /dev/stdout and /dev/fd/N lead to a pipe
    // through a link whose text is no path.
    if (::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        target = path;
        plan = Plan::IntoNode;
        return 0;
    }
    if (const int failure = FollowLinks(path, target); failure != 0) {
        return failure;
    }
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        struct stat folder {};
        if (::stat(Folder(target).c_str(), &folder) != 0) {
            return errno;
        }
        if (!S_ISDIR(folder.st_mode)) {
            return ENOTDIR;
        }
        if (FolderTakesNoFile(target)) {
            return errno;
        }
        // A read-only file system, or a folder that lets nobody make a file in
        // it whatever its rights say: a file made and removed at once tells.
        if (const int failure = ProbeNewFile(target); failure != 0) {
            return failure;
        }
        plan = Plan::Create;
        return 0;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file, a FIFO or a character device";
        return -1;
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        // What the shell's ">" would refuse is refused: a read-only file stays so.
        return errno;
    }
    plan = FolderTakesNoFile(target) ? Plan::InPlace : Plan::Replace;
    return 0;
}

bool Failed(int failure, std::string& error) {
    if (failure == 0) {
        return false;
    }
    if (failure > 0) {
        error = std::strerror(failure);
    }
    return true;
}

}  // namespace

const char* PendingTemporaryFile() {
    return g_pending ? g_pendingName : nullptr;
}

void NoteInheritedDescriptors() {
    g_inheritedEnd = 0;
    for (int fd = 0; fd < kMostDescriptors; ++fd) {
        g_inherited[fd] = ::fcntl(fd, F_GETFD) >= 0;
        if (g_inherited[fd]) {
            g_inheritedEnd = fd + 1;
        }
    }
}

bool CheckWriteTarget(const std::string& path, std::string& error) {
    std::string target;
    Plan plan{};
    int descriptor = -1;
    return !Failed(PlanWrite(path, target, plan, descriptor, error), error);
}

bool NamesStandardOutput(const std::string& path) {
    std::string target;
    Plan plan{};
    int descriptor = -1;
    std::string error;
    return PlanWrite(path, target, plan, descriptor, error) == 0 && plan == Plan::Descriptor &&
           descriptor == STDOUT_FILENO;
}

namespace {

bool WriteFile(const std::string& path, const std::string& text, std::string& error,
               const std::function<void()>& waiting, int* locked) {
    std::string target;
    Plan plan{};
    int descriptor = -1;
    if (Failed(PlanWrite(path, target, plan, descriptor, error), error)) {
        return false;
    }
    int failure = 0;
    switch (plan) {
        case Plan::Descriptor:
            failure = WriteAll(descriptor, text);
            break;
        case Plan::IntoNode:
            failure = WriteIntoNode(target, text, waiting);
            break;
        case Plan::InPlace:
            failure = WriteInPlace(target, text);
            break;
        case Plan::Create:
        case Plan::Replace: {
            struct stat info {};
            const bool exists = plan == Plan::Replace && ::stat(target.c_str(), &info) == 0;
            failure = ReplaceFile(target, text, exists ? &info : nullptr, locked);
            break;
        }
    }
    return !Failed(failure, error);
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error,
                     const std::function<void()>& waiting) {
    return WriteFile(path, text, error, waiting, nullptr);
}

bool WriteLockedOutputFile(const std::string& path, const std::string& text, FileLock& lock,
                           std::string& error) {
    int locked = -1;
    if (!WriteFile(path, text, error, {}, &locked)) {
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
