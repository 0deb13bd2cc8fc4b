#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_io.h"

namespace tavlo {

std::FILE* OpenFileForReading(const std::string& path, FileRefusal& refusal) {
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

}  // namespace tavlo
