/*
 * Draws the toolbar's pictures with vector strokes, so that one description serves every size.
 * LoadToolbarIcon asks render() for two pixmaps, and render() scales a painter to the 16-unit grid
 * and hands it to the drawing function of the icon chosen. Those functions set the pens and
 * brushes they need, and later shapes cover earlier ones, so the order of the calls is part of the
 * picture.
 */
#include "app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lv {

namespace {

const QColor kInk(0x2f, 0x3b, 0x4c);
const QColor kBlue(0x2f, 0x74, 0xd0);
const QColor kLightBlue(0xa9, 0xcc, 0xf5);

// Each picture is drawn on a 16 x 16 grid; the painter is scaled to the pixmap.
void drawFolder(QPainter& p)
{
    // Outlines sit on half units: a pen 1 wide centred on 1.5 covers 1 to 2, a whole pixel at size
    // 16, and stays sharp under antialiasing.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x12), 1));
    p.setBrush(QColor(0xf0, 0xb9, 0x3b));
    p.drawPath(back);
    // Drawn second, over the back's lower part; the pen set above still applies.
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(14.5, 13.5);
    front.closeSubpath();
    p.setBrush(QColor(0xfb, 0xd6, 0x6f));
    p.drawPath(front);
}

void drawPin(QPainter& p)
{
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
    // The needle starts at 10.5, the lower edge of the collar (7.5 + 3), which is drawn afterwards
    // over its rounded end.
    p.drawLine(QPointF(8, 10.5), QPointF(8, 15));
    p.setPen(QPen(QColor(0x9e, 0x1f, 0x1f), 1));
    p.setBrush(QColor(0xe0, 0x3c, 0x3c));
    p.drawRoundedRect(QRectF(5, 1.5, 6, 6), 1.5, 1.5);
    p.drawRect(QRectF(3.5, 7.5, 9, 3));
}

void drawFullScreen(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kInk);
    p.drawRect(QRectF(6.5, 12.5, 3, 1.5));
    p.drawRect(QRectF(4.5, 14, 7, 1));
    p.setBrush(QColor(0x3a, 0x46, 0x58));
    // Painted after the stand, whose top edge at 12.5 it shares, so the casing's outline lies on
    // top.
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 10), 1, 1);
    QLinearGradient screen(0, 3.5, 0, 11.5);
    screen.setColorAt(0, kLightBlue);
    screen.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(2, 4, 12, 7));
}

void drawActiveWindow(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Without a pen, fills use whole units: this bar starts at 2, just where the window's outline
    // (1 to 2) ends.
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11.5, 3.8, 1.5, 1.4));
    p.setBrush(QColor(0xd6, 0xe2, 0xf0));
    p.drawRect(QRectF(3.5, 8, 5, 1));
    p.drawRect(QRectF(3.5, 10, 8, 1));
}

void drawFrame(QPainter& p)
{
    // A viewfinder: four corner marks round a dashed rectangle.
    p.setPen(QPen(kBlue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 4.5, 9, 7));
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::SquareCap));
    // Left, top, right and bottom edges, and the arm's length: the top left arm runs from 1 to
    // 4.5, and the square cap adds 0.75 at each end.
    const qreal l = 1, t = 2, r = 15, b = 14, a = 3.5;
    p.drawLine(QPointF(l, t), QPointF(l + a, t));
    p.drawLine(QPointF(l, t), QPointF(l, t + a));
    p.drawLine(QPointF(r, t), QPointF(r - a, t));
    p.drawLine(QPointF(r, t), QPointF(r, t + a));
    p.drawLine(QPointF(l, b), QPointF(l + a, b));
    p.drawLine(QPointF(l, b), QPointF(l, b - a));
    p.drawLine(QPointF(r, b), QPointF(r - a, b));
    p.drawLine(QPointF(r, b), QPointF(r, b - a));
}

void drawMenu(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 4), QPointF(10, 4));
    p.drawLine(QPointF(2.5, 8), QPointF(10, 8));
    p.drawLine(QPointF(2.5, 12), QPointF(10, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    QPolygonF arrow;
    // Points down. The lines' round caps end at 10.8, which leaves a gap before the arrow at 11.5.
    arrow << QPointF(11.5, 7) << QPointF(15.5, 7) << QPointF(13.5, 10);
    p.drawPolygon(arrow);
}

QPixmap render(ToolbarIcon which, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 2, so a pen 1 wide covers two pixels.
    p.scale(size / 16.0, size / 16.0);
    switch (which) {
    case ToolbarIcon::Folder: drawFolder(p); break;
    case ToolbarIcon::Pin: drawPin(p); break;
    case ToolbarIcon::FullScreen: drawFullScreen(p); break;
    case ToolbarIcon::ActiveWindow: drawActiveWindow(p); break;
    case ToolbarIcon::Frame: drawFrame(p); break;
    case ToolbarIcon::Menu: drawMenu(p); break;
    }
    return pixmap;
}

} // namespace

QIcon LoadToolbarIcon(ToolbarIcon which)
{
    QIcon icon;
    icon.addPixmap(render(which, 16));
    // Lets QIcon use a sharp picture on dense screens rather than enlarge the small one.
    icon.addPixmap(render(which, 32));
    return icon;
}

} // namespace lv
