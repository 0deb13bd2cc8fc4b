/*
 * Converts between the field's text and numbers through the number_scan functions, with the mode
 * passed in by the caller, so "10" gives 16 or 10.
 */
#include "hexedit/hex_text.h"

#include <cstdio>

#include "hexedit/number_scan.h"

namespace tavlo {

namespace {

std::u16string_view WithoutHexPrefix(std::u16string_view text) {
    // With the prefix gone a sign may come next: "0x-1" scans as "-1" and gives 4294967295, where
    // scanning the whole text would give 0.
    return HasHexPrefix(text) ? text.substr(2) : text;
}

}  // namespace

bool HasHexPrefix(std::u16string_view text) {
    return text.starts_with(u"0x");
}

bool IsHexMode(std::u16string_view text) {
    if (HasHexPrefix(text)) {
        return true;
    }
    for (char16_t c : text) {
        if (c >= u'A' && c <= u'F') {
            return true;
        }
    }
    return false;
}

uint32_t FieldValue(std::u16string_view text, bool hexMode) {
    return hexMode ? ScanHex(WithoutHexPrefix(text)) : ScanUnsigned(text);
}

std::string FormatFieldValue(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04x", static_cast<unsigned>(value));
    return buffer;
}

std::string ConvertFieldText(std::u16string_view text, bool hexMode) {
    char buffer[16];
    if (hexMode) {
        std::snprintf(buffer, sizeof buffer, "%u",
                      static_cast<unsigned>(ScanHex(WithoutHexPrefix(text))));
    } else {
        // The cast prints a negative number's bit pattern, so "-1" becomes "0xFFFFFFFF", which
        // still fits the buffer.
        std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(ScanSigned(text)));
    }
    return buffer;
}

}  // namespace tavlo
