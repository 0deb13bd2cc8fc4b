#include "pic/hex_check_english.h"

#include <cstdio>

namespace tavlo {

std::string HexCheckMessageEnglish(const HexCheckResult& result) {
    if (result.Ok()) {
        return {};
    }
    const std::string reason = HexCheckReasonTextEnglish(result.reason);
    char word[160];
    if (result.reason == HexCheckReason::OutsideMemory) {
        std::snprintf(word, sizeof word,
                      ": word 0x%04X is not in the PIC (program memory 0x0000-0x1FFF, ID words "
                      "0x2000-0x2003, configuration word 0x2007)",
                      result.word);
        return "line " + std::to_string(result.line) + word;
    }
    if (result.reason == HexCheckReason::DataEeprom) {
        std::snprintf(word, sizeof word,
                      ": word 0x%04X is data EEPROM, which is not programmed here", result.word);
        return "line " + std::to_string(result.line) + word;
    }
    if (result.reason == HexCheckReason::ConflictingValue) {
        std::snprintf(word, sizeof word, ": word 0x%04X given another value than at line %llu",
                      result.word, static_cast<unsigned long long>(result.otherLine));
        return "line " + std::to_string(result.line) + word;
    }
    if (result.reason == HexCheckReason::ColonReplaced) {
        return "line " + std::to_string(result.line) + ": a record with " +
               LookalikeText(result.lookalike, "'", "'", "the byte ") + " in place of its ':'";
    }
    if (result.line == 0) {
        return reason;
    }
    return "line " + std::to_string(result.line) + ": " + reason;
}

}  // namespace tavlo
