#pragma once
// The dialog's number fields as the field transfer reads them: the "%u" scan of
// the first 63 characters and the range checks, with the messages a failure shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlo {

inline constexpr const char* kNotANumberMessage = "Please enter a positive integer.";

// The number at the start of a field's text (blanks skipped, an optional sign, a
// minus negating modulo 2^32, low 32 bits kept), or nothing when no digit starts it.
std::optional<uint32_t> ScanFieldNumber(std::string_view text);

// "Please enter an integer between 1 and 128."
std::string RangeMessage(uint32_t low, uint32_t high);

struct FieldCheck {
    bool hasRange = false;
    uint32_t low = 0, high = 0;
};

struct FieldOutcome {
    bool ok = true;
    std::optional<uint32_t> value;  // the value the member takes (none: keeps its own)
    std::string message;            // shown when not ok
};

// One field saved: its value and, on failure, the message.
FieldOutcome SaveField(std::string_view text, FieldCheck check);

}  // namespace tavlo
