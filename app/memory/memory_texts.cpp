/*
 * Builds the French sentences shown about PIC memory: addresses, warnings that the words on show
 * were read before a later operation, and the result of comparing them with a file. The three
 * stale texts share one phrase per event from StaleWhat, so a new event needs its wording added
 * only there. That phrase has to read well in the middle of each sentence.
 */
#include "app/memory/memory_texts.h"

#include "app/pic_file_texts.h"
#include "app/qt_text.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {

QString Count(size_t count) {
    return QString::number(static_cast<qulonglong>(count));
}

// "l'effacement du PIC" and its kin: what the words shown were read before.
const char* StaleWhat(PicEvent event) {
    switch (event) {
        case PicEvent::Erased:
            return "l'effacement du PIC";
        case PicEvent::Programmed:
            return "la programmation du PIC";
        case PicEvent::Saved:
            return "la sauvegarde du PIC, qui a lu d'autres mots";
        case PicEvent::Verified:
            return "la vérification du PIC, qui a lu d'autres mots";
        case PicEvent::Read:
            return "la lecture du PIC, qui a lu d'autres mots";
    }
    // Reached only by a value without a case above; the sentence then has a gap where the event
    // belongs.
    return "";
}

}  // namespace

QString Hex4(uint32_t value) {
    // Four digits are a minimum, not a limit: 0x1f gives "001F" and 0x12345 gives "12345".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString AddressText(uint32_t value) {
    // The prefix is added after the upper-casing, so its x stays small.
    return QStringLiteral("0x") + Hex4(value);
}

QString StaleText(PicEvent event) {
    return QStringLiteral("Contenu lu avant %1 : relire pour le mettre à jour")
        .arg(QString::fromUtf8(StaleWhat(event)));
}

std::string StaleSaveQuestion(PicEvent event) {
    return std::string("Le contenu affiché a été lu avant ") + StaleWhat(event) +
           ". L'enregistrer quand même ?";
}

std::string StaleSavedLine(PicEvent event, const std::string& fileName) {
    // A reason that ends in its own clause is closed by a comma.
    const std::string what = StaleWhat(event);
    // A comma inside the phrase marks such a clause: "la sauvegarde du PIC, qui a lu d'autres
    // mots" gets a second comma before "enregistré", while "l'effacement du PIC" gets just a
    // space.
    const bool clause = what.find(',') != std::string::npos;
    return "Contenu lu avant " + what + (clause ? ", " : " ") + "enregistré dans " + fileName;
}

QString DescribeComparison(size_t fileWords, size_t differing, size_t otherNonBlank,
                           size_t outside) {
    QString text = fileWords == 0
                       ? QStringLiteral("Aucun mot du fichier n'est dans la mémoire affichée")
                       : FromUtf8(ComparisonVerdict(fileWords, differing));
    // The words the file leaves out, unless it names every word shown.
    if (fileWords < BackupWordAddresses().size()) {
        // None, one and several are worded apart because French changes the noun, the verb and the
        // adjective.
        text += otherNonBlank == 0 ? QStringLiteral(" ; les autres mots du PIC sont vierges")
                : otherNonBlank == 1
                    ? QStringLiteral(" ; 1 autre mot du PIC n'est pas vierge")
                    : QStringLiteral(" ; %1 autres mots du PIC ne sont pas vierges")
                          .arg(Count(otherNonBlank));
    }
    // At 0 neither branch runs and the sentence ends without a bracket.
    if (outside == 1) {
        text += QStringLiteral(" (1 mot du fichier hors de la mémoire affichée, non comparé)");
    } else if (outside > 1) {
        text += QStringLiteral(" (%1 mots du fichier hors de la mémoire affichée, non comparés)")
                    .arg(Count(outside));
    }
    return text;
}

}  // namespace tavlo
