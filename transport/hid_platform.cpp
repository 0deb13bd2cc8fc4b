#include "transport/hid_platform.h"

#include "transport/wait_stop.h"

#include <cstdint>

namespace tavlo::hid {

namespace {
constexpr int kMostReportsDropped = 64;
}  // namespace

std::string Platform::CanonicalDevicePath(const std::string& path) const {
    return SystemCanonicalDevicePath(path);
}

int Platform::DropPending(Handle handle, size_t length, int settleMs) {
    // The transport's reports fit 256 bytes (it refuses longer ones).
    uint8_t scratch[256];
    const size_t room = length < sizeof scratch ? length : sizeof scratch;
    int dropped = 0;
    // A device that never stops sending is not waited out: after as many
    // reports as hidraw keeps for a reader, the exchange goes on.
    for (int n = 0; n < kMostReportsDropped; ++n) {
        const WaitResult result = Read(handle, scratch, room, settleMs);
        if (result == WaitResult::Report ||
            (result == WaitResult::Failed && LastError() == kShortReportError)) {
            ++dropped;
            continue;
        }
        return dropped;
    }
    return dropped;
}

void Platform::Pause(int millis) {
    PauseUnlessStopped(millis);
}

}  // namespace tavlo::hid
