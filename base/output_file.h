#pragma once
// Everything the program writes to a path the user named goes through here, so
// that the window and the command line treat a path alike and it keeps being
// what it was:
// - "-" is standard output, and a path to the very file (same device and file
//   number) that standard output, standard error or another descriptor the
//   program was given is open on for writing is that descriptor, however it is
//   spelled (/dev/stdout, /proc/thread-self/fd/1, /dev/fd/3 after 3>&1, the
//   file's own name after >> f): written into as the shell opened it
//   (appended to after ">>"), never reopened or replaced;
// - a symbolic link is followed, and its target is what gets replaced (beside
//   itself, in the target's folder), so the link stays a link;
// - a FIFO or a character device (/dev/null, a terminal, /dev/stdout into a
//   pipe) is written into, never replaced by a regular file; the write into a
//   FIFO nobody reads yet waits for its reader, and says so first;
// - a directory, and any other kind of file, is refused;
// - a regular file that exists keeps its mode (and its owner, where the program
//   may give it back) and is refused when this user may not write to it, as the
//   shell would refuse it;
// - a regular file, new or not, is replaced whole or not at all: the text goes
//   to a temporary file in the same folder (same file system, so the rename is
//   atomic), is flushed to disk, and is renamed over the target. A run stopped
//   halfway, or a full disk, leaves the old file as it was, and the temporary
//   file is removed on every path out. The temporary file has a short name of
//   its own, so that a name legal as it stands stays legal. The new file is a
//   new inode: another hard link to the old one keeps the old content;
// - an existing file this user may write, in a folder that takes no new file
//   (no right to write the folder, or the folder made immutable), is written
//   into in place, as the shell's ">" does: not atomically, so a stop halfway
//   leaves it cut short.

#include <functional>
#include <string>

#include "base/file_io.h"

namespace tavlo {

// False, with the reason in `error` (English, the system's text where there is
// one), when the text could not be written whole. `waiting`, when given, is
// called once before the write waits for a FIFO's reader.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error,
                     const std::function<void()>& waiting = {});

// The same checks before the text exists: false, with the reason, when
// WriteOutputFile would refuse `path` (a directory, a missing folder, a
// file or folder this user may not write, a read-only file system). Nothing
// is opened, and for a new file only a file made and removed at once beside
// it, so a command can refuse a path before its long work. A FIFO's reader is
// looked for only when writing: opening it now would end the reader's input.
bool CheckWriteTarget(const std::string& path, std::string& error);

// The same for a file the caller holds with LockFile: a new file is locked
// before it is renamed into place, and `lock` then holds it (the old lock
// released), so no other program can take the path between the rename and
// the lock. Where the lock stays with the path (Windows), or the text is
// written into the file in place, `lock` is kept as it was.
bool WriteLockedOutputFile(const std::string& path, const std::string& text, FileLock& lock,
                           std::string& error);

// True when `path` is "-" or leads to the file standard output is open on
// (/dev/stdout, /dev/fd/1, a link to one, the file itself after > f): the text
// would go where the program's own output goes.
bool NamesStandardOutput(const std::string& path);

// Notes which descriptors the program was given, before it opens any file of
// its own: only those count as the shell's (see above). Without the call,
// standard input, output and error.
void NoteInheritedDescriptors();

// The temporary file being written right now, or null: a signal handler that
// ends the process removes it (async-signal-safe to read).
const char* PendingTemporaryFile();

}  // namespace tavlo
