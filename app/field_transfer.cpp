#include "app/field_transfer.h"

#include <cctype>

namespace tavlo {

std::optional<uint32_t> ScanFieldNumber(std::string_view text) {
    text = text.substr(0, 63);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        digits = true;
        ++i;
    }
    if (!digits) {
        return std::nullopt;
    }
    return negative ? 0u - value : value;
}

std::string RangeMessage(uint32_t low, uint32_t high) {
    return "Please enter an integer between " + std::to_string(low) + " and " +
           std::to_string(high) + ".";
}

FieldOutcome SaveField(std::string_view text, FieldCheck check) {
    FieldOutcome outcome;
    outcome.value = ScanFieldNumber(text);
    if (!outcome.value) {
        outcome.ok = false;
        outcome.message = kNotANumberMessage;
    } else if (check.hasRange && (*outcome.value < check.low || *outcome.value > check.high)) {
        outcome.ok = false;  // the member still takes the value typed
        outcome.message = RangeMessage(check.low, check.high);
    }
    return outcome;
}

}  // namespace tavlo
