#include "hexedit/paste_check.h"

namespace tavlo {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsX(char c) {
    return c == 'x' || c == 'X';
}

}  // namespace

bool CheckPasteText(const FieldState& field, std::string_view paste) {
    if (field.HasPrefixMark() && field.end <= 1) {
        return false;
    }
    if (paste.size() >= 2 && paste[0] == '0' && IsX(paste[1])) {
        // The pasted prefix may only replace the field's prefix or go in front.
        const bool fits =
            field.HasPrefixMark() ? field.start == 0 && field.end >= 2 : field.start == 0;
        if (!fits) {
            return false;
        }
        paste.remove_prefix(2);
    } else if (!paste.empty() && IsX(paste[0])) {
        // A lone x completes a prefix only right after a leading 0.
        if (field.T0() != u'0' || field.start != 1) {
            return false;
        }
        paste.remove_prefix(1);
    }
    for (char c : paste) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

bool PasteAllowed(const FieldState& field, const ClipboardPeek& clipboard) {
    if (!clipboard.offersText) {
        return false;
    }
    return !clipboard.text || CheckPasteText(field, *clipboard.text);
}

}  // namespace tavlo
