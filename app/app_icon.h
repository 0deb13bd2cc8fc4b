#pragma once
#include <QIcon>

namespace tavlo {
// The application's icon (resource 128), drawn by the program itself.
QIcon AppIcon();
}  // namespace tavlo
