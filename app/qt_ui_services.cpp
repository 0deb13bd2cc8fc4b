#include "app/qt_ui_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <limits>

#include "app/qt_text.h"
#include "base/stopwatch.h"

namespace tavlo {

namespace {
QString Filter(const std::string& filterName, const std::string& pattern) {
    return FromUtf8(filterName) + QStringLiteral(" (") + FromUtf8(pattern) + QStringLiteral(")");
}

// Where a chooser opens. On Windows: the folder of the last file chosen, else
// Documents; never the working folder, which the Start menu's shortcut sets to
// the program's own (Program Files). Elsewhere the working folder, as Qt does.
QString& LastChosenFolder() {
    static QString folder;
    return folder;
}

QString ChooserFolder() {
#ifdef _WIN32
    if (LastChosenFolder().isEmpty()) {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
#endif
    return LastChosenFolder();
}

QString Chosen(const QString& path) {
    if (!path.isEmpty()) {
        LastChosenFolder() = QFileInfo(path).absolutePath();
    }
    return path;
}

// About the height of a title bar, which a window's own size leaves out.
constexpr int kTitleBarHeight = 32;

// The progress bar counts in int; a larger total is scaled down to fit.
int BarValue(uint64_t done, uint64_t total) {
    constexpr uint64_t kMax = std::numeric_limits<int>::max();
    return static_cast<int>(total <= kMax ? done : done / (total / kMax + 1));
}
}  // namespace

int WidthForTitle(const QString& title, const QFont& font) {
    // Title bars often use a larger or bolder face than the window's own text;
    // the icon and the three buttons take about 40 px each.
    const int text = QFontMetrics(font).horizontalAdvance(title);
    return text + text / 2 + 4 * 40;
}

QPoint PlaceOverOwner(const QRect& owner, const QSize& size, const std::vector<QRect>& buttons) {
    // A margin around each button: the window may still grow by a line's width.
    constexpr int kMargin = 8;
    const int x = owner.center().x() - size.width() / 2;
    const int middle = owner.center().y() - size.height() / 2;
    auto clear = [&](int y) {
        const QRect place(QPoint(x, y), size);
        return std::none_of(buttons.begin(), buttons.end(), [&](const QRect& button) {
            return place.intersects(button.adjusted(-kMargin, -kMargin, kMargin, kMargin));
        });
    };
    for (int step = 0; step <= owner.height(); step += 4) {
        for (const int y : {middle + step, middle - step}) {
            if (y >= owner.top() && y + size.height() <= owner.bottom() + 1 && clear(y)) {
                return {x, y};
            }
        }
    }
    return {x, owner.bottom() + 1 + kMargin};
}

QtUiServices::QtUiServices() = default;
QtUiServices::~QtUiServices() = default;

// Right after a chooser or a box closes no window is active yet (the window
// manager gives the activation back a moment later): a box or the progress
// window shown then would have no owner and come up in the middle of the screen,
// the progress window's Annuler over a button. It goes over the window that
// opened the chooser or the box instead.
QWidget* QtUiServices::Owner() const {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return m_chooserOwner;
}

QWidget* QtUiServices::ChooserOwner() {
    m_chooserOwner = Owner();
    return m_chooserOwner;
}

BoxAnswer QtUiServices::ShowBox(const BoxRequest& request) {
    QString text = FromUtf8(request.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Owned by the active window, as the program's boxes are.
    QMessageBox box(
        request.icon == BoxIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
        FromUtf8(request.caption), text, QMessageBox::NoButton, ChooserOwner());
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = nullptr;
    if (request.buttons == BoxButtons::OkCancel) {
        cancel = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(ok);
    }
    box.setDefaultButton(cancel && request.defaultButton == BoxAnswer::Cancel ? cancel : ok);
    // The title bar draws the caption in the box's width: a short text would cut
    // it ("Vérification …"). The box sizes itself from its layout, so the room
    // for the whole caption goes into the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(WidthForTitle(box.windowTitle(), box.font()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    if (cancel && box.clickedButton() != ok) {
        return BoxAnswer::Cancel;  // Cancel, Escape or the close button
    }
    return BoxAnswer::Ok;
}

std::optional<std::string> QtUiServices::ChooseOpenFile(const std::string& filterName,
                                                        const std::string& pattern,
                                                        const std::string& title) {
    const QString path = Chosen(QFileDialog::getOpenFileName(
        ChooserOwner(), FromUtf8(title), ChooserFolder(), Filter(filterName, pattern)));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

std::optional<std::string> QtUiServices::ChooseSaveFile(const std::string& filterName,
                                                        const std::string& pattern,
                                                        const std::string& title) {
    // The caller adds the extension and asks before replacing a file, in French.
    const QString path = Chosen(QFileDialog::getSaveFileName(
        ChooserOwner(), FromUtf8(title), ChooserFolder(), Filter(filterName, pattern), nullptr,
        QFileDialog::DontConfirmOverwrite));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

void QtUiServices::BeginProgress(const std::string& caption, uint64_t total) {
    m_progressTotal = total;
    m_progress = std::make_unique<QProgressDialog>(Owner());
    m_progress->setWindowTitle(FromUtf8(caption));
    // The window is as narrow as its short line, and the window manager cuts the
    // title to that width: make room for the whole title beside the title bar's
    // icon and buttons.
    m_progress->setMinimumWidth(WidthForTitle(FromUtf8(caption), m_progress->font()));
    m_progress->setCancelButtonText(QStringLiteral("Annuler"));
    m_progress->setRange(0, BarValue(total, total));
    // Nothing else in the window may start while the work runs.
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setMinimumDuration(1000);
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setValue(0);
    // Centred, its "Annuler" would sit over one of the owner's buttons (Write
    // PIC's, under the main window's progress), which the click that comes as
    // the work ends would then press.
    if (QWidget* owner = m_progress->parentWidget()) {
        std::vector<QRect> buttons;
        for (const QAbstractButton* button : owner->findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
            }
        }
        const QRect frame(owner->frameGeometry());
        // The progress window's frame: its contents and a title bar above them.
        const QSize size = m_progress->sizeHint().expandedTo(m_progress->minimumSize()) +
                           QSize(0, kTitleBarHeight);
        m_progress->move(PlaceOverOwner(frame, size, buttons));
    }
}

void QtUiServices::UpdateProgress(uint64_t done, const std::string& text) {
    if (!m_progress) {
        return;
    }
    m_progress->setLabelText(FromUtf8(text));
    // Once the window is shown, setting the value also lets it handle its events
    // (its own drawing, "Annuler").
    m_progress->setValue(BarValue(done, m_progressTotal));
}

bool QtUiServices::ProgressCancelled() {
    return m_progress && m_progress->wasCanceled();
}

void QtUiServices::EndProgress() {
    m_progress.reset();
}

void QtUiServices::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void QtUiServices::SleepMillis(uint32_t millis) {
    QThread::msleep(millis);
}

Clock& QtUiServices::GetClock() {
    return SteadyClock();
}

}  // namespace tavlo
