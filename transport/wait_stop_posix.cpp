/*
 * A stop is kept twice: as an atomic flag, and as a byte left unread in a pipe, which wakes a poll
 * on it. The flag is set before the byte is written, so a pause woken by the pipe finds it set
 * when it looks again. Without the pipe the flag still counts, but a pause sees it only once its
 * sleep is over.
 */
#include "transport/wait_stop.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tavlo::hid {
namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and set in a signal handler");

int g_pipe[2] = {-1, -1};

}  // namespace

bool EnableWaitStop() {
    if (g_pipe[0] >= 0) {
        return true;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        return false;
    }
    // Non-blocking ends keep the handler's write from hanging on a full pipe, and let the drain
    // loop of ClearWaitStop end once the pipe is empty.
    for (int end : ends) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    g_pipe[0] = ends[0];
    g_pipe[1] = ends[1];
    return true;
}

void RequestWaitStop() {
    const int saved = errno;  // a handler leaves errno as it found it
    g_requested = true;
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        // The pipe stays readable from here on; a full pipe is readable already.
        [[maybe_unused]] const ssize_t wrote = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

std::intptr_t WaitStopHandle() {
    return g_pipe[0];
}

bool PauseUnlessStopped(int millis) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(millis > 0 ? millis : 0);
    for (;;) {
        if (g_requested) {
            return false;
        }
        // Rounded up, 0.4 ms left is still a wait of 1 ms; rounded down it would be 0 and end the
        // pause early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return true;
        }
        if (g_pipe[0] < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            continue;
        }
        pollfd watch{g_pipe[0], POLLIN, 0};
        ::poll(&watch, 1, static_cast<int>(left));  // a signal or the stop ends it early
    }
}

void ClearWaitStop() {
    g_requested = false;
    if (g_pipe[0] >= 0) {
        char drain[64];
        while (::read(g_pipe[0], drain, sizeof drain) > 0) {
        }
    }
}

bool WaitStopRequested() {
    return g_requested;
}

}  // namespace tavlo::hid
