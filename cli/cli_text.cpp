/*
 * Turns plain values into the text a command prints and typed text into checked numbers; nothing
 * here prints or keeps state between calls. CheckNumber relies on ParseNumber and, when that gives
 * nothing, asks TooLargeNumber whether size was the only reason. ProgressLineText measures
 * ProgressBarText with an empty bar, then calls it again with the width that fits. The remaining
 * functions stand alone, and those that build whole rows end each with a line break.
 */
#include "cli/cli_text.h"

#include <cstdio>

#include "pic/pic_reports.h"

namespace tavlo::cli {

std::string CannotOpenText(const hid::Platform& platform, const std::string& board, int code) {
    std::string text = "cannot open " + board;
    if (code != 0) {
        std::string reason = platform.ErrorText(code);
        // System texts may end in a line break, which would leave a blank line before the advice
        // added below.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
            reason.pop_back();
        }
        text += ": ";
        text += reason;
    }
    // Asked for code 0 too, so the advice can appear without a reason before it.
    if (platform.ClassifyOpenError(code) == hid::OpenRefusal::NoRights) {
        text += '\n';
        text += platform.NoRightsAdvice(hid::Language::English);
    }
    return text;
}

std::optional<uint64_t> ParseNumber(std::string_view text, bool allowHex) {
    unsigned base = 10;
    // The size must exceed 2, so a bare "0x" stays decimal and is refused at its 'x'.
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // Tested before multiplying, since unsigned arithmetic would wrap silently. In decimal,
        // after 1844674407370955161 a digit 5 passes and gives UINT64_MAX; a digit 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return value;
}

namespace {

// A typed value as a message shows it: a long one cut, so the error stays readable.
std::string ShownValue(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) {
        return std::string(text);
    }
    // Leaves room for the three dots: 37 bytes at most, so the result never exceeds kLongest.
    // Stepping back over continuation bytes (10xxxxxx) puts the cut just before a character's
    // first byte.
    std::size_t cut = kLongest - 3;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    return std::string(text.substr(0, cut)) + "...";
}

// A number well written whose value needs more than 64 bits.
bool TooLargeNumber(std::string_view text, bool allowHex) {
    // The same prefix rule as ParseNumber; if the two differed, a malformed number could be
    // reported as out of range.
    const bool hex =
        allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) {
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) {
            return false;
        }
    }
    return true;  // ParseNumber refused it for its size alone
}

}  // namespace

// Gives either a value or an error. On error the value stays 0, which may itself lie in the range,
// so callers must look at the error and not at the value.
NumberCheck CheckNumber(std::string_view option, std::string_view text, bool allowHex, uint64_t low,
                        uint64_t high, bool hexRange) {
    NumberCheck check;
    const std::optional<uint64_t> value = ParseNumber(text, allowHex);
    // Beyond 64 bits is beyond every range: said as any other number out of it.
    const bool tooLarge = !value && TooLargeNumber(text, allowHex);
    // Three outcomes: not a number, out of range, good. In the range test tooLarge comes first,
    // because the optional is empty then and must not be dereferenced.
    if (!value && !tooLarge) {
        check.error =
            std::string(option) + ": '" + ShownValue(text) + "' is not " +
            (allowHex ? "a number (decimal, or hexadecimal with 0x)" : "a decimal number");
    } else if (tooLarge || *value < low || *value > high) {
        // An option that takes addresses shows its range as addresses are written.
        const auto shown = [hex = allowHex && hexRange](uint64_t bound) {
            if (!hex) {
                return std::to_string(bound);
            }
            // Room for the longest bound: "0x", 16 digits and the terminator make 19.
            char text[24];
            std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(bound));
            return std::string(text);
        };
        check.error = std::string(option) + ": " + ShownValue(text) + " is out of range " +
                      shown(low) + " to " + shown(high);
    } else {
        check.value = *value;
    }
    return check;
}

std::string FormatReadLines(uint32_t first, const std::vector<uint16_t>& words) {
    std::string text;
    // A full row takes 27 characters: 6 for the address and colon, 5 for each of four words, 1 for
    // the line break. The extra 27 covers a partial last row.
    text.reserve(words.size() / 4 * 27 + 27);
    char line[40];
    for (size_t i = 0; i < words.size(); i += 4) {
        // Addresses wrap at 16 bits: from 0xFFFE, the second row is labelled 0002.
        int length =
            std::snprintf(line, sizeof line, "%04X :", static_cast<unsigned>((first + i) & 0xFFFF));
        text.append(line, static_cast<size_t>(length));
        for (size_t k = i; k < i + 4 && k < words.size(); ++k) {
            length = std::snprintf(line, sizeof line, " %04X", static_cast<unsigned>(words[k]));
            text.append(line, static_cast<size_t>(length));
        }
        text += '\n';
    }
    return text;
}

std::string FormatBoardLine(const std::string& path, const std::string& serial,
                            const std::string& product, unsigned inputLength,
                            unsigned outputLength) {
    // An empty serial or product becomes "-", so its column is never blank for a script splitting
    // on tabs.
    return path + '\t' + (serial.empty() ? "-" : serial) + '\t' +
           (product.empty() ? "-" : product) + '\t' + std::to_string(inputLength) + '\t' +
           std::to_string(outputLength) + '\n';
}

std::string FormatDifferences(const std::vector<ops::WordDifference>& differences) {
    const size_t count = differences.size();
    std::string text = "verify: " + std::to_string(count) +
                       (count == 1 ? " word differs" : " words differ") + " (address: file, PIC)\n";
    char line[64];
    for (size_t i = 0; i < count && i < kDifferencesShown; ++i) {
        const ops::WordDifference& d = differences[i];
        const int length = std::snprintf(
            line, sizeof line, "  0x%04X: 0x%04X, 0x%04X\n", static_cast<unsigned>(d.address),
            static_cast<unsigned>(d.expected), static_cast<unsigned>(d.actual));
        text.append(line, static_cast<size_t>(length));
    }
    // The heading gives the full count even when the list is cut: 13 differences show 10 rows,
    // then "... and 3 more".
    if (count > kDifferencesShown) {
        text += "  ... and " + std::to_string(count - kDifferencesShown) + " more\n";
    }
    return text;
}

std::string ProgressBarText(uint64_t done, uint64_t total, const char* unit, unsigned width) {
    // Keeps filled within width; otherwise the unsigned width - filled below would wrap to a huge
    // count.
    if (done > total) {
        done = total;
    }
    // Nothing to do counts as finished: a zero total gives a full bar and 100%, and avoids
    // dividing by zero. Otherwise both round down, so 100% appears only when done reaches total.
    const unsigned filled = total == 0 ? width : static_cast<unsigned>(done * width / total);
    const unsigned percent = total == 0 ? 100 : static_cast<unsigned>(done * 100 / total);
    std::string text = "[";
    text.append(filled, '#');
    text.append(width - filled, ' ');
    char tail[64];
    const int length = std::snprintf(tail, sizeof tail, "] %3u%%  %llu/%llu %s", percent,
                                     static_cast<unsigned long long>(done),
                                     static_cast<unsigned long long>(total), unit);
    text.append(tail, static_cast<size_t>(length));
    return text;
}

std::string ProgressLineText(uint64_t done, uint64_t total, const char* unit,
                             uint64_t elapsedSeconds, unsigned columns) {
    const auto clock = [](uint64_t seconds) {
        char text[32];
        // Minutes are not carried into hours: 3725 seconds reads 62:05.
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
        return std::string(text);
    };
    std::string times = "  " + clock(elapsedSeconds);
    // No estimate before the first unit, which would divide by zero, nor at the end. With 3690 of
    // 8200 done in 12 s, 12 * 4510 / 3690 gives 14 s left.
    if (done > 0 && done < total) {
        // What is left, at the pace so far.
        times += ", " + clock(elapsedSeconds * (total - done) / done) + " left";
    }
    // The widest bar that keeps the line inside the terminal: a line that
    // wraps would be redrawn below itself at every step.
    const size_t fixed = ProgressBarText(done, total, unit, 0).size() + times.size();
    // An unknown width of 0 columns leaves nothing usable, so the result is empty.
    const unsigned usable = columns > 0 ? columns - 1 : 0;
    unsigned width = 30;
    if (fixed + width > usable) {
        // With 41 fixed characters and 60 columns, 59 are usable and the bar gets 18 cells. A bar
        // that would have fewer than 5 is dropped to none.
        width = usable > fixed + 4 ? static_cast<unsigned>(usable - fixed) : 0;
    }
    std::string text = ProgressBarText(done, total, unit, width) + times;
    // Even without a bar the text may be too long; its end, the times, is cut first.
    if (text.size() > usable) {
        text.resize(usable);
    }
    return text;
}

}  // namespace tavlo::cli
