/*
 * Fills the strip with a vertical gradient and turns mouse events into signals with global
 * positions. It moves nothing itself: dragging is left to whoever is connected.
 */
#include "app/MoveStrip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace lv {

TMoveStrip::TMoveStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImgSoloParaMoverVentana"));
    // Qt no longer clears the background first, so paintEvent() has to cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMoveStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0.0, QColor(0xfb, 0xfc, 0xfe));
    g.setColorAt(0.55, QColor(0xea, 0xee, 0xf4));
    g.setColorAt(1.0, QColor(0xd9, 0xdf, 0xe8));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xb4, 0xbe, 0xcc));
    // The last row inside the strip: y = 29 for a height of 30.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void TMoveStrip::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->button(), event->globalPosition().toPoint());
    // The right button opens the menu: leave the event to the context-menu handling.
    if (event->button() == Qt::RightButton)
        event->ignore();
}

void TMoveStrip::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is not turned on here, and without it Qt sends moves only while a button is
    // down.
    emit moved(event->globalPosition().toPoint());
}

void TMoveStrip::mouseReleaseEvent(QMouseEvent*)
{
    emit released();
}

} // namespace lv
