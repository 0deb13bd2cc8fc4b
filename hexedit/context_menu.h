#pragma once
// The address field's own context menu, in place of the line edit's: its ten
// entries with their command ids, and which of them are grayed.

#include <array>

#include "hexedit/field_state.h"
#include "hexedit/paste_check.h"

namespace tavlo {

// The five edit commands carry the numbers of the matching edit messages of the
// system the field was first written for; ID_CONVERT is also the number of the
// conversion's own message.
inline constexpr int kMenuUndoCommand = 199;
inline constexpr int kMenuCutCommand = 768;
inline constexpr int kMenuCopyCommand = 769;
inline constexpr int kMenuPasteCommand = 770;
inline constexpr int kMenuClearCommand = 771;
inline constexpr int ID_SELECT_ALL = 2816;  // 0x0B00
inline constexpr int ID_CONVERT = 2817;     // 0x0B01

// True for the five commands that rewrite the clipboard's text before they act.
constexpr bool IsEditCommand(int id) {
    return id == kMenuUndoCommand || (id >= kMenuCutCommand && id <= kMenuClearCommand);
}

struct ContextMenuEntry {
    const char* text;  // UTF-8 with its mnemonic ampersand; nullptr for a separator
    int id;            // 0 for a separator
};

inline constexpr int kContextMenuSize = 10;

inline constexpr std::array<ContextMenuEntry, kContextMenuSize> kContextMenuEntries = {{
    {"&Annuler", kMenuUndoCommand},
    {nullptr, 0},
    {"&Couper", kMenuCutCommand},
    {"Copi&er", kMenuCopyCommand},
    {"C&oller", kMenuPasteCommand},
    {"&Supprimer", kMenuClearCommand},
    {nullptr, 0},
    {"Sélectio&nner tout", ID_SELECT_ALL},
    {nullptr, 0},
    {"Con&vertir", ID_CONVERT},
}};

struct ContextMenuInputs {
    FieldState field;
    bool readOnly = false;
    bool canUndo = false;
    ClipboardPeek clipboard;
};

// Grayed or not, by position in kContextMenuEntries; separators are never grayed.
std::array<bool, kContextMenuSize> GrayedContextMenuEntries(const ContextMenuInputs& inputs);

}  // namespace tavlo
