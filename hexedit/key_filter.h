#pragma once
// The address field's keyboard filter: which keys and typed characters reach
// the line edit. It keeps the "0x" prefix from being broken by typing, deleting
// or cutting, accepts an x only as the prefix's second character (always stored
// as lower case), stores typed hex letters in upper case and refuses every
// other character.

#include <cstdint>

#include "hexedit/field_state.h"

namespace tavlo {

enum class FilterAction {
    Pass,     // the event goes on to the line edit unchanged
    Eat,      // the event goes no further
    Replace,  // a character event goes on with another character in its place
};

// The key-downs that the filter watches: X and V with Ctrl held, and Delete
// with any modifiers.
enum class WatchedKey { CtrlX, CtrlV, Delete };

inline constexpr char32_t kBackspaceCode = 8;

struct CharacterVerdict {
    FilterAction action = FilterAction::Pass;
    // The character that goes on: the typed one for Pass, its replacement for
    // Replace ('x' or 'A' to 'F'), the typed one (not inserted) for Eat.
    char32_t character = 0;
};

// Pass or Eat for a watched key-down. pasteAllowed is only read for Ctrl+V: the
// outcome of the paste rule against the clipboard (PasteAllowed).
FilterAction FilterKeyDown(WatchedKey key, const FieldState& field, bool pasteAllowed);

// The verdict for a typed character: Backspace arrives as code 8, every other
// character with its Unicode code.
CharacterVerdict FilterCharacter(char32_t code, const FieldState& field);

}  // namespace tavlo
