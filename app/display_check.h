#pragma once
// Whether the window can have a display, asked before the toolkit starts: the
// toolkit aborts the process when it cannot reach one, and a user who runs the
// window over a plain SSH session should read why instead, and where to go.

#include <string>

namespace tavlo {

// The environment the answer depends on, read once (tests pass their own).
struct DisplayEnvironment {
    std::string platform;        // QT_QPA_PLATFORM: the user's own choice of platform
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a socket name, or a path
    std::string runtimeDir;      // XDG_RUNTIME_DIR: where a named Wayland socket lives
};

DisplayEnvironment DisplayEnvironmentOfProcess();

// A platform the user named is trusted as it is (offscreen and minimal need no
// display at all); otherwise an X server that accepts a connection, or a
// Wayland compositor listening on its socket.
bool DisplayUsable(const DisplayEnvironment& environment);

// The one line printed on stderr when there is none.
extern const char kNoDisplayMessage[];

}  // namespace tavlo
