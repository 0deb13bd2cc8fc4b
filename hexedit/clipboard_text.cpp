/*
 * Puts clipboard text into the field's letter case and reads it for paste checks, closing the
 * clipboard after use.
 */
#include "hexedit/clipboard_text.h"

namespace tavlo {

std::string RewriteClipboardText(std::string_view text) {
    std::string out(text);
    // One byte replaces one byte, so the length holds: "0Xff" becomes "0xFF", and a second pass
    // changes nothing.
    for (char& c : out) {
        if (c == 'X') {
            c = 'x';
        } else if (c >= 'a' && c <= 'z' && c != 'x') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

ClipboardPeek PeekClipboard(ClipboardAccess& clipboard) {
    ClipboardPeek peek;
    peek.offersText = clipboard.Available();
    // On failure text stays unset and Close is not called.
    peek.opened = clipboard.Open();
    if (peek.opened) {
        peek.text = clipboard.ReadText();
        clipboard.Close();
    }
    return peek;
}

void NormalizeClipboardText(ClipboardAccess& clipboard) {
    if (clipboard.Available()) {
        if (std::optional<std::string> text = clipboard.ReadText()) {
            clipboard.ReplaceText(RewriteClipboardText(*text));
        }
    }
    clipboard.Close();
}

}  // namespace tavlo
