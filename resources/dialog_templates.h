#pragma once
// The dialog templates of the program, as data: every control with its id, kind,
// text, position and size in dialog units and its styles, in template order
// (which is also the tab order). The window layer lays them out (dialog_builder).

#include <cstdint>
#include <string_view>
#include <vector>

#include "resources/control_ids.h"

namespace tavlo::res {

enum class ControlKind { PushButton, CheckBox, ListBox, Edit, Static, GroupBox, Icon };

// Styles that matter to the window layer.
enum Style : uint32_t {
    kDefault = 1u << 0,      // default push button
    kHidden = 1u << 1,       // not visible
    kAutoCheck = 1u << 2,    // a click toggles the check box
    kDigitsOnly = 1u << 3,   // edit: only digits can be typed
    kAutoHScroll = 1u << 4,  // edit: scrolls horizontally
    kBorder = 1u << 5,
    kVScroll = 1u << 6,
    kSorted = 1u << 7,  // list box: sorted style (insertion at an index never sorts)
    kNotify = 1u << 8,
    kNoIntegralHeight = 1u << 9,
    kAlignRight = 1u << 10,   // static text
    kAlignCenter = 1u << 11,  // static text
    kTabStop = 1u << 12,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8
    int x, y, cx, cy;       // dialog units
    uint32_t styles;
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int cx, cy;  // dialog units
    std::string_view fontName;
    int fontPoints;
    bool visibleWhenCreated;
    std::vector<ControlTemplate> controls;
};

inline constexpr int kMainDialogId = 102;
inline constexpr int kAboutDialogId = 100;
inline constexpr int kConnectDialogId = 129;
inline constexpr int kAppIconId = 128;
inline constexpr int kAboutMenuStringId = 101;

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
const DialogTemplate& ConnectDialogTemplate();
// The string table: empty for an id it does not hold.
std::string_view LoadString(int id);

}  // namespace tavlo::res
