/*
 * Holds the three dialogs as constant tables of controls, plus a one-entry string lookup. Each
 * accessor builds its table on the first call and returns the same object afterwards, so callers
 * may keep the reference but cannot change the dialog. Labels and group boxes share kStaticId, so
 * only the other controls can be found by id. Texts are views of string literals and need no
 * owner.
 */
#include "resources/dialog_templates.h"

namespace tavlo::res {

namespace {
// Without kDigitsOnly a field takes other characters too: the PIC address field leaves it out, so
// the letters of a hex address can be typed there.
constexpr uint32_t kNumberEdit = kDigitsOnly | kAutoHScroll | kBorder | kTabStop;
constexpr auto Button = ControlKind::PushButton;
constexpr auto Check = ControlKind::CheckBox;
constexpr auto Label = ControlKind::Static;
}  // namespace

// Both group boxes come after the controls they surround and enclose them by coordinates alone.
// The programming frame spans y 105 to 161 and the normal one y 3 to 102, so a control moved
// across these limits appears under the wrong jumper position.
const DialogTemplate& MainDialogTemplate() {
    // Rows are positional: id, kind, text, x, y, width, height, styles. Only the type A box has
    // kAutoCheck; a click does not by itself toggle "Connecté". Two buttons carry kDefault, Exit
    // and the hidden Button2.
    static const DialogTemplate dialog{
        kMainDialogId,
        "KOTAR Utility",
        292,
        287,
        "MS Shell Dlg",
        8,
        true,
        {
            {kIdOk, Button, "Exit", 228, 79, 50, 16, kDefault | kTabStop},
            {kIdConnected, Check, "Connecté", 164, 79, 52, 18, kTabStop},
            {kIdLog, ControlKind::ListBox, "", 6, 169, 279, 111,
             kSorted | kNotify | kVScroll | kBorder | kNoIntegralHeight | kTabStop},
            {kIdVersion, Button, "Version", 14, 17, 50, 14, kTabStop},
            {kIdStatus, Button, "Statut", 84, 17, 50, 14, kTabStop},
            {kIdCutForward, Button, "Cut For&ward", 14, 38, 50, 14, kTabStop},
            {kIdTempo, ControlKind::Edit, "", 170, 59, 36, 15, kNumberEdit},
            {kIdSteps, ControlKind::Edit, "", 170, 38, 36, 15, kNumberEdit},
            {kStaticId, Label, "# Step", 147, 40, 22, 13, 0},
            {kStaticId, Label, "Tempo Step", 147, 57, 22, 19, 0},
            {kIdMotorOn, Button, "Motor On", 228, 17, 50, 14, kTabStop},
            {kIdMotorOff, Button, "Motor Off", 228, 38, 50, 14, kTabStop},
            {kIdMotors, ControlKind::Edit, "", 170, 17, 36, 15, kNumberEdit},
            {kStaticId, Label, "Motors", 147, 20, 22, 13, 0},
            {kIdCutBack, Button, "Cut Ba&ck", 84, 38, 50, 14, kTabStop},
            {kIdCutRepeat, ControlKind::Edit, "", 84, 59, 36, 15, kNumberEdit},
            {kStaticId, Label, "Cut repeat", 14, 62, 63, 13, kAlignRight},
            {kIdReadPic, Button, "Read PIC", 100, 139, 50, 14, kTabStop},
            {kIdWritePic, Button, "Write PIC", 170, 139, 50, 14, kTabStop},
            {kStaticId, Label, "x100 µs", 211, 61, 34, 13, 0},
            {kIdTypeA, Check, "PIC de type 'A'", 67, 120, 63, 10, kAutoCheck | kTabStop},
            {kIdAddressEdit, ControlKind::Edit, "", 55, 139, 40, 14,
             kAutoHScroll | kBorder | kTabStop},
            {kStaticId, Label, "Adr :", 31, 140, 17, 8, 0},
            {kIdErasePic, Button, "Erase PIC", 170, 118, 50, 14, kTabStop},
            {kStaticId, ControlKind::GroupBox, "Cavalier en position programmation", 7, 105, 278,
             56, 0},
            {kStaticId, ControlKind::GroupBox, "Cavalier en position normale", 7, 3, 278, 99, 0},
            {kIdHiddenDefault, Button, "Button2", 14, 79, 50, 14, kDefault | kHidden | kTabStop},
        }};
    return dialog;
}

// Its OK button has the same id as the main dialog's Exit, so a click has to be told apart by the
// dialog it came from, not by the id alone.
const DialogTemplate& AboutDialogTemplate() {
    static const DialogTemplate dialog{
        kAboutDialogId,
        "About",
        235,
        55,
        "MS Shell Dlg",
        8,
        true,
        {
            {kAppIconId, ControlKind::Icon, "", 11, 17, 20, 20, 0},
            {kStaticId, Label, "KOTAR utility", 40, 11, 119, 8, 0},
            {kStaticId, Label, "QL3080 programmation", 40, 23, 119, 8, 0},
            {kIdOk, Button, "OK", 178, 7, 50, 16, kDefault | kTabStop},
        }};
    return dialog;
}

const DialogTemplate& ConnectDialogTemplate() {
    // Created hidden, unlike the other two, so it has to be shown explicitly. It has a single
    // label and no button, so none of its controls can dismiss it.
    static const DialogTemplate dialog{
        kConnectDialogId,
        "",
        235,
        38,
        "MS Shell Dlg",
        8,
        false,
        {
            {kStaticId, Label, "Veuillez connecter l'interface KOTAR...", 17, 14, 211, 16,
             kAlignCenter},
        }};
    return dialog;
}

std::string_view LoadString(int id) {
    if (id == kAboutMenuStringId) {
        return "&About KOTAR Utility...";
    }
    // A default view has a null data pointer: test for empty before using it as a C string.
    return {};
}

}  // namespace tavlo::res
