#pragma once
// What the screen shows, read back from the X server.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>

namespace lv::test {

// The colour of one pixel of the screen, whichever window shows it.
inline QColor ScreenPixel(const QPoint& at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace lv::test
