#include <QSettings>

#include "app/dialog_face.h"

namespace tavlo {

QString SystemFaceFor(const QString& alias) {
    // Windows maps "MS Shell Dlg" to its dialog face through this table (Microsoft
    // Sans Serif on Windows, Tahoma under Wine).
    const QSettings substitutes(
        QStringLiteral(
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    return substitutes.value(alias).toString();
}

}  // namespace tavlo
