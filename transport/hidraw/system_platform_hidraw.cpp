/*
 * Binds the system-neutral entry points to the hidraw backend.
 */
#include "transport/hidraw/hidraw_platform.h"
#include "transport/system_platform.h"

namespace tavlo::hid {

std::unique_ptr<Platform> MakeSystemPlatform() {
    return std::make_unique<HidrawPlatform>();
}

std::string SystemCanonicalDevicePath(const std::string& path) {
    // Must equal the constructor's default devRoot, or a bare "hidraw7" would resolve differently
    // here.
    return HidrawPlatform::CanonicalNodePath(path, "/dev");
}

}  // namespace tavlo::hid
