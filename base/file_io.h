#pragma once
// What the program needs of the system's files and console, with one source per
// system (file_io_posix.cpp, file_io_win32.cpp). Paths are UTF-8 on every
// system; on Windows they go to the wide-character calls, so that any name the
// file system allows can be opened whatever the code page.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo {

enum class FileRefusal { None, CannotOpen, NotRegularFile, TooLarge };

// Opens `path` for reading in binary mode without ever blocking, and refuses
// anything that is not a regular file: a FIFO without a writer would block the
// open, a device such as /dev/zero or NUL never ends or gives nothing, and a
// folder has no content. A file the system says is longer than `maxBytes` is
// refused (TooLarge) from that size alone, before a byte of it is read, for a
// reader that takes what it reads into memory. Null on a refusal, with the
// reason in `refusal`; otherwise the file's size in `size` when one is given.
std::FILE* OpenFileForReading(const std::string& path, FileRefusal& refusal,
                              std::uint64_t maxBytes = UINT64_MAX, std::uint64_t* size = nullptr);

enum class PathState { Missing, Present, Unknown };
// Whether something exists at `path`; Unknown, with the system's text in
// `error`, when the system cannot tell (no right to look, a bad name).
PathState ProbePath(const std::string& path, std::string& error);

// Whether `a` and `b` name one existing file (the same device and file number,
// whatever the links or spellings that lead to it); false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

// An exclusive lock on a file, so that two programs never work on it at once.
enum class LockTake { Taken, InUse, Failed };
struct FileLock {
    intptr_t handle = -1;  // the open file that holds the lock; -1: none
    bool created = false;  // the file did not exist and was made for the lock
};
// On POSIX: opens `path` (making it when missing), locks it without waiting
// with flock, so that flock(1) and every other run see it, and makes sure the
// file locked is still the one at `path` (a save renames a new file into place).
// On Windows, which lets a file be neither read through a lock nor replaced
// while open: opens PATH.lock beside it for itself alone, a file the system
// removes when the lock ends. InUse when another program holds it; Failed, with
// the system's text in `error`, when it cannot be opened.
LockTake LockFile(const std::string& path, FileLock& lock, std::string& error);
// Releases the lock; with `removeCreated`, a file made for the lock is removed
// first (while still locked, so that nobody has taken it meanwhile).
void UnlockFile(FileLock& lock, const std::string& path, bool removeCreated);

// Whether `stream` is an interactive terminal (a console on Windows; the NUL
// device is none).
bool IsTerminal(std::FILE* stream);

// Writes `text` (UTF-8) to `stream`, as fwrite does. On Windows a console gets
// it as UTF-16 through the console's own call (what is buffered in `stream`
// going first), so that a name outside ASCII reads right whatever the
// console's code page; a file or a pipe gets the UTF-8 bytes as they are.
// False when not all of it got out.
bool WriteText(std::FILE* stream, std::string_view text);
// printf's formatting, written by WriteText.
#if defined(__MINGW32__)
bool PrintTo(std::FILE* stream, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
#else
bool PrintTo(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

// How many columns the terminal behind `stream` shows; 0 when it is no
// terminal or the system cannot tell.
unsigned TerminalColumns(std::FILE* stream);

// The program's arguments in UTF-8: on Windows from the wide command line (the
// narrow one is in the ANSI code page), elsewhere as given. On Windows it also
// sets the console to show UTF-8 and the standard streams to binary, so that a
// program writes the same bytes on every system (a line ends in "\n").
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace tavlo
