#pragma once
// The address field's text as a number: whether it reads as hexadecimal, the
// number it holds, how a number is shown, and the hexadecimal/decimal
// conversion. The field keeps no number of its own; every one of these reads
// the text again.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlo {

// The text begins with "0x" (lower-case x only).
bool HasHexPrefix(std::u16string_view text);

// Hexadecimal when the text has the prefix or holds any of 'A' to 'F' (upper
// case only): 0x10, 1A and 0x0000 are hexadecimal; 10, 1a and "" are decimal.
bool IsHexMode(std::u16string_view text);

// The number in the field: in hexadecimal mode the prefix is dropped and the
// rest scanned as "%x", otherwise the text is scanned as "%u". 0 when there is
// no digit.
uint32_t FieldValue(std::u16string_view text, bool hexMode);

// "0x%04x": lower-case digits, at least four; a negative value shows its 32-bit
// two's-complement pattern.
std::string FormatFieldValue(int32_t value);

// The text that the conversion puts in the field: hexadecimal becomes unsigned
// decimal ("%u"), decimal (scanned as "%d") becomes "0x%X" with upper-case
// digits and no leading zeros.
std::string ConvertFieldText(std::u16string_view text, bool hexMode);

}  // namespace tavlo
