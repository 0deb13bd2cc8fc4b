#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "base/file_io.h"
#include "base/utf16.h"
#include "base/win32_text.h"

namespace tavlo {

std::wstring WidePath(const std::string& path) {
    const std::u16string wide = Utf8ToUtf16(path);
    return std::wstring(wide.begin(), wide.end());
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text),
        0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        message = Utf16ToUtf8(std::u16string(text, text + length));
    }
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

std::FILE* OpenFileForReading(const std::string& path, FileRefusal& refusal, std::uint64_t maxBytes,
                              std::uint64_t* size) {
    refusal = FileRefusal::None;
    // Backup semantics let a folder be opened too, to be refused as what it is.
    // Others may go on reading and writing the file meanwhile, as on Linux.
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        refusal = FileRefusal::CannotOpen;
        return nullptr;
    }
    // NUL and the console are character devices, pipes are pipes: only a file
    // on a disk has an end to read to.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        refusal = FileRefusal::NotRegularFile;
        return nullptr;
    }
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (bytes > maxBytes) {
        CloseHandle(handle);
        refusal = FileRefusal::TooLarge;
        return nullptr;
    }
    if (size != nullptr) {
        *size = bytes;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        refusal = FileRefusal::CannotOpen;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) {
        _close(fd);  // closes the handle too
        refusal = FileRefusal::CannotOpen;
    }
    return file;
}

PathState ProbePath(const std::string& path, std::string& error) {
    if (GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return PathState::Present;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        return PathState::Missing;
    }
    error = SystemErrorText(code);
    return PathState::Unknown;
}

unsigned TerminalColumns(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == -1 || !GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(handle), &info)) {
        return 0;
    }
    return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool WriteText(std::FILE* stream, std::string_view text) {
    if (!IsTerminal(stream)) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    std::fflush(stream);
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    const std::u16string wide = Utf8ToUtf16(text);
    const auto* next = reinterpret_cast<const wchar_t*>(wide.data());
    size_t left = wide.size();
    while (left > 0) {
        // A console takes a bounded amount at once.
        constexpr size_t kMostAtOnce = 8192;
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(left < kMostAtOnce ? left : kMostAtOnce);
        if (!WriteConsoleW(console, next, count, &written, nullptr) || written == 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

bool IsTerminal(std::FILE* stream) {
    // _isatty is true for NUL as well; only a console has a console mode.
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(wide);
    return arguments;
}

namespace {
// The volume and file index of `path`, the Windows form of a device and inode
// (the C library's stat gives every file the number 0).
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE handle = ::CreateFileW(
        WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known;
}
}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return FileIdentity(a, first) && FileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Windows refuses both a read of a locked range through another handle and the
// replacing of a file that is open, so neither LockFileEx on the file nor a
// handle on it can be the lock: a save would fail, and on Windows even the
// load. The lock is a file of its own beside it, PATH.lock, opened with no
// sharing at all and removed by the system when its handle closes, however
// the program ends.
LockTake LockFile(const std::string& path, FileLock& lock, std::string& error) {
    HANDLE file =
        ::CreateFileW(WidePath(path + ".lock").c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD failure = ::GetLastError();
        if (failure == ERROR_SHARING_VIOLATION) {
            return LockTake::InUse;
        }
        error = SystemErrorText(failure);
        return LockTake::Failed;
    }
    lock.handle = reinterpret_cast<intptr_t>(file);
    lock.created = false;  // the file itself is not made for the lock
    return LockTake::Taken;
}

void UnlockFile(FileLock& lock, const std::string& /*path*/, bool /*removeCreated*/) {
    if (lock.handle == -1) {
        return;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(lock.handle));  // removes PATH.lock
    lock = {};
}

}  // namespace tavlo
