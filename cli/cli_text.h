#pragma once
// The command line's decisions over plain values: numbers as typed, the words a
// backup keeps, and every text it prints (read lines, board lines, differences,
// the progress bar). The executable only gathers values and prints these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/pic_ops.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"
#include "transport/hid_platform.h"

namespace tavlo::cli {

inline constexpr size_t kDifferencesShown = 10;

// The exit codes a script acts on.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitNoBoard = 2;
inline constexpr int kExitTransferFailed = 3;
inline constexpr int kExitVerifyFailed = 4;
// A file the run reads or writes fails it: a HEX file refused, or an output
// (read -o, standard output, the simulated PIC's memory file) that cannot be written.
inline constexpr int kExitFileError = 5;
inline constexpr int kExitRefused = 6;
// A prompt answered with end of input: the run stops there, saying what it had sent.
inline constexpr int kExitNoAnswer = 7;

// Why `board` ("the board at PATH") could not be opened: the system's text for
// `code` (none for 0), and, when the platform says the system refuses this user
// the board, what to do about it on its next line.
std::string CannotOpenText(const hid::Platform& platform, const std::string& board, int code);

// A decimal number of digits only, or, with `allowHex`, also "0x" followed by
// hexadecimal digits. Nothing for anything else (signs, blanks, other bases, a
// value beyond 64 bits).
std::optional<uint64_t> ParseNumber(std::string_view text, bool allowHex);

// `text` parsed as above and inside [low, high]; otherwise the reason, e.g.
// "--steps: 200 is out of range 1 to 128" or "--from: 'x1' is not a number".
struct NumberCheck {
    uint64_t value = 0;
    std::string error;  // empty when the value is good
};
// The range is shown in hexadecimal for an option that takes addresses
// (`allowHex` and `hexRange`); a count typed in either base shows it in decimal.
NumberCheck CheckNumber(std::string_view option, std::string_view text, bool allowHex, uint64_t low,
                        uint64_t high, bool hexRange = true);

// The window's read lines, "%04X : %04X %04X %04X %04X", one per four words from
// `first` on; a last line of fewer words when the count is not a multiple of four.
std::string FormatReadLines(uint32_t first, const std::vector<uint16_t>& words);

// One board for `list`: path, serial (or -), product name (or -), input and
// output report lengths, tab-separated, with a final line break.
std::string FormatBoardLine(const std::string& path, const std::string& serial,
                            const std::string& product, unsigned inputLength,
                            unsigned outputLength);

// What verify says when the PIC differs: the count, then the first differences.
std::string FormatDifferences(const std::vector<ops::WordDifference>& differences);

// "[#########           ]  45%  3690/8200 words" for a bar `width` cells wide.
std::string ProgressBarText(uint64_t done, uint64_t total, const char* unit, unsigned width = 30);

// The progress line: the bar, the time elapsed and, once there is a pace, the
// time left ("[####   ]  45%  3690/8200 words  0:12, 0:14 left"), never wider
// than `columns` - 1 characters, the bar narrowed first.
std::string ProgressLineText(uint64_t done, uint64_t total, const char* unit,
                             uint64_t elapsedSeconds, unsigned columns);

}  // namespace tavlo::cli
