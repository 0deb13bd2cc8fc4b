#pragma once
// The ids of a HID device as the kernel announces them in its uevent text
// (<sysfs>/class/hidraw/hidrawN/device/uevent), read without opening the device.

#include <optional>
#include <string_view>

#include "transport/hid_platform.h"

namespace tavlo::hid {

// Takes the whole uevent text and reads its line "HID_ID=<bus>:<vendor>:<product>"
// (hexadecimal, as in "HID_ID=0003:000003EB:0000201D"). Nothing when the line is
// missing or malformed, or when an id does not fit 16 bits.
std::optional<Attributes> ParseHidUevent(std::string_view text);

// The lines "HID_UNIQ=<serial number>" and "HID_NAME=<product name>" of the same
// text; a missing line leaves its field empty (many devices have no serial).
DeviceStrings ParseHidUeventStrings(std::string_view text);

}  // namespace tavlo::hid
