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

// Fixed-pitch faces, the likest to Windows' own first.
constexpr const char* kLikeFixedFaces[] = {"Courier New",      "Consolas",        "Lucida Console",
                                           "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"};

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

QFont FixedPitchFace() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (SystemHasFace(font.family())) {
        return font;
    }
    for (const char* face : kLikeFixedFaces) {
        if (SystemHasFace(QString::fromLatin1(face))) {
            font.setFamily(QString::fromLatin1(face));
            break;
        }
    }
    return font;
}

void DrawBorderAsLine(QAbstractScrollArea& view) {
    // The view alone: its headers and scroll bars keep the style's own look.
    view.setProperty("lineBorder", true);
    view.setStyleSheet(QStringLiteral("[lineBorder=\"true\"] { border: 1px solid palette(mid); }"));
}

void UseAnApplicationFaceTheSystemHas() {
    QFont font = QApplication::font();
    if (!SystemHasFace(font.family())) {
        font.setFamily(DialogFaceFamily(font.family()));
        QApplication::setFont(font);
    }
}

}  // namespace tavlo
