#pragma once
// Copies pixels of the X screen into a capture bitmap.
#include "platform/Bitmap.h"

#include <QRect>

namespace lv {

// The pixels of `rootRect` (root-window coordinates, device pixels) as a
// device-dependent bitmap in the display's own pixel format: 32 bits (blue,
// green, red, 0) on a 24-bit display, 16 bits 5-6-5 on a 16-bit one, 15 bits
// on a 15-bit one, 8 bits with the colour map's table on an 8-bit one. Parts
// of the rectangle off the screen stay white. An empty rectangle gives an
// empty bitmap. Raises OutOfResourcesError when the server refuses the copy or
// there is no X display.
Bitmap GrabScreen(const QRect& rootRect);

// The whole root window; empty when there is no X display.
QRect ScreenRect();

} // namespace lv
