#include "transport/hidraw/hidraw_platform.h"
#include "transport/system_platform.h"

namespace hid {

std::unique_ptr<Platform> MakeSystemPlatform() {
    return std::make_unique<HidrawPlatform>();
}

}  // namespace hid
