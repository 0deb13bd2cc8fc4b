#include "transport/hid_platform.h"

#include <chrono>
#include <thread>

namespace tavlo::hid {

void Platform::Pause(int millis) {
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
}

}  // namespace tavlo::hid
