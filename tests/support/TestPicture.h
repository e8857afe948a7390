#pragma once
// The standard test picture of the writer and command-line tests:
// asymmetric, with red beside blue, so flips, swapped channels and lost
// padding show.
#include "platform/Bitmap.h"

#include <cstdint>

namespace lv::test {

struct Color {
    std::uint8_t r, g, b;
};
// The colour of pixel (x, y) of a width × height test picture.
Color TestPictureColor(int x, int y, int width, int height);
// A 24-bit picture of the test colours.
lv::Bitmap TestPicture(int width, int height);
// The test picture as a device-dependent capture of the given format (32, 24
// or 16 bits 5-6-5; 15 bits 5-5-5).
lv::Bitmap TestCapture(int width, int height, lv::PixelFormat format);

} // namespace lv::test
