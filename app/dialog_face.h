#pragma once
// The face a dialog template's text is drawn in. A template names a Windows face
// alias ("MS Shell Dlg"); the window is drawn in a face the system has that looks
// like it, so that Windows, Wine and Linux lay the dialog out alike.

#include <QString>

namespace tavlo {

// The family that draws a template's face: a face the system has, the closest
// to the one the template names.
QString DialogFaceFamily(const QString& templateFace);

// The application's face (menus, boxes, the windows built without a template),
// when the system lacks it, replaced by the likest face it has, at its size.
void UseAnApplicationFaceTheSystemHas();

// The face the system maps a face alias to ("MS Shell Dlg" to the face its font
// substitutes name), or an empty string where the system has no such table. One
// source per system.
QString SystemFaceFor(const QString& alias);

}  // namespace tavlo
