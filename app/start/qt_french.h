#pragma once
// The toolkit's own texts in French (the file choosers, the buttons of the
// message boxes), so that they match the dialog's texts, whatever the user's
// locale says.

class QCoreApplication;
class QTranslator;

namespace tavlo {

// Installs Qt's French translation into the application and returns it (owned
// by the application); null when the translation file is not found, and the
// toolkit then keeps its English.
QTranslator* InstallQtFrenchTranslation(QCoreApplication& application);

}  // namespace tavlo
