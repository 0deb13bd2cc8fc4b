#include "pic/hex_check_english.h"

#include <cstdio>

namespace tavlo {

const char* HexCheckReasonTextEnglish(HexCheckReason reason) {
    switch (reason) {
        case HexCheckReason::None:
            return "";
        case HexCheckReason::CannotOpen:
            return "the file cannot be opened";
        case HexCheckReason::ReadError:
            return "read error";
        case HexCheckReason::NoRecord:
            return "the file holds no record";
        case HexCheckReason::MissingEnd:
            return "no end-of-file record";
        case HexCheckReason::BadDigit:
            return "invalid hexadecimal digit";
        case HexCheckReason::TooShort:
            return "line shorter than its byte count";
        case HexCheckReason::TrailingText:
            return "characters after the checksum";
        case HexCheckReason::BadChecksum:
            return "wrong checksum";
        case HexCheckReason::UnknownType:
            return "unknown record type";
        case HexCheckReason::OddByteCount:
            return "odd byte count";
        case HexCheckReason::OddAddress:
            return "odd address";
        case HexCheckReason::ExtendedAddressOutOfRange:
            return "extended address out of range";
        case HexCheckReason::EndWithData:
            return "end-of-file record with data";
        case HexCheckReason::BadLength:
            return "wrong length for this record type";
        case HexCheckReason::ControlCharacter:
            return "control character in the line";
        case HexCheckReason::ConflictingValue:
            return "a word given another value than an earlier record gave it";
        case HexCheckReason::NotRegularFile:
            return "not a regular file";
        case HexCheckReason::TooLarge:
            return "file too large (16 MiB at most)";
        case HexCheckReason::OutsideMemory:
            return "a word the PIC does not have";
        case HexCheckReason::DataEeprom:
            return "data EEPROM, which is not programmed here";
    }
    return "refused";
}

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
    if (result.line == 0) {
        return reason;
    }
    return "line " + std::to_string(result.line) + ": " + reason;
}

}  // namespace tavlo
