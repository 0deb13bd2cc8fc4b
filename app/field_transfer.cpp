/*
 * Turns the text of a number field into the value to store and, when the text is refused, the
 * message to show. SaveField scans once, then judges that single result against the 32-bit limits
 * and the optional range.
 */
#include "app/field_transfer.h"

#include "hexedit/number_scan.h"

namespace tavlo {

std::string RangeMessage(uint32_t low, uint32_t high) {
    return "Veuillez entrer un entier compris entre " + std::to_string(low) + " et " +
           std::to_string(high) + ".";
}

FieldOutcome SaveField(std::u16string_view text, FieldCheck check) {
    FieldOutcome outcome;
    const ScannedNumber number = ScanNumber(text.substr(0, 63), 10);
    // "-0" fits as 0, while "-5" and "4294967296" do not.
    const bool fits = !number.tooLarge && !(number.negative && number.value != 0);
    if (!number.digits || (!fits && !check.hasRange)) {
        outcome.ok = false;
        outcome.message = kNotANumberMessage;
        return outcome;
    }
    if (fits) {
        outcome.value = number.value;  // the member takes the value typed, even out of range
    }
    if (check.hasRange && (!fits || number.value < check.low || number.value > check.high)) {
        outcome.ok = false;
        outcome.message = RangeMessage(check.low, check.high);
    }
    return outcome;
}

}  // namespace tavlo
