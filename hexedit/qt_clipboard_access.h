#pragma once
// The address field's clipboard access over the application's QClipboard.

#include "hexedit/clipboard_access.h"

namespace tavlo {

class QtClipboardAccess : public ClipboardAccess {
public:
    // QClipboard needs no opening: it always opens.
    bool Open() override { return true; }
    void Close() override {}
    bool Available() override;
    std::optional<std::string> ReadText() override;
    // Sets a new QMimeData holding every format of the current one, with only
    // the plain text replaced.
    void ReplaceText(const std::string& text) override;
    std::optional<std::string> SelectionText() override;
};

}  // namespace tavlo
