#include "app/qt_french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavlo {

QTranslator* InstallQtFrenchTranslation(QCoreApplication& application) {
    // Parented to the application: it lives as long as the texts it gives.
    auto* translator = new QTranslator(&application);
    // Where Qt keeps its translations on this system, then beside the
    // executable, where a self-contained installation puts them.
    const QString places[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& place : places) {
        if (translator->load(QStringLiteral("qtbase_fr"), place)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

}  // namespace tavlo
