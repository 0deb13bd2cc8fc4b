/*
 * Joins the system-neutral entry points to the Win32 backend, which is handed the real Windows
 * calls to work through.
 */
#include "transport/system_platform.h"
#include "transport/win32/win32_platform.h"

namespace tavlo::hid {

std::unique_ptr<Platform> MakeSystemPlatform() {
    return std::make_unique<win32::Win32Platform>(win32::MakeRealHidApi());
}

std::string SystemCanonicalDevicePath(const std::string& path) {
    return win32::Win32Platform::CanonicalInterfacePath(path);
}

}  // namespace tavlo::hid
