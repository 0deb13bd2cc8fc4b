#pragma once
// The dialog's number fields as the field transfer reads them: the "%u" scan of
// the first 63 characters and the range checks, with the messages a failure shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlo {

inline constexpr const char* kNotANumberMessage = "Veuillez entrer un entier positif.";

// "Veuillez entrer un entier compris entre 1 et 128."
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

// One field saved: its value and, on failure, the message. A number the
// member's 32 bits cannot hold (past 4294967295, or below 0) is refused rather
// than taken modulo 2^32: with the range box for a field that has a range, with
// the number box for one that has none; the member keeps its value.
FieldOutcome SaveField(std::u16string_view text, FieldCheck check);

}  // namespace tavlo
