#include "pic/hex_check_english.h"

namespace tavlo {

std::string HexCheckMessageEnglish(const HexCheckResult& result) {
    if (result.Ok()) {
        return {};
    }
    const std::string reason = HexCheckReasonTextEnglish(result.reason);
    if (result.line == 0) {
        return reason;
    }
    return "line " + std::to_string(result.line) + ": " + reason;
}

}  // namespace tavlo
