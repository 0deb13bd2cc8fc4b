#pragma once
// A clipboard double that holds one text entry, can refuse to open, and notes
// any read or write made while it is not open.

#include <optional>
#include <string>
#include <vector>

#include "hexedit/clipboard_access.h"

namespace tavlo::test {

class FakeClipboard : public ClipboardAccess {
public:
    bool refuseOpen = false;
    std::optional<std::string> text;
    // The middle click's selection; nothing, as where the system has none.
    std::optional<std::string> selection;

    bool isOpen = false;
    int opens = 0;
    int closes = 0;
    // Calls made while closed, by name.
    std::vector<std::string> misuse;

    bool Open() override {
        if (refuseOpen) {
            return false;
        }
        if (isOpen) {
            misuse.push_back("Open");
        }
        isOpen = true;
        ++opens;
        return true;
    }
    void Close() override {
        isOpen = false;
        ++closes;
    }
    bool Available() override { return text.has_value(); }
    std::optional<std::string> ReadText() override {
        Require("ReadText");
        return text;
    }
    void ReplaceText(const std::string& newText) override {
        Require("ReplaceText");
        text = newText;
    }

    std::optional<std::string> SelectionText() override { return selection; }

private:
    void Require(const char* call) {
        if (!isOpen) {
            misuse.push_back(call);
        }
    }
};

}  // namespace tavlo::test
