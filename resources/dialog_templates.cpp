#include "resources/dialog_templates.h"

namespace tavlo::res {

namespace {
constexpr uint32_t kNumberEdit = kDigitsOnly | kAutoHScroll | kBorder | kTabStop;
constexpr auto Button = ControlKind::PushButton;
constexpr auto Check = ControlKind::CheckBox;
constexpr auto Label = ControlKind::Static;
}  // namespace

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate dialog{
        kMainDialogId,
        "KOTAR Utility",
        292,
        287,
        "MS Shell Dlg",
        8,
        true,
        {
            {1, Button, "Exit", 228, 79, 50, 16, kDefault | kTabStop},
            {1002, Check, "Connecté", 164, 79, 52, 18, kTabStop},
            {1019, ControlKind::ListBox, "", 6, 169, 279, 111,
             kSorted | kNotify | kVScroll | kBorder | kNoIntegralHeight | kTabStop},
            {1003, Button, "Version", 14, 17, 50, 14, kTabStop},
            {1006, Button, "Statut", 84, 17, 50, 14, kTabStop},
            {1007, Button, "Cut For&ward", 14, 38, 50, 14, kTabStop},
            {1011, ControlKind::Edit, "", 170, 59, 36, 15, kNumberEdit},
            {1013, ControlKind::Edit, "", 170, 38, 36, 15, kNumberEdit},
            {kStaticId, Label, "# Step", 147, 40, 22, 13, 0},
            {kStaticId, Label, "Tempo Step", 147, 57, 22, 19, 0},
            {1012, Button, "Motor On", 228, 17, 50, 14, kTabStop},
            {1015, Button, "Motor Off", 228, 38, 50, 14, kTabStop},
            {1016, ControlKind::Edit, "", 170, 17, 36, 15, kNumberEdit},
            {kStaticId, Label, "Motors", 147, 20, 22, 13, 0},
            {1017, Button, "Cut Ba&ck", 84, 38, 50, 14, kTabStop},
            {1018, ControlKind::Edit, "", 84, 59, 36, 15, kNumberEdit},
            {kStaticId, Label, "Cut repeat", 14, 62, 63, 13, kAlignRight},
            {1020, Button, "Read PIC", 100, 139, 50, 14, kTabStop},
            {1021, Button, "Write PIC", 170, 139, 50, 14, kTabStop},
            {kStaticId, Label, "x100 µs", 211, 61, 34, 13, 0},
            {1029, Check, "PIC de type 'A'", 67, 120, 63, 10, kAutoCheck | kTabStop},
            {1030, ControlKind::Edit, "", 55, 139, 40, 14, kAutoHScroll | kBorder | kTabStop},
            {kStaticId, Label, "Adr :", 31, 140, 17, 8, 0},
            {1008, Button, "Erase PIC", 170, 118, 50, 14, kTabStop},
            {kStaticId, ControlKind::GroupBox, "Cavalier en position programmation", 7, 105, 278,
             56, 0},
            {kStaticId, ControlKind::GroupBox, "Cavalier en position normale", 7, 3, 278, 99, 0},
            {1031, Button, "Button2", 14, 79, 50, 14, kDefault | kHidden | kTabStop},
        }};
    return dialog;
}

const DialogTemplate& AboutDialogTemplate() {
    static const DialogTemplate dialog{kAboutDialogId,
                                       "About",
                                       235,
                                       55,
                                       "MS Shell Dlg",
                                       8,
                                       true,
                                       {
                                           {kAppIconId, ControlKind::Icon, "", 11, 17, 20, 20, 0},
                                           {kStaticId, Label, "KOTAR utility", 40, 11, 119, 8, 0},
                                           {kStaticId, Label, "QL3080 programmation", 40, 23, 119,
                                            8, 0},
                                           {1, Button, "OK", 178, 7, 50, 16, kDefault | kTabStop},
                                       }};
    return dialog;
}

const DialogTemplate& ConnectDialogTemplate() {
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
    return {};
}

}  // namespace tavlo::res
