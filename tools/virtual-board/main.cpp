// virtual-board: the simulated board served on a real device node (uhid or a
// USB gadget); see --help. The loop below only carries reports between the
// device and the core, with the replies that are due later kept in order.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tools/virtual-board/device_shell.h"
#include "tools/virtual-board/virtual_board_core.h"

using namespace tavlo::vboard;
using Clock = std::chrono::steady_clock;

namespace {

struct Pending {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
};

// Flushed at once because stdout is buffered when it goes to a pipe, and a program waiting there
// would not see the line.
void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "virtual-board: %s\n", why.c_str());
    return 1;
}

int MillisUntil(Clock::time_point when) {
    // Rounded up, so that 0.3 ms left gives 1 and zero means the time has really come; the loop
    // relies on that. A past time gives 0, since poll takes a negative timeout as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string message;
    const Parsed parsed =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, message);
    if (parsed == Parsed::Help) {
        std::fputs(message.c_str(), stdout);
        return 0;
    }
    if (parsed == Parsed::Refused) {
        std::fprintf(stderr, "virtual-board: %s (see --help)\n", message.c_str());
        return 2;
    }

    Core core(options);
    std::string error;
    // Loaded before the device exists, so a bad file leaves nothing to remove.
    if (!core.LoadMemory(error)) {
        return Fail(options.memoryFile + ": " + error);
    }

    // The stop signals come through a descriptor, so that a signal never cuts
    // a report in half and the device is always removed.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Without the block the signals would take their default action and end the process before
    // Remove. One that comes during Plug stays pending until the loop polls for it.
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signals = signalfd(-1, &stops, SFD_CLOEXEC);

    std::unique_ptr<DeviceShell> shell = options.device == Device::Uhid
                                             ? MakeUhidShell(options, core)
                                             : MakeGadgetShell(options, core);
    if (!shell->Plug(error)) {
        shell->Remove();
        return Fail(error);
    }
    Say("ready");

    const Clock::time_point start = Clock::now();
    const auto trace = [&](char direction, const std::vector<uint8_t>& bytes) {
        if (options.trace) {
            const auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const std::string line =
                TraceLine(micros.count(), direction, bytes.data(), bytes.size());
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    };

    // Sent strictly in the order they were queued: a reply due in 5 ms behind one due in 20 ms
    // waits for it.
    std::deque<Pending> pending;
    bool plugged = true;
    bool stuck = false;  // the oldest reply waits for the host to take the last one
    Clock::time_point replugAt{};
    std::vector<uint8_t> report;
    int status = 0;
    for (;;) {
        int timeout = -1;
        // A stuck reply is already due and would make the timeout 0, so that poll would spin;
        // POLLOUT wakes the loop instead.
        if (!pending.empty() && !stuck) {
            timeout = MillisUntil(pending.front().due);
        }
        if (!plugged && options.replugAfterMs >= 0) {
            const int replug = MillisUntil(replugAt);
            timeout = timeout < 0 ? replug : std::min(timeout, replug);
        }
        pollfd watches[2] = {{signals, POLLIN, 0}, {shell->Fd(), POLLIN, 0}};
        if (stuck) {
            watches[1].events |= POLLOUT;
        }
        const nfds_t count = plugged && shell->Fd() >= 0 ? 2 : 1;
        // After EINTR revents is still zero, as set above, so the pass goes on as if the wait had
        // timed out.
        if (::poll(watches, count, timeout) < 0 && errno != EINTR) {
            status = Fail(std::string("poll: ") + std::strerror(errno));
            break;
        }
        if (watches[0].revents & POLLIN) {
            break;
        }
        if (!plugged) {
            if (options.replugAfterMs >= 0 && MillisUntil(replugAt) == 0) {
                // The core hears of it before the device is back, so before a new report can
                // arrive.
                core.Replugged();
                if (!shell->Plug(error)) {
                    status = Fail(error);
                    break;
                }
                plugged = true;
                // Only one replug is made: after a further unplug the loop waits for a stop signal
                // alone.
                options.replugAfterMs = -1;
                Say("replugged");
            }
            continue;
        }
        bool failed = false;
        if (count == 2 && (watches[1].revents & POLLIN) && shell->Receive(report, failed)) {
            trace('>', report);
            Step step = core.Receive(report.data(), report.size());
            for (Reply& reply : step.replies) {
                pending.push_back({Clock::now() + std::chrono::milliseconds(reply.delayMs),
                                   std::move(reply.bytes)});
            }
            if (step.unplug) {
                // Replies not sent yet go with the board.
                pending.clear();
                stuck = false;
                shell->Unplug();
                plugged = false;
                replugAt =
                    Clock::now() + std::chrono::milliseconds(std::max(options.replugAfterMs, 0));
                Say("unplugged");
                continue;
            }
        }
        if (failed) {
            status = Fail("the device failed: " + std::string(std::strerror(errno)));
            break;
        }
        while (!pending.empty() && MillisUntil(pending.front().due) == 0) {
            // A reply leaves the queue only once Send has taken it, so a refused one is tried
            // again on a later pass.
            if (!shell->Send(pending.front().bytes, failed)) {
                if (failed) {
                    status =
                        Fail("a reply could not be sent: " + std::string(std::strerror(errno)));
                }
                stuck = !failed && shell->WaitsForWritable();
                break;
            }
            stuck = false;
            // Replies carry no report id; the 0 is added for the trace only, to line up with
            // received reports, which start with their id.
            std::vector<uint8_t> shown(1, 0);
            shown.insert(shown.end(), pending.front().bytes.begin(), pending.front().bytes.end());
            trace('<', shown);
            pending.pop_front();
        }
        // The break above left only the inner loop.
        if (failed) {
            break;
        }
    }

    // Reached from each way out of the loop, failures included, so the device is removed and
    // changed memory is saved then too. A failed save returns 1 even after a normal stop.
    shell->Remove();
    if (!core.SaveMemoryIfChanged(error)) {
        return Fail(options.memoryFile + ": " + error);
    }
    return status;
}
