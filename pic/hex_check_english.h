#pragma once
// The file check's reasons in English, for the command line (the window keeps
// its French texts of hex_check.h).

#include <string>

#include "pic/hex_check.h"

namespace tavlo {

// The reason in English, lower case and without a final stop.
const char* HexCheckReasonTextEnglish(HexCheckReason reason);
// What is wrong with the one word a refusal names, after "word 0x…"; empty when
// the reason names no word.
std::string HexWordFaultTextEnglish(const HexCheckResult& result);
// "line 12: wrong checksum", or the reason alone when it concerns the whole file.
std::string HexCheckMessageEnglish(const HexCheckResult& result);

}  // namespace tavlo
