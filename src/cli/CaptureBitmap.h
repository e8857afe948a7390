#pragma once
// Turns a decoded picture into what a screen grab on a display of the given
// depth produces: a device-dependent bitmap in the display's pixel format.
#include "platform/Bitmap.h"

#include <cstdint>

namespace lv::cli {

// The capture's pixel format for a display depth of 32, 24 or 16 bits.
// Raises InvalidGraphic for any other depth.
PixelFormat CaptureFormat(int depth);

// One row of `width` pixels of 3 bytes each (red, green, blue when `rgbOrder`,
// else blue, green, red) written in `format`: 32 bits as blue, green, red and
// a zero byte; 24 as blue, green, red; 16 as 5-6-5 words (the low bits of each
// channel dropped).
void WriteCaptureRow(const std::uint8_t* src, bool rgbOrder, PixelFormat format, int width, std::uint8_t* dst);

// `picture` is 24-bit.
Bitmap MakeCaptureBitmap(const Bitmap& picture, int depth);

} // namespace lv::cli
