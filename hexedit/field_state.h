#pragma once
// What the address field's editing rules look at: its text and selection as
// they are when an event arrives.

#include <string_view>

namespace tavlo {

struct FieldState {
    // The field's characters (one per UTF-16 unit, as the line edit counts them).
    std::u16string_view text;
    // The selection's bounds, start <= end; the caret at n is start = end = n.
    int start = 0;
    int end = 0;

    // The first and second characters, zero when the text is shorter.
    char16_t T0() const { return text.size() > 0 ? text[0] : u'\0'; }
    char16_t T1() const { return text.size() > 1 ? text[1] : u'\0'; }
    // The second character is an x in either case. The rules that guard the
    // prefix test only this, not the 0 in front of it.
    bool HasPrefixMark() const { return T1() == u'x' || T1() == u'X'; }
    bool HasSelection() const { return start != end; }
    int Length() const { return static_cast<int>(text.size()); }
};

}  // namespace tavlo
