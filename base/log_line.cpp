/*
 * Prepares text for the event log: one function cuts UTF-8 to the log's character limit, one turns
 * single-byte board text into UTF-8, one prints a 64-bit number in decimal. They share no state
 * and each returns a new string.
 */
#include "base/log_line.h"

namespace tavlo {

std::string LogLine(std::string_view utf8) {
    size_t characters = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        // Tested before the next character is stepped over, so a text of exactly 99 characters
        // leaves the loop and comes back whole; only a 100th triggers the cut.
        if (characters == kMaxLogLine) {
            return std::string(utf8.substr(0, i));
        }
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        i += length;
        ++characters;
    }
    return std::string(utf8);
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    // 0x80..0x9F differ from Latin-1; five of them are unassigned and show as U+FFFD.
    static const char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        char32_t code = byte;
        if (byte >= 0x80 && byte < 0xA0) {
            code = kHigh[byte - 0x80];
        }
        // No code here exceeds 0xFFFD, so three bytes suffice. Byte 0xE9 takes the middle branch
        // and becomes C3 A9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string FormatMicros(int64_t micros) {
    return std::to_string(micros);
}

}  // namespace tavlo
