/*
 * Picks a HID device's ids and names out of the kernel's uevent text by walking it line by line
 * and matching the key at the start of each. The two parsers are independent and work on views of
 * the caller's text; the ids come back as numbers and the names as copies, so neither result
 * depends on that text afterwards.
 */
#include "transport/hidraw/hid_uevent.h"

#include <charconv>
#include <cstdint>

namespace tavlo::hid {

namespace {

constexpr std::string_view kIdKey = "HID_ID=";

// One field of exactly hexadecimal digits, at most 8 of them (the kernel's ids
// are 32-bit).
std::optional<uint32_t> HexField(std::string_view field) {
    if (field.empty() || field.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    // from_chars stops at the first character that is no hex digit, so "3EBx" would pass as 3EB
    // without the check that the whole field was used.
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The first HID_ID line decides: when it is malformed the result is empty, and no later line is
// tried.
std::optional<Attributes> ParseHidUevent(std::string_view text) {
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // A last line without a line break leaves the text empty, which ends the loop.
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        if (line.substr(0, kIdKey.size()) != kIdKey) {
            continue;
        }
        line.remove_prefix(kIdKey.size());

        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            return std::nullopt;
        }
        const auto bus = HexField(line.substr(0, first));
        // In "0003:000003EB:0000201D" the colons stand at 4 and 13, so the vendor is the 8
        // characters from 5. A third colon would fall into the product field and be refused there.
        const auto vendor = HexField(line.substr(first + 1, second - first - 1));
        const auto product = HexField(line.substr(second + 1));
        if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) {
            return std::nullopt;
        }
        return Attributes{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
    }
    return std::nullopt;
}

// Reads on to the end of the text, so if a key is repeated its last line counts.
DeviceStrings ParseHidUeventStrings(std::string_view text) {
    constexpr std::string_view kSerialKey = "HID_UNIQ=";
    constexpr std::string_view kNameKey = "HID_NAME=";
    DeviceStrings strings;
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        if (line.substr(0, kSerialKey.size()) == kSerialKey) {
            strings.serialNumber = std::string(line.substr(kSerialKey.size()));
        } else if (line.substr(0, kNameKey.size()) == kNameKey) {
            strings.productName = std::string(line.substr(kNameKey.size()));
        }
    }
    return strings;
}

}  // namespace tavlo::hid
