#pragma once
// What the program's windows share in their dealings with Qt: texts, kept as
// UTF-8 everywhere below the window, become QString in one way; and every
// dialog has the same frame.

#include <QString>
#include <Qt>
#include <string_view>

namespace tavlo {

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A caption, the system menu and a close button: no help button, no resizing.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace tavlo
