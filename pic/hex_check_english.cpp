#include "pic/hex_check_english.h"

#include <cstdio>

namespace tavlo {

std::string HexCheckMessageEnglish(const HexCheckResult& result) {
    if (result.Ok()) {
        return {};
    }
    const std::string reason = HexCheckReasonTextEnglish(result.reason);
    // The cases that name one word: "line N: word 0x…" and what is wrong with it.
    const std::string fault = HexWordFaultTextEnglish(result);
    if (!fault.empty()) {
        char word[32];
        std::snprintf(word, sizeof word, ": word 0x%04X ", result.word);
        return "line " + std::to_string(result.line) + word + fault;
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
