#pragma once
// The whole HEX file checked once before anything is sent to the boot loader, so
// that a damaged or unsuitable file is refused up front instead of being half
// programmed. It refuses everything the reader would misread or pass over: bad
// digits, short lines, wrong checksums, unknown record types, half words, and
// addresses beyond the boot loader's 16-bit word addresses. It reads the file in
// the same pieces as the reader and passes over the same lines.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavlo {

enum class HexCheckReason {
    None,
    CannotOpen,
    ReadError,
    NoRecord,    // no line begins with ':' (not a HEX file at all)
    MissingEnd,  // no end-of-file record: the file may have been cut short
    BadDigit,
    TooShort,
    TrailingText,
    BadChecksum,
    UnknownType,
    OddByteCount,  // a data record that ends with half a word
    OddAddress,    // a data record that begins with half a word
    ExtendedAddressOutOfRange,
    EndWithData,
    BadLength,  // an address record with the wrong number of bytes
};

struct HexCheckResult {
    HexCheckReason reason = HexCheckReason::None;
    uint64_t line = 0;  // 1-based; 0 when the reason concerns the whole file

    bool Ok() const { return reason == HexCheckReason::None; }
};

// The verdict on one line as the reader would see it; None for a good record and
// for a line without ':'.
HexCheckReason CheckHexLine(const char* text, std::size_t length);

HexCheckResult CheckHexFile(const std::string& path);
// Checks `file` from where it stands to its end; the caller keeps it open.
HexCheckResult CheckHexStream(std::FILE* file);

// The reason in French, lower case and without a final stop.
const char* HexCheckReasonText(HexCheckReason reason);
// The text of the box that refuses the file, e.g.
// "Fichier HEX refusé.\r\n\r\nLigne 12 : somme de contrôle incorrecte."
std::string HexCheckMessage(const HexCheckResult& result);

}  // namespace tavlo
