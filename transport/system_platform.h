#pragma once
// The HID backend of the system this program was built for: hidraw on Linux,
// the Win32 HID services on Windows. The build picks the one definition.

#include <memory>

#include "transport/hid_platform.h"

namespace tavlo::hid {

std::unique_ptr<Platform> MakeSystemPlatform();

}  // namespace tavlo::hid
