#pragma once
// How the windows are drawn alike on every system. A template names a Windows
// face alias ("MS Shell Dlg"); the window is drawn in a face the system has that
// looks like it, so that Windows, Wine and Linux lay the dialog out alike. Views
// draw their border as a line of their own.

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

namespace tavlo {

// The family that draws a template's face: a face the system has, the closest
// to the one the template names.
QString DialogFaceFamily(const QString& templateFace);

// The application's face (menus, boxes, the windows built without a template),
// when the system lacks it, replaced by the likest face it has, at its size.
void UseAnApplicationFaceTheSystemHas();

// The system's fixed-pitch face for words and addresses, or, when the system
// lacks it, the first like face it has, at the fixed face's size.
QFont FixedPitchFace();

// The view's border drawn as a plain line, as the group boxes' are: a theme's
// border, drawn at 100 % and scaled, loses its top and left lines at 150 %.
void DrawBorderAsLine(QAbstractScrollArea& view);

// The face the system maps a face alias to ("MS Shell Dlg" to the face its font
// substitutes name), or an empty string where the system has no such table. One
// source per system.
QString SystemFaceFor(const QString& alias);

}  // namespace tavlo
