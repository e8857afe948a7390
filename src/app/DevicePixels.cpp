#include "app/DevicePixels.h"

#include "platform/x11/ScreenGrab.h"

#include <QGuiApplication>
#include <QRectF>
#include <QScreen>

#include <cmath>

namespace lv {

namespace {

// The screen's rectangle as the X server has it: the same corner, the size scaled.
QRect deviceRectOf(const QScreen& screen, qreal scale)
{
    const QRect g = screen.geometry();
    return {g.topLeft(), g.size() * scale};
}

// One rectangle of a window's shape as Qt scales it for the server.
QRect scaled(const QRect& r, qreal scale)
{
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toRect();
}

const QScreen* screenWithLogical(const QPoint& p)
{
    if (const QScreen* s = QGuiApplication::screenAt(p))
        return s;
    return QGuiApplication::primaryScreen();
}

const QScreen* screenWithDevice(const QPoint& p, qreal scale)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (deviceRectOf(*s, scale).contains(p))
            return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

qreal DeviceScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPoint ToDevicePixels(const QPoint& logical)
{
    const qreal scale = DeviceScale();
    const QScreen* screen = screenWithLogical(logical);
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return origin + (logical - origin) * scale;
}

QPoint ToLogicalPixels(const QPoint& device)
{
    const qreal scale = DeviceScale();
    const QScreen* screen = screenWithDevice(device, scale);
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return origin + (device - origin) / scale;
}

QRect ToLogicalPixels(const QRect& device)
{
    return {ToLogicalPixels(device.topLeft()), ToLogicalSize(device.size(), DeviceScale())};
}

QSize ToLogicalSize(const QSize& device, qreal scale)
{
    return {qRound(device.width() / scale), qRound(device.height() / scale)};
}

QRect DeviceHole(const QRegion& mask, const QRect& hole, qreal scale)
{
    if (!hole.isValid())
        return {};
    QRegion shape;
    for (const QRect& r : mask)
        shape += scaled(r, scale);
    // What the shape leaves open round the hole; a pixel more on each side
    // catches an edge that the rounding moved outwards.
    const QRect around = scaled(hole.adjusted(-1, -1, 1, 1), scale) & scaled(mask.boundingRect(), scale);
    return (QRegion(around) - shape).boundingRect();
}

QSize DesktopLogicalSize()
{
    const QRect root = ScreenRect();
    if (!root.isEmpty()) {
        const qreal scale = DeviceScale();
        return {static_cast<int>(std::floor(root.width() / scale)), static_cast<int>(std::floor(root.height() / scale))};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize();
}

} // namespace lv
