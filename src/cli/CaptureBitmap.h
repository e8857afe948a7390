#pragma once
// Turns a decoded picture into what a screen grab on a display of the given
// depth produces: a device-dependent bitmap in the display's pixel format.
#include "platform/Bitmap.h"

namespace lv::cli {

// depth 32: blue, green, red and a zero byte; 24: blue, green, red;
// 16: 5-6-5 words (the low bits of each channel dropped). `picture` is 24-bit.
Bitmap MakeCaptureBitmap(const Bitmap& picture, int depth);

} // namespace lv::cli
