#include "app/start/tavlo_app.h"

#include <QCoreApplication>

#include "app/tavlo_dlg.h"

namespace tavlo {

bool TavloApp::InitInstance() {
    // Settings would go under this key; the program stores none.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    CtavloDlg dialog(m_ui);
    dialog.DoModal();
    return false;
}

}  // namespace tavlo
