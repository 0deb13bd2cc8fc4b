#include "hexedit/key_filter.h"

namespace tavlo {

FilterAction FilterKeyDown(WatchedKey key, const FieldState& field, bool pasteAllowed) {
    switch (key) {
        case WatchedKey::CtrlX:
            // Cutting just the 0 of the prefix would leave a bare x in front.
            return field.HasPrefixMark() && field.start == 0 && field.end == 1 ? FilterAction::Eat
                                                                               : FilterAction::Pass;
        case WatchedKey::CtrlV:
            return pasteAllowed ? FilterAction::Pass : FilterAction::Eat;
        case WatchedKey::Delete:
            return field.HasPrefixMark() && field.start == 0 && field.end <= 1 ? FilterAction::Eat
                                                                               : FilterAction::Pass;
    }
    return FilterAction::Pass;
}

CharacterVerdict FilterCharacter(char32_t code, const FieldState& field) {
    const CharacterVerdict pass{FilterAction::Pass, code};
    const CharacterVerdict eat{FilterAction::Eat, code};

    if (code < 32) {
        if (code == kBackspaceCode && field.T0() == u'0' && field.HasPrefixMark() &&
            field.end == 1) {
            return eat;  // would erase the prefix's 0
        }
        return pass;  // other control characters are the line edit's business
    }

    bool mayBeX = true;
    if (field.HasPrefixMark()) {
        if (field.start > 1) {
            mayBeX = false;  // typing after the prefix
        } else if (field.end <= 1) {
            return eat;  // in front of the prefix or between its two characters
        }
    }
    if (mayBeX && field.start == 1 && (code == U'x' || code == U'X') && field.T0() == u'0') {
        // The prefix's x is always stored in lower case.
        return code == U'x' ? pass : CharacterVerdict{FilterAction::Replace, U'x'};
    }
    if ((code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'F')) {
        return pass;
    }
    if (code >= U'a' && code <= U'f') {
        return {FilterAction::Replace, code - 32};
    }
    return eat;
}

}  // namespace tavlo
