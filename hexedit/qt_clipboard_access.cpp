#include "hexedit/qt_clipboard_access.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tavlo {

bool QtClipboardAccess::Available() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::optional<std::string> QtClipboardAccess::ReadText() {
    if (!Available()) {
        return std::nullopt;
    }
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtClipboardAccess::ReplaceText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto copy = new QMimeData;
    if (const QMimeData* current = clipboard->mimeData()) {
        for (const QString& format : current->formats()) {
            // Every spelling of plain text is the entry being replaced; leaving an
            // old one behind would offer the old text under another name.
            if (format.startsWith(QLatin1String("text/plain"))) {
                continue;
            }
            copy->setData(format, current->data(format));
        }
        // Images and colours live as variants and do not survive the byte copy.
        if (current->hasImage()) {
            copy->setImageData(current->imageData());
        }
        if (current->hasColor()) {
            copy->setColorData(current->colorData());
        }
    }
    copy->setText(QString::fromStdString(text));
    // The clipboard owns the new data and deletes the old: read it all first.
    clipboard->setMimeData(copy);
}

std::optional<std::string> QtClipboardAccess::SelectionText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        return std::nullopt;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return clipboard->text(QClipboard::Selection).toStdString();
}

}  // namespace tavlo
