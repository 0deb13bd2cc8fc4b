#include "app/dialog_builder.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/app_icon.h"
#include "app/dialog_face.h"
#include "app/qt_text.h"

namespace tavlo {

using res::ControlKind;
using res::ControlTemplate;

QFont DialogFont(const res::DialogTemplate& dialog) {
    QFont font(DialogFaceFamily(FromUtf8(dialog.fontName)));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialog.fontPoints);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((width / 26 + 1) / 2, metrics.height());
}

namespace {
int MulDiv(int value, int numerator, int denominator) {
    // Rounds half away from zero, as the Windows conversion does.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent) {
    const uint32_t styles = control.styles;
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(FromUtf8(control.text), parent);
            button->setDefault(styles & res::kDefault);
            return button;
        }
        case ControlKind::CheckBox:
            if (styles & res::kAutoCheck) {
                return new QCheckBox(FromUtf8(control.text), parent);
            }
            return new ManualCheckBox(FromUtf8(control.text), parent);
        case ControlKind::ListBox: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setVerticalScrollBarPolicy((styles & res::kVScroll) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
            list->setUniformItemSizes(true);  // the log grows without bound: keep it cheap
            return list;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            if (styles & res::kDigitsOnly) {
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            return edit;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(FromUtf8(control.text), parent);
            label->setWordWrap(true);
            Qt::Alignment horizontal = Qt::AlignLeft;
            if (styles & res::kAlignRight) {
                horizontal = Qt::AlignRight;
            } else if (styles & res::kAlignCenter) {
                horizontal = Qt::AlignHCenter;
            }
            label->setAlignment(horizontal | Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(FromUtf8(control.text), parent);
            // A frame drawn behind the controls it surrounds; it takes no clicks.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The caption sits on the frame's top line, the line running at the
            // middle of the text, as the template's rectangle expects.
            group->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
                "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px;"
                " background-color: palette(window); }"));
            return group;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(parent);
            label->setPixmap(AppIcon().pixmap(32, 32));
            return label;
        }
    }
    return nullptr;
}
}  // namespace

QRect DialogUnitsToPixels(const QSize& baseUnits, int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, baseUnits.width(), 4), MulDiv(y, baseUnits.height(), 8),
                 MulDiv(cx, baseUnits.width(), 4), MulDiv(cy, baseUnits.height(), 8));
}

namespace {
// Whether every label's text, wrapped at its words as the label wraps it, fits
// the label's rectangle at these base units.
bool LabelsFit(const res::DialogTemplate& dialog, const QFont& font, const QSize& baseUnits) {
    const QFontMetrics metrics(font);
    for (const ControlTemplate& control : dialog.controls) {
        if (control.kind != ControlKind::Static || control.text.empty()) {
            continue;
        }
        const QRect place =
            DialogUnitsToPixels(baseUnits, control.x, control.y, control.cx, control.cy);
        const QRect needed = metrics.boundingRect(QRect(0, 0, place.width(), 1 << 20),
                                                  Qt::TextWordWrap, FromUtf8(control.text));
        if (needed.width() > place.width() || needed.height() > place.height()) {
            return false;
        }
    }
    return true;
}

// The face's base units, widened as little as needed for every label to hold its
// text: the template's labels are measured for the face it names, and a face
// of the same size can be wider (Tahoma's "# Step" wraps, and its second line is
// cut). Widened by a third at most.
QSize FittingBaseUnits(const res::DialogTemplate& dialog, const QFont& font) {
    QSize units = DialogBaseUnits(font);
    const int widest = units.width() + (units.width() + 2) / 3;
    while (units.width() < widest && !LabelsFit(dialog, font, units)) {
        units.rwidth() += 1;
    }
    return units;
}
}  // namespace

BuiltDialog BuildDialog(const res::DialogTemplate& dialog, QDialog* window,
                        const ControlFactory& factory) {
    BuiltDialog built;
    const QFont font = DialogFont(dialog);
    window->setFont(font);
    // Qt puts the application's name on a window whose title is empty; a
    // template without a caption shows none, so its title is a lone blank.
    window->setWindowTitle(dialog.caption.empty() ? QStringLiteral(" ") : FromUtf8(dialog.caption));
    built.baseUnits = FittingBaseUnits(dialog, font);

    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : dialog.controls) {
        QWidget* widget = factory ? factory(control, window) : nullptr;
        if (!widget) {
            widget = MakeControl(control, window);
        }
        widget->setFont(font);
        widget->setGeometry(
            DialogUnitsToPixels(built.baseUnits, control.x, control.y, control.cx, control.cy));
        if (control.styles & res::kHidden) {
            widget->hide();
        }
        if (control.kind == ControlKind::GroupBox) {
            widget->lower();
        }
        if (control.styles & res::kTabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (control.id != res::kStaticId) {
            built.byId[control.id] = widget;
            widget->setProperty("controlId", control.id);
        }
        built.inOrder.push_back(widget);
    }
    const QRect client = DialogUnitsToPixels(built.baseUnits, 0, 0, dialog.cx, dialog.cy);
    window->setFixedSize(client.size());
    return built;
}

}  // namespace tavlo
