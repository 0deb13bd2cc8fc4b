#include "transport/hid_platform.h"

#include <chrono>
#include <thread>

namespace tavlo::hid {

std::string Platform::CanonicalDevicePath(const std::string& path) const {
    return SystemCanonicalDevicePath(path);
}

void Platform::Pause(int millis) {
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
}

}  // namespace tavlo::hid
