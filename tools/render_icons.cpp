// render_icons DIR: writes the application icon as DIR/<size>x<size>/tavlo.png
// for the desktop's hicolor sizes, from the very drawing the window uses.
// The results are kept in packaging/icons/; run it again when the icon changes:
//   QT_QPA_PLATFORM=offscreen build/tools/render_icons packaging/icons
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons DIR\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1").arg(size);
        const QString file = root.filePath(folder + QStringLiteral("/tavlo.png"));
        if (!root.mkpath(folder) || !tavlo::DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
