// Random texts, selections, keys and pastes through the address field's rules,
// kept in a small model of the line edit. Beyond no crash and no sanitizer
// report:
// - the scanners agree with strtoul wherever the C library is defined;
// - the conversion never changes the number, and a shown value reads back;
// - a replaced character is only 'x' (for X) or 'A' to 'F' (for a to f);
// - a field that holds a well-formed number (an optional 0x or 0X, then hex
//   digits) keeps one through every key and paste that the rules let through;
// - separators are never grayed, and the clipboard rewrite leaves no lower-case
//   letter but x and no X.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hexedit/clipboard_text.h"
#include "hexedit/context_menu.h"
#include "hexedit/hex_text.h"
#include "hexedit/key_filter.h"
#include "hexedit/number_scan.h"
#include "hexedit/paste_check.h"

namespace {

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                        \
        }                                                                        \
    } while (false)

// Mostly the characters the rules look at, now and then any UTF-16 unit.
constexpr char16_t kAlphabet[] = u"0xX019aAfFgG -+\t\u00e9\u20ac";

char16_t Unit(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        return in.ConsumeIntegral<char16_t>();
    }
    return kAlphabet[in.ConsumeIntegralInRange<size_t>(0, std::size(kAlphabet) - 2)];
}

std::u16string FieldText(FuzzedDataProvider& in) {
    std::u16string text(in.ConsumeIntegralInRange(0, 12), u'0');
    for (char16_t& c : text) {
        c = Unit(in);
    }
    return text;
}

// A clipboard text in UTF-8: ASCII from the alphabet, or raw bytes.
std::string PasteText(FuzzedDataProvider& in) {
    std::string text;
    const int length = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < length; ++i) {
        const char16_t c = Unit(in);
        text += c < 0x80 ? static_cast<char>(c) : static_cast<char>(in.ConsumeIntegral<uint8_t>());
    }
    return text;
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool WellFormed(std::u16string_view text) {
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        text.remove_prefix(2);
    }
    for (char16_t c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

void CheckScanners(std::u16string_view text) {
    // strtoul is defined for digit runs that fit its 64 bits; its low 32 bits
    // are then the scan's answer, negation included.
    if (text.size() >= 16) {
        return;
    }
    std::string narrow;
    for (char16_t c : text) {
        if (c == 0 || c >= 0x80) {
            return;
        }
        narrow += static_cast<char>(c);
    }
    CHECK(tavlo::ScanHex(text) == static_cast<uint32_t>(std::strtoul(narrow.c_str(), nullptr, 16)));
    CHECK(tavlo::ScanUnsigned(text) ==
          static_cast<uint32_t>(std::strtoul(narrow.c_str(), nullptr, 10)));
    CHECK(static_cast<uint32_t>(tavlo::ScanSigned(text)) == tavlo::ScanUnsigned(text));
}

void CheckNumbers(std::u16string_view text, int32_t value) {
    CheckScanners(text);
    const bool hexMode = tavlo::IsHexMode(text);
    const std::string converted = tavlo::ConvertFieldText(text, hexMode);
    const std::u16string back(converted.begin(), converted.end());
    CHECK(tavlo::FieldValue(back, tavlo::IsHexMode(back)) == tavlo::FieldValue(text, hexMode));

    const std::string shown = tavlo::FormatFieldValue(value);
    const std::u16string shownText(shown.begin(), shown.end());
    CHECK(tavlo::IsHexMode(shownText));
    CHECK(tavlo::FieldValue(shownText, true) == static_cast<uint32_t>(value));
}

// The line edit's side: what it does with what the filter lets through.
struct LineEdit {
    std::u16string text;
    int start = 0;
    int end = 0;

    tavlo::FieldState State() const { return {text, start, end}; }
    void ReplaceSelection(std::u16string_view with) {
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), with);
        start = end = start + static_cast<int>(with.size());
    }
    void EraseBefore() {
        if (start == end && start > 0) {
            --start;
        }
        ReplaceSelection({});
    }
    void EraseAfter() {
        if (start == end && end < static_cast<int>(text.size())) {
            ++end;
        }
        ReplaceSelection({});
    }
};

void TypeCharacter(LineEdit& edit, char32_t code) {
    const tavlo::CharacterVerdict verdict = tavlo::FilterCharacter(code, edit.State());
    switch (verdict.action) {
        case tavlo::FilterAction::Pass:
        case tavlo::FilterAction::Eat:
            CHECK(verdict.character == code);
            break;
        case tavlo::FilterAction::Replace:
            CHECK((code == U'X' && verdict.character == U'x') ||
                  (code >= U'a' && code <= U'f' && verdict.character == code - 32));
            break;
    }
    if (verdict.action == tavlo::FilterAction::Eat) {
        return;
    }
    if (code == tavlo::kBackspaceCode) {
        edit.EraseBefore();
    } else if (code >= 32) {
        const char32_t c = verdict.character;
        CHECK(IsHexDigit(static_cast<char16_t>(c)) || c == U'x');
        CHECK(c < 0x80);
        const char16_t unit = static_cast<char16_t>(c);
        edit.ReplaceSelection(std::u16string_view(&unit, 1));
    }
}

void Paste(LineEdit& edit, const std::string& paste) {
    const bool accepted = tavlo::CheckPasteText(edit.State(), paste);
    CHECK(tavlo::PasteAllowed(edit.State(), {true, true, paste}) == accepted);
    CHECK(tavlo::PasteAllowed(edit.State(), {true, false, std::nullopt}));
    CHECK(!tavlo::PasteAllowed(edit.State(), {false, true, paste}));
    if (!accepted) {
        return;
    }
    std::u16string wide;
    for (char c : paste) {
        CHECK(static_cast<unsigned char>(c) < 0x80);  // only hex digits and x get through
        wide += static_cast<char16_t>(c);
    }
    edit.ReplaceSelection(wide);
}

void CheckMenu(FuzzedDataProvider& in, const LineEdit& edit, const std::string& paste) {
    tavlo::ContextMenuInputs inputs;
    inputs.field = edit.State();
    inputs.readOnly = in.ConsumeBool();
    inputs.canUndo = in.ConsumeBool();
    inputs.clipboard.offersText = in.ConsumeBool();
    inputs.clipboard.opened = in.ConsumeBool();
    if (inputs.clipboard.opened && in.ConsumeBool()) {
        inputs.clipboard.text = paste;
    }
    const auto grayed = tavlo::GrayedContextMenuEntries(inputs);
    for (int i = 0; i < tavlo::kContextMenuSize; ++i) {
        CHECK(tavlo::kContextMenuEntries[i].id != 0 || !grayed[i]);
    }
}

void CheckRewrite(const std::string& text) {
    const std::string rewritten = tavlo::RewriteClipboardText(text);
    CHECK(rewritten.size() == text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = rewritten[i];
        CHECK(c != 'X' && (c < 'a' || c > 'z' || c == 'x'));
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            CHECK(c == text[i]);
        }
    }
    CHECK(tavlo::RewriteClipboardText(rewritten) == rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    LineEdit edit;
    edit.text = FieldText(in);
    CheckNumbers(edit.text, in.ConsumeIntegral<int32_t>());
    const bool keepsForm = WellFormed(edit.text);

    while (in.remaining_bytes() > 0) {
        const int length = static_cast<int>(edit.text.size());
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0: {
                edit.start = in.ConsumeIntegralInRange(0, length);
                edit.end = in.ConsumeIntegralInRange(edit.start, length);
                break;
            }
            case 1: {
                const char32_t code = in.ConsumeBool() ? static_cast<char32_t>(Unit(in))
                                                       : in.ConsumeIntegralInRange(0u, 0x10FFFFu);
                TypeCharacter(edit, code);
                break;
            }
            case 2:
                TypeCharacter(edit, tavlo::kBackspaceCode);
                break;
            case 3:
                if (tavlo::FilterKeyDown(tavlo::WatchedKey::Delete, edit.State(), false) ==
                    tavlo::FilterAction::Pass) {
                    edit.EraseAfter();
                }
                break;
            case 4:
                if (tavlo::FilterKeyDown(tavlo::WatchedKey::CtrlX, edit.State(), false) ==
                    tavlo::FilterAction::Pass) {
                    edit.ReplaceSelection({});
                }
                break;
            case 5:
                Paste(edit, PasteText(in));
                break;
            case 6:
                CheckMenu(in, edit, PasteText(in));
                break;
            case 7:
                CheckRewrite(PasteText(in));
                break;
        }
        CHECK(0 <= edit.start && edit.start <= edit.end &&
              edit.end <= static_cast<int>(edit.text.size()));
        if (keepsForm) {
            CHECK(WellFormed(edit.text));
        }
    }
    CheckNumbers(edit.text, 0);
    return 0;
}
