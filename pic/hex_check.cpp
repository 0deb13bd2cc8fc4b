#include "pic/hex_check.h"

#include "pic/hex_line_input.h"
#include "pic/hex_record.h"

namespace tavlo {
namespace {

HexCheckReason CheckRecord(const HexRecord& record) {
    switch (record.error) {
        case HexLineError::None:
            break;
        case HexLineError::NotARecord:
            return HexCheckReason::None;
        case HexLineError::BadDigit:
            return HexCheckReason::BadDigit;
        case HexLineError::TooShort:
            return HexCheckReason::TooShort;
        case HexLineError::TrailingText:
            return HexCheckReason::TrailingText;
    }
    if (!record.checksumOk) {
        return HexCheckReason::BadChecksum;
    }
    switch (record.recordType) {
        case kHexData:
            // The boot loader takes whole words; a byte count of 1 would even end
            // the data early and still report success.
            if (record.byteCount % 2 != 0) {
                return HexCheckReason::OddByteCount;
            }
            if (record.addressLow % 2 != 0) {
                return HexCheckReason::OddAddress;
            }
            return HexCheckReason::None;
        case kHexEndOfFile:
            return record.byteCount == 0 ? HexCheckReason::None : HexCheckReason::EndWithData;
        case kHexExtendedSegment:
        case kHexExtendedLinear:
            if (record.byteCount != 2) {
                return HexCheckReason::BadLength;
            }
            return (record.data[0] | record.data[1]) == 0
                       ? HexCheckReason::None
                       : HexCheckReason::ExtendedAddressOutOfRange;
        case kHexStartSegment:
        case kHexStartLinear:
            return record.byteCount == 4 ? HexCheckReason::None : HexCheckReason::BadLength;
        default:
            return HexCheckReason::UnknownType;
    }
}

}  // namespace

HexCheckReason CheckHexLine(const char* text, std::size_t length) {
    HexRecord record;
    ParseHexLine(text, length, record);
    return CheckRecord(record);
}

HexCheckResult CheckHexFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return {HexCheckReason::CannotOpen, 0};
    }
    const HexCheckResult result = CheckHexStream(file);
    std::fclose(file);
    return result;
}

HexCheckResult CheckHexStream(std::FILE* file) {
    if (file == nullptr) {
        return {HexCheckReason::CannotOpen, 0};
    }
    HexLineInput input;
    HexRecord record;
    char line[kHexLineCapacity];
    std::size_t length = 0;
    bool complete = true;
    uint64_t lineNumber = 0;
    bool anyRecord = false;
    bool endSeen = false;
    // Every piece of a line counts, as the reader takes each piece as a line of
    // its own; the number given is the line of the file it stands on.
    bool startsLine = true;
    while (input.ReadLine(file, line, sizeof line, length, complete)) {
        if (startsLine) {
            ++lineNumber;
        }
        startsLine = complete;
        if (line[0] != ':') {
            continue;
        }
        anyRecord = true;
        ParseHexLine(line, length, record);
        const HexCheckReason reason = CheckRecord(record);
        if (reason != HexCheckReason::None) {
            return {reason, lineNumber};
        }
        endSeen = endSeen || record.recordType == kHexEndOfFile;
    }
    if (input.Failed()) {
        return {HexCheckReason::ReadError, 0};
    }
    if (!anyRecord) {
        return {HexCheckReason::NoRecord, 0};
    }
    if (!endSeen) {
        return {HexCheckReason::MissingEnd, 0};
    }
    return {};
}

const char* HexCheckReasonText(HexCheckReason reason) {
    switch (reason) {
        case HexCheckReason::None:
            return "";
        case HexCheckReason::CannotOpen:
            return "le fichier ne peut pas être ouvert";
        case HexCheckReason::ReadError:
            return "erreur de lecture du fichier";
        case HexCheckReason::NoRecord:
            return "le fichier ne contient aucun enregistrement";
        case HexCheckReason::MissingEnd:
            return "enregistrement de fin de fichier absent";
        case HexCheckReason::BadDigit:
            return "chiffre hexadécimal invalide";
        case HexCheckReason::TooShort:
            return "ligne plus courte que son nombre d'octets";
        case HexCheckReason::TrailingText:
            return "caractères en trop après la somme de contrôle";
        case HexCheckReason::BadChecksum:
            return "somme de contrôle incorrecte";
        case HexCheckReason::UnknownType:
            return "type d'enregistrement inconnu";
        case HexCheckReason::OddByteCount:
            return "nombre d'octets impair";
        case HexCheckReason::OddAddress:
            return "adresse impaire";
        case HexCheckReason::ExtendedAddressOutOfRange:
            return "adresse étendue hors de portée";
        case HexCheckReason::EndWithData:
            return "enregistrement de fin de fichier avec des données";
        case HexCheckReason::BadLength:
            return "longueur incorrecte pour ce type d'enregistrement";
    }
    return "";
}

std::string HexCheckMessage(const HexCheckResult& result) {
    if (result.Ok()) {
        return {};
    }
    std::string text = "Fichier HEX refusé.\r\n\r\n";
    std::string reason = HexCheckReasonText(result.reason);
    if (result.line == 0) {
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');  // every such text begins in ASCII
        text += reason;
    } else {
        text += "Ligne " + std::to_string(result.line) + " : " + reason;
    }
    return text + ".";
}

}  // namespace tavlo
