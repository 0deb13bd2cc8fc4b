#pragma once
// What the memory window writes: addresses and words as the address field shows
// them, the notice that the words shown are older than the PIC and its kin, and
// the comparison's verdict.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavlo {

// A word or an address in four hexadecimal digits: "3FFF".
QString Hex4(uint32_t value);
// An address as the address field shows it and reads it back: "0x0800".
QString AddressText(uint32_t value);

// What the main window did that leaves an open memory window showing older words.
enum class PicEvent {
    Erased,      // Erase PIC
    Programmed,  // Write PIC
    Saved,       // the save read other words than those shown
    Verified,    // the verify read other words than those shown
    Read,        // Read PIC read other words than those shown
};
// "Contenu lu avant l'effacement du PIC : relire pour le mettre à jour" and its kin.
QString StaleText(PicEvent event);
// Before a save of words the PIC may no longer hold: "Le contenu affiché a été lu
// avant l'effacement du PIC. L'enregistrer quand même ?" and its kin.
std::string StaleSaveQuestion(PicEvent event);
// After it: "Contenu lu avant l'effacement du PIC enregistré dans copie.hex".
std::string StaleSavedLine(PicEvent event, const std::string& fileName);

// What a comparison found, as the window says it: of the `fileWords` words the
// file names in the shown memory `differing` differ; `otherNonBlank` words the
// file does not name are not blank on the PIC; `outside` words of the file are
// beyond the shown memory.
QString DescribeComparison(size_t fileWords, size_t differing, size_t otherNonBlank,
                           size_t outside);

}  // namespace tavlo
