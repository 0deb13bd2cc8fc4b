#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/app_icon.h"
#include "app/dialog_builder.h"
#include "app/qt_text.h"
#include "base/version.h"

namespace tavlo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(kDialogWindowFlags);
    setWindowIcon(AppIcon());
    const BuiltDialog built = BuildDialog(res::AboutDialogTemplate(), this);
    auto* ok = static_cast<QPushButton*>(built.byId.at(1));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The version goes on a line of its own under the template's two, inside the
    // box's frame, so the template's texts and places stay as they are.
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(kVersion)), this);
    version->setGeometry(DialogUnitsToPixels(built.baseUnits, 40, 35, 119, 8));
}

}  // namespace tavlo
