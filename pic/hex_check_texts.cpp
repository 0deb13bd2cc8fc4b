// Why a HEX file is refused, in the window's French and the command line's
// English: one row per reason, so a new reason gets both texts or neither.
#include <string>

#include "pic/hex_check.h"
#include "pic/hex_check_english.h"

namespace tavlo {

namespace {

// Both texts are string literals, so the pointers handed out by the two lookups below stay valid
// for the whole run and are not the caller's to free.
struct ReasonTexts {
    HexCheckReason reason;
    const char* french;
    const char* english;
};

// RowOf finds a row by its `reason`, so the order is free, but a reason left out still compiles
// and gets the fallback texts of the lookups below. The TooLarge row spells out its limit by hand:
// 16 MiB is kHexMaxFileBytes, 16u << 20 or 16,777,216 bytes, and both texts must change with it.
constexpr ReasonTexts kReasonTexts[] = {
    {HexCheckReason::None, "", ""},
    {HexCheckReason::CannotOpen, "le fichier ne peut pas être ouvert", "the file cannot be opened"},
    {HexCheckReason::ReadError, "erreur de lecture du fichier", "read error"},
    {HexCheckReason::NoRecord, "le fichier ne contient aucun enregistrement",
     "the file holds no record"},
    {HexCheckReason::MissingEnd, "enregistrement de fin de fichier absent",
     "no end-of-file record"},
    {HexCheckReason::BadDigit, "chiffre hexadécimal invalide", "invalid hexadecimal digit"},
    {HexCheckReason::TooShort, "ligne plus courte que son nombre d'octets",
     "line shorter than its byte count"},
    {HexCheckReason::TrailingText, "caractères en trop après la somme de contrôle",
     "characters after the checksum"},
    {HexCheckReason::BadChecksum, "somme de contrôle incorrecte", "wrong checksum"},
    {HexCheckReason::UnknownType, "type d'enregistrement inconnu", "unknown record type"},
    {HexCheckReason::OddByteCount, "nombre d'octets impair", "odd byte count"},
    {HexCheckReason::OddAddress, "adresse impaire", "odd address"},
    {HexCheckReason::ExtendedAddressOutOfRange, "adresse étendue hors de portée",
     "extended address out of range"},
    {HexCheckReason::EndWithData, "enregistrement de fin de fichier avec des données",
     "end-of-file record with data"},
    {HexCheckReason::BadLength, "longueur incorrecte pour ce type d'enregistrement",
     "wrong length for this record type"},
    {HexCheckReason::ControlCharacter, "caractère de contrôle dans la ligne",
     "control character in the line"},
    {HexCheckReason::ConflictingValue, "un mot reçoit deux valeurs différentes",
     "a word given another value than an earlier record gave it"},
    {HexCheckReason::NotRegularFile, "le fichier n'est pas un fichier ordinaire",
     "not a regular file"},
    {HexCheckReason::TooLarge, "fichier trop gros (16 Mio au plus)",
     "file too large (16 MiB at most)"},
    {HexCheckReason::OutsideMemory, "mot absent de la mémoire du PIC",
     "a word the PIC does not have"},
    {HexCheckReason::DataEeprom, "données EEPROM, que ce programme ne programme pas",
     "data EEPROM, which is not programmed here"},
    {HexCheckReason::NoWords, "le fichier ne contient aucun mot pour le PIC",
     "the file holds no words for the PIC"},
    {HexCheckReason::MissingColon, "enregistrement sans le « : » qui doit le commencer",
     "a record without the ':' it must begin with"},
    {HexCheckReason::AfterEnd, "enregistrement après l'enregistrement de fin de fichier",
     "a record after the end record"},
    {HexCheckReason::HexDigitsOnly,
     "ligne de chiffres hexadécimaux seulement, sans le « : » d'un enregistrement",
     "a line of hexadecimal digits only, without a record's ':'"},
    {HexCheckReason::ColonReplaced, "enregistrement dont le « : » a été remplacé",
     "a record whose ':' was replaced"},
    {HexCheckReason::BehindByteOrderMark,
     "enregistrement derrière une marque d'ordre des octets (BOM) qui ne commence pas le fichier",
     "a record behind a byte-order mark that does not begin the file"},
};

// The reasons that name one word: what is wrong with it, after "le mot 0x…" and
// "word 0x…"; where `otherLine` is set, the sentence ends with the other line's number.
struct WordFaultTexts {
    HexCheckReason reason;
    const char* french;
    const char* english;
    // When set, both texts must end with a space, since WordFault appends the number directly.
    bool otherLine;
};

// A row here also decides the form of the message: HexCheckMessageEnglish then puts `result.word`
// in front of the text. The memory ranges are word addresses typed into the texts, so they do not
// follow a change in the memory map by themselves.
constexpr WordFaultTexts kWordFaultTexts[] = {
    {HexCheckReason::ConflictingValue, "reçoit une autre valeur qu'à la ligne ",
     "given another value than at line ", true},
    {HexCheckReason::OutsideMemory,
     "n'existe pas dans le PIC (mémoire programme 0x0000-0x1fff, identifiants 0x2000-0x2003, "
     "configuration 0x2007)",
     "is not in the PIC (program memory 0x0000-0x1FFF, ID words 0x2000-0x2003, configuration "
     "word 0x2007)",
     false},
    {HexCheckReason::DataEeprom, "est en EEPROM de données, que ce programme ne programme pas",
     "is data EEPROM, which is not programmed here", false},
};

std::string WordFault(const HexCheckResult& result, bool english) {
    for (const WordFaultTexts& row : kWordFaultTexts) {
        if (row.reason == result.reason) {
            std::string text = english ? row.english : row.french;
            return row.otherLine ? text + std::to_string(result.otherLine) : text;
        }
    }
    // Empty is the signal that the reason names no word, on which HexCheckMessageEnglish goes on
    // to its other forms.
    return {};
}

// The first row with the reason wins, so a second row for it would never be shown. Null means the
// reason has no row, which both callers test before they read a text.
const ReasonTexts* RowOf(HexCheckReason reason) {
    for (const ReasonTexts& row : kReasonTexts) {
        if (row.reason == reason) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const char* HexCheckReasonText(HexCheckReason reason) {
    const ReasonTexts* row = RowOf(reason);
    // An empty string rather than null for a reason without a row, so the result can go straight
    // into a std::string.
    return row ? row->french : "";
}

const char* HexCheckReasonTextEnglish(HexCheckReason reason) {
    const ReasonTexts* row = RowOf(reason);
    // The fallback leaves HexCheckMessageEnglish something to print for a reason without a row.
    // None does have a row, so it gives an empty text and not "refused".
    return row ? row->english : "refused";
}

std::string HexWordFaultText(const HexCheckResult& result) {
    return WordFault(result, false);
}

std::string HexWordFaultTextEnglish(const HexCheckResult& result) {
    return WordFault(result, true);
}

}  // namespace tavlo
