#pragma once
// Texts for the event log: the longest line it takes, and the formats the
// commands log with.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlo {

inline constexpr size_t kMaxLogLine = 99;

// A log line as the log keeps it: at most 99 characters (a longer one is cut).
// Counts characters, not bytes, so a cut never splits a UTF-8 sequence.
std::string LogLine(std::string_view utf8);

// Bytes from the board (single-byte text in Windows code page 1252) as UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

// "%I64d": a signed 64-bit decimal number.
std::string FormatMicros(int64_t micros);

}  // namespace tavlo
