#pragma once
#include <QDialog>

namespace tavlo {

// The About box (template 100): icon, two lines and OK, and the version under them.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tavlo
