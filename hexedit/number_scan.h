#pragma once
// Reading a number out of a field's text the way the C library's formatted scan
// reads "%x", "%u" and "%d", but defined for every input: the library leaves
// overflow undefined, while a field must give the same answer for any text the
// operator manages to put in it. The address field and the dialog's number
// fields both read their text here.
//
// Shared rules: leading blanks (space, \t, \n, \v, \f, \r) are skipped; one
// optional sign follows, and a minus negates the value modulo 2^32; digits are
// read as far as they go and the first other character ends the number; a
// number longer than 32 bits keeps its low 32 bits; no digit at all gives 0.

#include <cstdint>
#include <string_view>

namespace tavlo {

// A number as the scan reads it, with what its 32 bits leave out, for the
// fields that must refuse a number rather than wrap it.
struct ScannedNumber {
    uint32_t value = 0;     // the low 32 bits, negated modulo 2^32 after a minus
    bool digits = false;    // at least one digit was read
    bool negative = false;  // a minus sign came before the digits
    bool tooLarge = false;  // the digits' value is past 4294967295
};

// `base` 16: after the sign an optional 0x or 0X of its own, then hex digits in
// either case; `base` 10: decimal digits.
ScannedNumber ScanNumber(std::u16string_view text, int base);

// "%x".
uint32_t ScanHex(std::u16string_view text);

// "%u".
uint32_t ScanUnsigned(std::u16string_view text);

// "%d": the same 32 bits as ScanUnsigned, taken as signed.
int32_t ScanSigned(std::u16string_view text);

}  // namespace tavlo
