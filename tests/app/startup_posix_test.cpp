// Whether the window may start: the user's own platform is trusted, a display
// counts only when something answers on it.
#include "app/start/startup.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tavlo {
namespace {

// A Wayland-like socket that listens, in a folder of its own.
class ListeningSocket {
public:
    // mkdtemp writes the folder's final name over the X's, hence the local writable array. The
    // socket path comes to 35 characters, which fits sun_path. Listening is enough for a client's
    // connect() to succeed, so nothing here accepts.
    ListeningSocket() {
        char pattern[] = "/tmp/tavlo-display-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = dir_ + "/wayland-7";
        std::strcpy(address.sun_path, path.c_str());
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(fd_, 1);
    }
    // Closing a Unix socket leaves its name on disk, and rmdir takes only an empty folder, so the
    // name is unlinked first.
    ~ListeningSocket() {
        ::close(fd_);
        ::unlink((dir_ + "/wayland-7").c_str());
        ::rmdir(dir_.c_str());
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    int fd_ = -1;
};

struct Case {
    const char* name;
    // The cases fill it in this order: platform, X11 display, Wayland display, runtime folder.
    DisplayEnvironment environment;  // "@" in a path stands for the listening socket's folder
    bool usable;
};

class DisplayCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayCheckTest, Decides) {
    // The socket listens in every case, even those expecting false, so the answer depends on
    // whether the environment leads to it.
    ListeningSocket wayland;
    DisplayEnvironment environment = GetParam().environment;
    // The pointers make the edits land in the local copy, as the parameter is const. "@/wayland-7"
    // becomes the folder's path followed by "/wayland-7", while a value without "@" stays as it
    // is.
    for (std::string* value : {&environment.waylandDisplay, &environment.runtimeDir}) {
        if (const auto at = value->find('@'); at != std::string::npos) {
            value->replace(at, 1, wayland.dir());
        }
    }
    EXPECT_EQ(DisplayUsable(environment), GetParam().usable);
}

// The socket is named wayland-7, so wayland-8 in the same folder is a path with nothing there.
// Display :4711 is expected to have no server, and passes only where a platform is named.
const Case kCases[] = {
    {"NothingSet", {}, false},
    {"OffscreenPlatformNeedsNoDisplay", {"offscreen", "", "", ""}, true},
    {"MinimalPlatformNeedsNoDisplay", {"minimal", "", "", ""}, true},
    {"UsersPlatformTrustedAsItIs", {"xcb", ":4711", "", ""}, true},
    {"X11DisplayWithNoServer", {"", ":4711", "", ""}, false},
    {"WaylandSocketInRuntimeDir", {"", "", "wayland-7", "@"}, true},
    {"WaylandSocketByPath", {"", "", "@/wayland-7", ""}, true},
    {"WaylandNameWithoutRuntimeDir", {"", "", "wayland-7", ""}, false},
    {"WaylandSocketMissing", {"", "", "wayland-8", "@"}, false},
    {"DeadWaylandAndDeadX11", {"", ":4711", "wayland-8", "@"}, false},
};

INSTANTIATE_TEST_SUITE_P(Environments, DisplayCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(DisplayCheckMessage, OneLineNamingTheCommandLine) {
    const std::string message = kNoDisplayMessage;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find("display"), std::string::npos);
    EXPECT_NE(message.find("tavlo-cli"), std::string::npos);
}

}  // namespace
}  // namespace tavlo
