#pragma once
// Readable test names for tables whose cases are field texts: a failure names
// its case ("Text0x1F", "TextMinus1") rather than a dump of the case's bytes.

#include <cstdio>
#include <string>
#include <string_view>

namespace tavlo::test {

// The text as a test name: letters and digits as they are, a few signs by name,
// any other character by its code; "Empty" for no text.
inline std::string TextName(std::u16string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (char16_t c : text) {
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            name += static_cast<char>(c);
        } else if (c == u'-') {
            name += "Minus";
        } else if (c == u'+') {
            name += "Plus";
        } else if (c == u' ') {
            name += "_";
        } else {
            char code[12];
            std::snprintf(code, sizeof code, "U%04X", static_cast<unsigned>(c));
            name += code;
        }
    }
    return name;
}

}  // namespace tavlo::test
