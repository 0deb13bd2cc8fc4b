#include "hexedit/context_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The window includes both: the menu's ids must not clash with the machine's codes.
#include "machine/machine_reports.h"

namespace {

using tavlo::ContextMenuInputs;
using tavlo::FieldState;

// The clipboard as the menu saw it, in plain values: a table of optional
// strings makes GCC 12 warn falsely of an uninitialised optional.
struct Clipboard {
    bool offersText;
    bool opened;
    const char* text;  // nullptr: none could be read
};

struct MenuCase {
    const char* name;
    FieldState field;
    bool readOnly;
    bool canUndo;
    Clipboard clipboard;
    std::set<int> grayed;  // command ids
};

constexpr Clipboard kDigits{true, true, "12"};
constexpr Clipboard kEmptyClipboard{false, true, nullptr};

class ContextMenuStatesTest : public testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenuStatesTest, GraysTheEntries) {
    const MenuCase& c = GetParam();
    ContextMenuInputs inputs{c.field, c.readOnly, c.canUndo, {}};
    inputs.clipboard.offersText = c.clipboard.offersText;
    inputs.clipboard.opened = c.clipboard.opened;
    if (c.clipboard.text != nullptr) {
        inputs.clipboard.text = c.clipboard.text;
    }
    const auto grayed = tavlo::GrayedContextMenuEntries(inputs);
    std::set<int> grayedIds;
    for (int i = 0; i < tavlo::kContextMenuSize; ++i) {
        if (grayed[i]) {
            EXPECT_NE(tavlo::kContextMenuEntries[i].id, 0) << "separator " << i << " grayed";
            grayedIds.insert(tavlo::kContextMenuEntries[i].id);
        }
    }
    EXPECT_EQ(grayedIds, c.grayed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenuStatesTest,
    testing::Values(
        MenuCase{"EmptyField",
                 {u"", 0, 0},
                 false,
                 false,
                 kEmptyClipboard,
                 {199, 768, 769, 770, 771, tavlo::ID_SELECT_ALL, tavlo::ID_CONVERT}},
        MenuCase{"PrefixZeroSelected", {u"0x1F", 0, 1}, false, true, kDigits, {768, 770, 771}},
        MenuCase{"AllSelected",
                 {u"0x1F", 0, 4},
                 false,
                 true,
                 {true, true, "0x5"},
                 {tavlo::ID_SELECT_ALL}},
        MenuCase{"BarePrefix",
                 {u"0x", 2, 2},
                 false,
                 false,
                 kDigits,
                 {199, 768, 769, 771, tavlo::ID_CONVERT}},
        // Copy and conversion ignore the read-only bit; nothing else does.
        MenuCase{"ReadOnly", {u"12", 0, 1}, true, true, kDigits, {199, 768, 770, 771}},
        MenuCase{"ClipboardTextRefused",
                 {u"12", 2, 2},
                 false,
                 false,
                 {true, true, "x"},
                 {199, 768, 769, 770, 771}},
        MenuCase{"ClipboardWouldNotOpen",
                 {u"12", 2, 2},
                 false,
                 false,
                 {true, false, nullptr},
                 {199, 768, 769, 771}},
        MenuCase{"NoTextOnClipboard",
                 {u"12", 2, 2},
                 false,
                 false,
                 kEmptyClipboard,
                 {199, 768, 769, 770, 771}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// One program holds the menu's command ids beside the machine's command codes
// (this file includes both); each keeps its own value.
TEST(ContextMenuIdsTest, StandBesideTheMachineCommandCodes) {
    EXPECT_EQ(tavlo::kMenuCutCommand, 768);
    EXPECT_EQ(tavlo::kCutCommand, 0x63);
}

}  // namespace
