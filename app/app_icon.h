#pragma once
#include <QIcon>
#include <QPixmap>

namespace tavlo {
// The application's icon (resource 128), drawn by the program itself.
QIcon AppIcon();
// The icon at one size in pixels (the desktop's PNGs are rendered from it).
QPixmap DrawAppIcon(int size);
}  // namespace tavlo
