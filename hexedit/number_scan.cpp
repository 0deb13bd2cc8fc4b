/*
 * Reads numbers out of text with one loop that serves both bases; the three named scans only pick
 * the base and the signedness of the 32 bits, and drop the flags that ScanNumber reports beside
 * the value.
 */
#include "hexedit/number_scan.h"

namespace tavlo {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int DigitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    // A hex letter in base 10 becomes -1 here and so ends the number: "1A" reads as 1.
    return value < base ? value : -1;
}

}  // namespace

ScannedNumber ScanNumber(std::u16string_view text, int base) {
    ScannedNumber number;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    if (base == 16 && i + 1 < text.size() && text[i] == u'0' &&
        (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        // The 0 is a digit in its own right, so "0x" alone still reads as 0.
        number.digits = true;
        i += 2;
    }
    // Unsigned arithmetic wraps modulo 2^32, which is exactly "keep the low 32 bits".
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            break;
        }
        const uint64_t wide =
            uint64_t{value} * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        // The 64-bit product shows an overflow before the cut to 32 bits. The flag must stick,
        // because "4294967296" leaves value at 0 and further digits would look small again.
        number.tooLarge = number.tooLarge || wide > UINT32_MAX;
        value = static_cast<uint32_t>(wide);
        number.digits = true;
    }
    // Negating after the loop keeps tooLarge about the digits alone: "-4294967295" gives 1 without
    // setting it.
    number.value = number.negative ? 0u - value : value;
    return number;
}

uint32_t ScanHex(std::u16string_view text) {
    return ScanNumber(text, 16).value;
}

uint32_t ScanUnsigned(std::u16string_view text) {
    return ScanNumber(text, 10).value;
}

int32_t ScanSigned(std::u16string_view text) {
    return static_cast<int32_t>(ScanNumber(text, 10).value);
}

}  // namespace tavlo
