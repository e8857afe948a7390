#pragma once
// Qt lays windows out in device-independent pixels; the X server, the screen
// grab and other programs' windows count device pixels. With a scale factor
// (QT_SCALE_FACTOR, or Xft.dpi above 96) Qt keeps each screen's top-left
// corner the same in both and scales what lies right of and below it; X11
// gives every screen the same factor.
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

class QScreen;

namespace lv {

// The factor between the two: device pixels per device-independent pixel.
qreal DeviceScale();

// Global positions between the two systems, on the screen the position lies on.
QPoint ToDevicePixels(const QPoint& logical);
QPoint ToLogicalPixels(const QPoint& device);
// A rectangle of device pixels in device-independent ones: its corner moved,
// its size divided.
QRect ToLogicalPixels(const QRect& device);

// The part of `hole` (window coordinates) that a window shaped by `mask`
// really leaves open on the X server, in device pixels from the window's
// corner. Qt hands the server each rectangle of the mask scaled on its own,
// so the hole's device edges follow from the mask's rectangles.
QRect DeviceHole(const QRegion& mask, const QRect& hole, qreal scale);

// A size in device pixels as device-independent ones, to the nearest pixel:
// exact at a whole factor for sizes it divides, one pixel off at most otherwise.
QSize ToLogicalSize(const QSize& device, qreal scale);

// The whole desktop (all monitors) in device-independent pixels: the largest
// a window can usefully be.
QSize DesktopLogicalSize();

} // namespace lv
