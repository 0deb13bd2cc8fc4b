#pragma once
// What the window's start-up needs of the system it runs on, in one place: one
// source per system (startup_posix.cpp, startup_win32.cpp), chosen by the build.
// - whether there is a display to open the window on;
// - where --help, --version and command-line errors are written;
// - the device path the usage text gives as an example;
// - where Qt's own translations are looked for.

#include <QString>
#include <QStringList>
#include <string>

namespace tavlo {

// The environment the display check depends on, read once (tests pass their own).
// On Windows the desktop is always there, and only `platform` is read.
struct DisplayEnvironment {
    std::string platform;        // QT_QPA_PLATFORM: the user's own choice of platform
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a socket name, or a path
    std::string runtimeDir;      // XDG_RUNTIME_DIR: where a named Wayland socket lives
};

DisplayEnvironment DisplayEnvironmentOfProcess();

// Whether the window can have a display, asked before the toolkit starts: the
// toolkit aborts the process when it cannot reach one, and a user who runs the
// window over a plain SSH session should read why instead, and where to go.
// A platform the user named is trusted as it is (offscreen and minimal need no
// display at all); otherwise an X server that accepts a connection, or a
// Wayland compositor listening on its socket. Always true on Windows.
bool DisplayUsable(const DisplayEnvironment& environment);

// The one line printed on stderr when there is none.
extern const char kNoDisplayMessage[];

// Text for the user outside the window (help, version, errors before the window),
// in UTF-8. On Linux: stdout or stderr. On Windows, where the window is a GUI
// program with no console of its own: the standard handle when it leads to a
// file, a pipe or a console; else the console the program was started from;
// else a message box.
enum class OutputStream { Out, Err };
void WriteOutsideWindow(OutputStream stream, const std::string& text);

// What the usage text says of --device after its name: the system's kind of
// device path and an example of one, ending in a line break.
QString DeviceOptionText();

// The folders Qt's translations (qtbase_fr.qm) are looked for in, in order.
QStringList QtTranslationFolders();

}  // namespace tavlo
