/*
 * Does the file and console work on POSIX descriptors. Reading and locking open the path first and
 * then examine the open descriptor, so the checks hold for the file in use even if the path is
 * given to another one meanwhile. A lock lasts as long as its descriptor: LockFile leaves it in
 * the FileLock, and UnlockFile needs that same struct and path to end it. Failures come back as
 * return values, with a reason where the caller passed a place for one.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_io.h"

namespace tavlo {

std::FILE* OpenFileForReading(const std::string& path, FileRefusal& refusal, std::uint64_t maxBytes,
                              std::uint64_t* size) {
    refusal = FileRefusal::None;
    // O_NONBLOCK: opening a FIFO for reading then returns at once, writer or not.
    // It means nothing for a regular file, the only kind read from here on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refusal = FileRefusal::CannotOpen;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        refusal = FileRefusal::CannotOpen;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        refusal = FileRefusal::NotRegularFile;
        return nullptr;
    }
    // The limit itself is allowed: with maxBytes 10, a file of 10 bytes opens and one of 11 is
    // refused.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        refusal = FileRefusal::TooLarge;
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<std::uint64_t>(info.st_size);
    }
    // On success the stream owns fd and fclose will close it; only when fdopen fails is it still
    // ours to close.
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        ::close(fd);
        refusal = FileRefusal::CannotOpen;
    }
    return file;
}

PathState ProbePath(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return PathState::Present;
    }
    // stat follows links, so a symbolic link to nothing counts as Missing too.
    if (errno == ENOENT) {
        return PathState::Missing;
    }
    error = std::strerror(errno);
    return PathState::Unknown;
}

unsigned TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // File numbers are unique only within one device, so both must match.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

std::string DanglingLinkText(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) {
        return "a symbolic link to a file that does not exist";
    }
    // readlink adds no terminator; its returned length alone marks where the target ends in the
    // buffer.
    target.resize(static_cast<size_t>(length));
    return "a symbolic link to " + target + ", which does not exist";
}

}  // namespace

LockTake LockFile(const std::string& path, FileLock& lock, std::string& error) {
    // A pass is repeated only when the path changed under it, and the count keeps constant
    // replacing from holding the caller here forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool created = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL makes this fail if the file has appeared since the first open, so `created`
            // is true only for a file this call made, the one UnlockFile may remove.
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) {
                // Either someone made the file in between, or the name is a
                // symbolic link to nothing: that one is refused, not followed.
                struct stat link {};
                struct stat target {};
                if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                    ::stat(path.c_str(), &target) != 0 && errno == ENOENT) {
                    error = DanglingLinkText(path);
                    return LockTake::Failed;
                }
                continue;
            }
        }
        if (fd < 0) {
            error = std::strerror(errno);
            return LockTake::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because close may overwrite errno.
            const int failure = errno;
            ::close(fd);
            if (failure == EWOULDBLOCK) {
                return LockTake::InUse;
            }
            error = std::strerror(failure);
            return LockTake::Failed;
        }
        struct stat held {};
        struct stat named {};
        // A save may rename a new file over the path between the open and the flock. The lock
        // would then sit on the old file, and another run could lock the new one at the same time,
        // so this pass is dropped.
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        lock.handle = fd;
        lock.created = created;
        return LockTake::Taken;
    }
    error = "replaced again and again while being opened";
    return LockTake::Failed;
}

void UnlockFile(FileLock& lock, const std::string& path, bool removeCreated) {
    if (lock.handle < 0) {
        return;
    }
    if (removeCreated && lock.created) {
        ::unlink(path.c_str());
    }
    ::close(static_cast<int>(lock.handle));  // releases the lock
    // The handle is -1 again, so a second call returns early instead of closing a descriptor
    // number that may since belong to another file.
    lock = {};
}

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace tavlo
