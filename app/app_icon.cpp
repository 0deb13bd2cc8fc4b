#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace tavlo {

// A green interface board with its connector and a cutting blade across it.
// packaging/icons/tavlo.svg is the same drawing, for the desktop.
QPixmap DrawAppIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(QColor(20, 70, 30), 1));
    painter.setBrush(QColor(40, 140, 60));
    painter.drawRoundedRect(QRectF(3, 6, 26, 20), 2, 2);
    painter.setBrush(QColor(30, 30, 30));
    painter.drawRect(QRectF(11, 11, 10, 10));  // the microcontroller
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(QRectF(0.5, 12, 4, 8));  // the USB connector
    painter.setPen(QPen(QColor(220, 170, 30), 1.5));
    for (int pin = 0; pin < 4; ++pin) {
        painter.drawLine(QPointF(13 + 2 * pin, 9), QPointF(13 + 2 * pin, 11));
        painter.drawLine(QPointF(13 + 2 * pin, 21), QPointF(13 + 2 * pin, 23));
    }
    painter.setPen(QPen(QColor(180, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24, 3), QPointF(30, 29));  // the blade
    return pixmap;
}

QIcon AppIcon() {
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32, 48}) {
            made.addPixmap(DrawAppIcon(size));
        }
        return made;
    }();
    return icon;
}

}  // namespace tavlo
