#pragma once
// The pixels a compositor copied into our buffer, written into a 32-bit
// bitmap (blue, green, red, 0, as X11 grabs fill it). No Wayland here: the
// copy's layout is all these need.
#include "platform/Bitmap.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lv {

// wl_shm's codes of the formats we read: both are blue, green, red and one
// more byte in memory (alpha, or unused).
inline constexpr std::uint32_t kShmArgb8888 = 0;
inline constexpr std::uint32_t kShmXrgb8888 = 1;

bool IsReadableShmFormat(std::uint32_t format);
// "AB24" for a format code that is a fourcc, the number for the others.
std::string ShmFormatName(std::uint32_t format);

struct CopiedPixels {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    bool yInvert = false; // rows from the bottom
};

// Writes `from` into the part `to` of `target` (which must lie inside it):
// pixel for pixel when the sizes agree; a whole number of pixels a side
// smaller, each the mean of its square of pixels (an output at scale 2 in an
// area whose other output has scale 1); else the nearest pixel.
void WritePixelsInto(const CopiedPixels& from, Bitmap& target, const QRect& to);

} // namespace lv
