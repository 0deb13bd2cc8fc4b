#include "app/dialog_face.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace tavlo {
namespace {

// Whether the system has a face of that family. When it has none, the toolkit
// draws with one of its own choosing, which need not be a face for text: where
// only a few fonts are installed it can be a mathematical face whose letters a
// line edit does not draw at all.
bool SystemHasFace(const QString& family) {
    return !family.isEmpty() &&
           QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

// Sans-serif faces of about the dialog face's size, the likest first.
constexpr const char* kLikeFaces[] = {
    "Microsoft Sans Serif", "Tahoma",          "Segoe UI", "Arial",
    "DejaVu Sans",          "Liberation Sans", "Noto Sans"};

}  // namespace

QString DialogFaceFamily(const QString& templateFace) {
    // The face the system maps the alias to; else the alias, when it is a face
    // here; else the system's own face for windows; else the first like face
    // the system has.
    QStringList candidates{SystemFaceFor(templateFace), templateFace,
                           QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    for (const char* face : kLikeFaces) {
        candidates.append(QString::fromLatin1(face));
    }
    for (const QString& candidate : candidates) {
        if (SystemHasFace(candidate)) {
            return candidate;
        }
    }
    return templateFace;
}

void UseAnApplicationFaceTheSystemHas() {
    QFont font = QApplication::font();
    if (!SystemHasFace(font.family())) {
        font.setFamily(DialogFaceFamily(font.family()));
        QApplication::setFont(font);
    }
}

}  // namespace tavlo
