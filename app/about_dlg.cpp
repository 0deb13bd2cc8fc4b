#include "app/about_dlg.h"

#include <QPushButton>

#include "app/app_icon.h"
#include "app/dialog_builder.h"

namespace tavlo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    const BuiltDialog built = BuildDialog(res::AboutDialogTemplate(), this);
    auto* ok = static_cast<QPushButton*>(built.byId.at(1));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tavlo
