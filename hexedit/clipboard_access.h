#pragma once
// The address field's way to the clipboard, text only. The window side
// implements it over the system clipboard; tests use a double that can refuse
// to open.

#include <optional>
#include <string>

namespace tavlo {

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // False when the clipboard cannot be opened now; nothing else may then be
    // asked except Available.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // A text entry is on the clipboard; may be asked without opening it.
    virtual bool Available() = 0;
    // The text entry (UTF-8), or nothing when there is none. Only while open.
    virtual std::optional<std::string> ReadText() = 0;
    // Replaces the text entry only: every other format on the clipboard stays as
    // it was. Only while open.
    virtual void ReplaceText(const std::string& text) = 0;
    // The text of the selection that a middle click pastes (X11's primary
    // selection), or nothing where the system has no such selection or it holds
    // no text. Needs no opening.
    virtual std::optional<std::string> SelectionText() = 0;
};

}  // namespace tavlo
