#include "app/start/qt_french.h"

#include <QCoreApplication>
#include <QTranslator>

#include "app/start/startup.h"

namespace tavlo {

QTranslator* InstallQtFrenchTranslation(QCoreApplication& application) {
    // Parented to the application: it lives as long as the texts it gives.
    auto* translator = new QTranslator(&application);
    for (const QString& place : QtTranslationFolders()) {
        if (translator->load(QStringLiteral("qtbase_fr"), place)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

}  // namespace tavlo
