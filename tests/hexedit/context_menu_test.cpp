#include "hexedit/context_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using tavlo::ClipboardPeek;
using tavlo::ContextMenuInputs;

struct MenuCase {
    const char* name;
    ContextMenuInputs inputs;
    std::set<int> grayed;  // command ids
};

const ClipboardPeek kDigits{true, true, "12"};
const ClipboardPeek kEmptyClipboard{false, true, std::nullopt};

class ContextMenuStatesTest : public testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenuStatesTest, GraysTheEntries) {
    const MenuCase& c = GetParam();
    const auto grayed = tavlo::GrayedContextMenuEntries(c.inputs);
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
                 {{u"", 0, 0}, false, false, kEmptyClipboard},
                 {199, 768, 769, 770, 771, tavlo::ID_SELECT_ALL, tavlo::ID_CONVERT}},
        MenuCase{"PrefixZeroSelected", {{u"0x1F", 0, 1}, false, true, kDigits}, {768, 770, 771}},
        MenuCase{"AllSelected",
                 {{u"0x1F", 0, 4}, false, true, {true, true, "0x5"}},
                 {tavlo::ID_SELECT_ALL}},
        MenuCase{"BarePrefix",
                 {{u"0x", 2, 2}, false, false, kDigits},
                 {199, 768, 769, 771, tavlo::ID_CONVERT}},
        // Copy and conversion ignore the read-only bit; nothing else does.
        MenuCase{"ReadOnly", {{u"12", 0, 1}, true, true, kDigits}, {199, 768, 770, 771}},
        MenuCase{"ClipboardTextRefused",
                 {{u"12", 2, 2}, false, false, {true, true, "x"}},
                 {199, 768, 769, 770, 771}},
        MenuCase{"ClipboardWouldNotOpen",
                 {{u"12", 2, 2}, false, false, {true, false, std::nullopt}},
                 {199, 768, 769, 771}},
        MenuCase{"NoTextOnClipboard",
                 {{u"12", 2, 2}, false, false, kEmptyClipboard},
                 {199, 768, 769, 770, 771}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

}  // namespace
