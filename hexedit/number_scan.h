#pragma once
// Reading a number out of the address field's text the way the C library's
// formatted scan reads "%x", "%u" and "%d", but defined for every input: the
// library leaves overflow undefined, while the field must give the same answer
// for any text the operator manages to put in it.
//
// Shared rules: leading blanks (space, \t, \n, \v, \f, \r) are skipped; one
// optional sign follows, and a minus negates the value modulo 2^32; digits are
// read as far as they go and the first other character ends the number; a
// number longer than 32 bits keeps its low 32 bits; no digit at all gives 0.

#include <cstdint>
#include <string_view>

namespace tavlo {

// "%x": after the sign an optional 0x or 0X of its own, then hex digits in
// either case.
uint32_t ScanHex(std::u16string_view text);

// "%u": decimal digits.
uint32_t ScanUnsigned(std::u16string_view text);

// "%d": decimal digits; the same 32 bits as ScanUnsigned, taken as signed.
int32_t ScanSigned(std::u16string_view text);

}  // namespace tavlo
