#pragma once
// How tavlo-cli speaks: every error on stderr as "tavlo-cli: TEXT" (kept for the
// JSON error of the run), and values shown in messages: addresses as PIC tools
// print them, long values cut so that an error stays readable.

#include <cstdint>
#include <string>

namespace tavlo::cli {

inline constexpr const char* kProgram = "tavlo-cli";

// Prints "tavlo-cli: TEXT" on stderr, and keeps TEXT for the JSON error.
void Error(const std::string& text);
// Every text Error printed in this run, one per line.
std::string ErrorsSoFar();

// "0x1A2B": a word address or a checksum as PIC tools print them.
std::string Hex4(uint32_t value);
// A value as a message shows it: long ones cut, so that an error stays readable.
std::string Shown(const std::string& value);
// `text` with every long `value` in it cut as Shown cuts it: for messages made
// elsewhere (the parser's, the simulated PIC's) that quote what was typed.
std::string ShownIn(std::string text, const std::string& value);

}  // namespace tavlo::cli
