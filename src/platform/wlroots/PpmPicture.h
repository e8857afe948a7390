#pragma once
// The pictures grim writes with `-t ppm`: a binary PPM (P6) with 8-bit
// samples, red, green, blue, rows from the top.
#include "platform/Bitmap.h"

#include <QPoint>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <span>

namespace lv {

struct PpmPicture {
    QSize size;
    std::span<const std::uint8_t> samples; // width * height * 3 bytes, no row padding
};

// The picture `file` holds. Raises DesktopError(Refused) naming what is wrong
// when it is not a whole P6 image with a maximum sample value of 255: grim
// cut short gives a file too short for its header's size.
PpmPicture ParsePpm(std::span<const std::uint8_t> file);

// Writes `picture` into the 32-bit bitmap `target` (blue, green, red, 0, as
// X11 grabs fill it) with its top left corner at `at`; the picture must lie
// inside the bitmap.
void CopyPpmInto(const PpmPicture& picture, Bitmap& target, QPoint at);

} // namespace lv
