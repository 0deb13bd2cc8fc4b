#pragma once
// The address field's use of the clipboard: a look at its text before a paste,
// and the rewrite of its text before a menu edit command.

#include <string>
#include <string_view>

#include "hexedit/clipboard_access.h"
#include "hexedit/paste_check.h"

namespace tavlo {

// The clipboard's text upper-cased for the field: 'a' to 'z' become upper case
// except x, and X becomes x, so a pasted prefix keeps its lower-case x. Every
// other byte, UTF-8 sequences included, is left as it is.
std::string RewriteClipboardText(std::string_view text);

// Opens the clipboard (closed) and reads what a paste would bring, then closes
// it again. The caller tells the operator when it would not open.
ClipboardPeek PeekClipboard(ClipboardAccess& clipboard);

// The clipboard is open on entry: rewrites its text entry with
// RewriteClipboardText, leaving the other formats alone, and closes the
// clipboard on every way out. No text entry: nothing is rewritten.
void NormalizeClipboardText(ClipboardAccess& clipboard);

}  // namespace tavlo
