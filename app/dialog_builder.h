#pragma once
// Lays a dialog template out as Qt widgets. Dialog units become pixels through
// the dialog font's base units, as the Windows dialog manager does: a horizontal
// unit is a quarter of the average character width, a vertical unit an eighth of
// the character height, so the layout follows the font.

#include <QCheckBox>
#include <QFont>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>

#include "resources/dialog_templates.h"

class QDialog;
class QWidget;

namespace tavlo {

// A check box whose clicks do not change it: only the program checks it.
class ManualCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// Makes the widget for a control itself, or returns nullptr to get the usual one.
using ControlFactory = std::function<QWidget*(const res::ControlTemplate&, QWidget* parent)>;

struct BuiltDialog {
    std::map<int, QWidget*> byId;   // controls with an id of their own
    std::vector<QWidget*> inOrder;  // every control, in template order
    QSize baseUnits;                // pixels: average character width, character height
};

// The template's face at the template's size.
QFont DialogFont(const res::DialogTemplate& dialog);
// Average character width (of the 52 letters, rounded) and character height, in pixels.
QSize DialogBaseUnits(const QFont& font);
QRect DialogUnitsToPixels(const QSize& baseUnits, int x, int y, int cx, int cy);

// Builds the controls inside the dialog, sizes its client area, sets its caption,
// font and tab order (template order).
BuiltDialog BuildDialog(const res::DialogTemplate& dialog, QDialog* window,
                        const ControlFactory& factory = {});

}  // namespace tavlo
