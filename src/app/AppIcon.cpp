#include "app/AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace lv {

QIcon AppIcon()
{
    // Rendered here, into the sizes task bars and window switchers ask for,
    // rather than left to Qt's SVG icon plugin, a package of its own that
    // nothing makes sure is installed.
    QSvgRenderer renderer(QStringLiteral(":/lentevisor/lentevisor.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace lv
