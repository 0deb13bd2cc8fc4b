/*
 * Prints errors on stderr and remembers their texts for the JSON error, and shortens long values
 * for display without splitting a UTF-8 character.
 */
#include "cli/messages.h"
#include "base/file_io.h"

#include <cstdio>
#include <vector>

namespace tavlo::cli {
namespace {

std::vector<std::string>& ErrorTexts() {
    static std::vector<std::string> texts;
    return texts;
}

}  // namespace

void Error(const std::string& text) {
    PrintTo(stderr, "%s: %s\n", kProgram, text.c_str());
    ErrorTexts().push_back(text);
}

std::string ErrorsSoFar() {
    std::string text;
    for (const std::string& line : ErrorTexts()) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::string Hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string Shown(const std::string& value) {
    constexpr size_t kLongest = 120;
    if (value.size() <= kLongest) {
        return value;
    }
    // The dots count toward the limit: a 200-byte ASCII value keeps 117 bytes and comes out 120
    // long.
    size_t cut = kLongest - 3;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    return value.substr(0, cut) + "...";
}

std::string ShownIn(std::string text, const std::string& value) {
    const std::string shown = Shown(value);
    // Equal sizes mean Shown cut nothing. An empty value ends here too, so the loop below never
    // searches for an empty string, which would match everywhere.
    if (shown.size() == value.size()) {
        return text;
    }
    for (size_t at = text.find(value); at != std::string::npos;
         at = text.find(value, at + shown.size())) {
        text.replace(at, value.size(), shown);
    }
    return text;
}

}  // namespace tavlo::cli
