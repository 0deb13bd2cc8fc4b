/*
 * Finds out whether a window can be opened by trying the display servers, and supplies the output
 * streams, the device example and the translation folders for these systems. DisplayUsable works
 * only from the DisplayEnvironment it is given, and takes the user's named platform first, then
 * Wayland, then X11. A probe closes its connection again, so the toolkit later opens its own.
 */
#include "app/startup.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef TAVLO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tavlo {

const char kNoDisplayMessage[] =
    "tavlo: the window needs a display, and none answers through DISPLAY or "
    "WAYLAND_DISPLAY; tavlo-cli works without one";

namespace {

// getenv gives null for an unset variable, which std::string cannot be built from. Unset and empty
// become the same here.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool X11Reachable(const std::string& display) {
#ifdef TAVLO_HAVE_XCB
    // A real connection, authentication included: a DISPLAY left behind by a
    // closed session or refused by the server is no display.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object is released in both cases.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
#else
    // Built without xcb there is nothing to connect with, so a DISPLAY that is set counts as
    // reachable.
    return !display.empty();
#endif
}

// name must not be empty, as front() is read at once; DisplayUsable checks that. "wayland-0" with
// "/run/user/1000" becomes "/run/user/1000/wayland-0".
bool WaylandReachable(const std::string& name, const std::string& runtimeDir) {
    std::string path = name;
    if (path.front() != '/') {
        if (runtimeDir.empty()) {
            return false;
        }
        path = runtimeDir + "/" + name;
    }
    sockaddr_un address{};
    // sun_path is a fixed array that also holds the closing null: with 108 bytes, a path of 107
    // fits and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file left behind by a compositor that has ended refuses the connection, so the
    // file's existence alone is not enough.
    const bool reachable =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reachable;
}

}  // namespace

DisplayEnvironment DisplayEnvironmentOfProcess() {
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
            Variable("XDG_RUNTIME_DIR")};
}

bool DisplayUsable(const DisplayEnvironment& environment) {
    if (!environment.platform.empty()) {
        return true;
    }
    // A Wayland name that does not answer is not final: X11 is still tried.
    if (!environment.waylandDisplay.empty() &&
        WaylandReachable(environment.waylandDisplay, environment.runtimeDir)) {
        return true;
    }
    return !environment.x11Display.empty() && X11Reachable(environment.x11Display);
}

void WriteOutsideWindow(OutputStream stream, const std::string& text) {
    std::FILE* file = stream == OutputStream::Out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    // Without the flush the text could wait in stdout's buffer when that is a file or a pipe.
    std::fflush(file);
}

// Finishes the --device line that UsageText leaves open at column 22.
QString DeviceOptionText() {
    return QStringLiteral("Use only the board at this hidraw node (e.g. /dev/hidraw3).\n");
}

// The caller stops at the first folder that loads. applicationDirPath needs the application object
// to exist already.
QStringList QtTranslationFolders() {
    // Where Qt keeps its translations on this system, then beside the
    // executable, where a self-contained installation puts them.
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}

}  // namespace tavlo
