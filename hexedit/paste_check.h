#pragma once
// Whether a text may be pasted into the address field: the same guard of the
// "0x" prefix as the keyboard filter, and nothing but hex digits after an
// optional prefix of the pasted text's own.

#include <optional>
#include <string>
#include <string_view>

#include "hexedit/field_state.h"

namespace tavlo {

// What the clipboard showed when a paste was weighed.
struct ClipboardPeek {
    bool offersText = false;  // a text entry is on the clipboard (asked without opening it)
    bool opened = false;      // the clipboard could be opened to read that entry
    // The text (UTF-8), when the clipboard opened and yielded one.
    std::optional<std::string> text;
};

// The paste check of a text p (UTF-8) against the field: refused when the
// selection does not reach past the field's prefix, when p brings its own
// prefix (0x/0X, or a lone x/X) where it does not fit, or when anything else in
// p is not a hex digit. The empty text is accepted.
bool CheckPasteText(const FieldState& field, std::string_view paste);

// The Ctrl+V rule: the clipboard must offer text, and its text, when it could
// be read, must pass the check. A clipboard that would not open leaves the
// decision to whether it offers text.
bool PasteAllowed(const FieldState& field, const ClipboardPeek& clipboard);

}  // namespace tavlo
