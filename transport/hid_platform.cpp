#include "transport/hid_platform.h"

#include "transport/wait_stop.h"

namespace tavlo::hid {

std::string Platform::CanonicalDevicePath(const std::string& path) const {
    return SystemCanonicalDevicePath(path);
}

void Platform::Pause(int millis) {
    PauseUnlessStopped(millis);
}

}  // namespace tavlo::hid
