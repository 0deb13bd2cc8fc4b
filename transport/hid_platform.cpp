#include "transport/hid_platform.h"

#include "transport/wait_stop.h"

namespace tavlo::hid {

void Platform::Pause(int millis) {
    PauseUnlessStopped(millis);
}

}  // namespace tavlo::hid
