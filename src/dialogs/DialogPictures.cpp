/*
 * Paints each picture with QPainter on a transparent pixmap and returns it by value. The small
 * ones use pixel coordinates of a 16 x 16 square; the camera and the program's picture are laid
 * out on grids of 32 and 64 units and scaled to the size asked for. Later shapes cover earlier
 * ones, so the drawing order matters.
 */
#include "dialogs/DialogPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace lv {

namespace {

QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so what the shapes leave uncovered must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap OpenFilePicture()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner and a few lines of text.
    const QPolygonF sheet{{2.5, 0.5}, {10.5, 0.5}, {13.5, 3.5}, {13.5, 15.5}, {2.5, 15.5}};
    // With antialiasing, a 1 px line centred on a half coordinate fills one pixel row; on a whole
    // one it would blur over two.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 3.5));
    p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
    p.setPen(QPen(QColor(0, 100, 180), 1));
    // Gives three lines, at 6.5, 9.5 and 12.5.
    for (int y = 6; y <= 12; y += 3)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
    return pixmap;
}

QPixmap OpenFolderPicture()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    const QPolygonF back{{0.5, 3.5}, {5.5, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {0.5, 13.5}};
    // The back goes first so that the lighter front flap overlaps it.
    p.drawPolygon(back);
    p.setBrush(QColor(255, 225, 120));
    const QPolygonF front{{0.5, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}};
    p.drawPolygon(front);
    return pixmap;
}

QPixmap MailPicture()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(250, 250, 235));
    p.drawRect(QRectF(0.5, 3.5, 15, 10));
    p.drawPolyline(QPolygonF{{0.5, 3.5}, {8, 9.5}, {15.5, 3.5}});
    return pixmap;
}

QPixmap DeletePicture()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The round caps reach 1.5 px past the end points, so strokes from 3 to 13 still fit in 16.
    p.setPen(QPen(QColor(200, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
    return pixmap;
}

QPixmap CameraPicture(int size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale applies to pen widths too: at size 48 it is 1.5, and the 1.5 outline becomes 2.25
    // px.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(70, 70, 80));
    p.drawRoundedRect(QRectF(2, 9, 28, 19), 3, 3);
    p.drawRect(QRectF(11, 5, 10, 4));
    p.setBrush(QColor(200, 220, 240));
    p.drawEllipse(QPointF(16, 18.5), 6.5, 6.5);
    p.setBrush(QColor(40, 80, 140));
    p.drawEllipse(QPointF(16, 18.5), 3.5, 3.5);
    // The last rectangle is filled without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 60));
    p.drawRect(QRectF(5, 12, 4, 2.5));
    return pixmap;
}

QPixmap LentevisorPicture(int size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // Sky and hills seen through the viewfinder.
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(90, 160, 230));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.fillRect(QRectF(0, 0, 64, 64), sky);
    QPainterPath hills;
    hills.moveTo(0, 48);
    hills.cubicTo(16, 36, 28, 44, 40, 40);
    hills.cubicTo(50, 37, 58, 42, 64, 44);
    // Closes the hills' outline along the bottom edge so that it can be filled.
    hills.lineTo(64, 64);
    hills.lineTo(0, 64);
    hills.closeSubpath();
    p.fillPath(hills, QColor(60, 150, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 70));
    p.drawEllipse(QPointF(48, 16), 7, 7);
    // The viewfinder's corner marks and centre cross.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    // The marks lie 6 units from each edge (64 - 6 = 58) with arms of 12, so they run from 6 to 18
    // and from 46 to 58.
    const qreal a = 6, b = 58, l = 12;
    p.drawPolyline(QPolygonF{{a, a + l}, {a, a}, {a + l, a}});
    p.drawPolyline(QPolygonF{{b - l, a}, {b, a}, {b, a + l}});
    p.drawPolyline(QPolygonF{{a, b - l}, {a, b}, {a + l, b}});
    p.drawPolyline(QPolygonF{{b - l, b}, {b, b}, {b, b - l}});
    p.setPen(QPen(QColor(220, 30, 30), 2));
    p.drawLine(QPointF(32, 26), QPointF(32, 38));
    p.drawLine(QPointF(26, 32), QPointF(38, 32));
    return pixmap;
}

} // namespace lv
