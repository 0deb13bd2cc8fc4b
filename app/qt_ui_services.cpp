#include "app/qt_ui_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "base/stopwatch.h"

namespace tavlo {

namespace {
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }
}  // namespace

BoxAnswer QtUiServices::ShowBox(const BoxRequest& request) {
    QString text = FromUtf8(request.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Owned by the active window, as the program's boxes are.
    QMessageBox box(request.icon == BoxIcon::Exclamation ? QMessageBox::Warning
                                                          : QMessageBox::NoIcon,
                    FromUtf8(request.caption), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = nullptr;
    if (request.buttons == BoxButtons::OkCancel) {
        cancel = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(ok);
    }
    box.setDefaultButton(ok);
    box.exec();
    if (cancel && box.clickedButton() != ok) {
        return BoxAnswer::Cancel;  // Cancel, Escape or the close button
    }
    return BoxAnswer::Ok;
}

std::optional<std::string> QtUiServices::ChooseOpenFile(const std::string& filterName,
                                                        const std::string& pattern) {
    const QString filter = FromUtf8(filterName) + QStringLiteral(" (") + FromUtf8(pattern) +
                           QStringLiteral(")");
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

void QtUiServices::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtUiServices::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

void QtUiServices::SleepMillis(uint32_t millis) { QThread::msleep(millis); }

Clock& QtUiServices::GetClock() { return SteadyClock(); }

}  // namespace tavlo
