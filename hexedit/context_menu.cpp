/*
 * Decides which menu entries are grayed from one snapshot of the field, its flags and the
 * clipboard, matching table entries by command id, so the result follows the table's order.
 */
#include "hexedit/context_menu.h"

namespace tavlo {

std::array<bool, kContextMenuSize> GrayedContextMenuEntries(const ContextMenuInputs& in) {
    const FieldState& f = in.field;
    // Cutting or deleting exactly the prefix's 0 would leave a bare x in front.
    const bool removeGrayed =
        !f.HasSelection() || in.readOnly || (f.HasPrefixMark() && f.start == 0 && f.end == 1);
    // A text that could not be read does not gray the entry; only one that was read can fail the
    // check.
    const bool pasteGrayed = !in.clipboard.offersText || in.readOnly ||
                             (in.clipboard.text && !CheckPasteText(f, *in.clipboard.text));

    // All start enabled; a separator's id 0 reaches the default case and stays so.
    std::array<bool, kContextMenuSize> grayed{};
    for (int i = 0; i < kContextMenuSize; ++i) {
        switch (kContextMenuEntries[i].id) {
            case kMenuUndoCommand:
                grayed[i] = !in.canUndo || in.readOnly;
                break;
            case kMenuCutCommand:
            case kMenuClearCommand:
                // In an editable "0x1F", selecting 0 to 1 grays both entries, while 0 to 2 takes
                // the whole prefix and is allowed.
                grayed[i] = removeGrayed;
                break;
            case kMenuCopyCommand:
                grayed[i] = !f.HasSelection();
                break;
            case kMenuPasteCommand:
                grayed[i] = pasteGrayed;
                break;
            case ID_SELECT_ALL:
                grayed[i] = f.text.empty() || (f.start == 0 && f.end == f.Length());
                break;
            case ID_CONVERT:
                grayed[i] = f.text.empty() || f.text == u"0x";
                break;
            default:
                break;
        }
    }
    return grayed;
}

}  // namespace tavlo
