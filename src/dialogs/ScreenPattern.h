#pragma once
// The about box's hidden picture: every pixel (x, y) takes the colour value
// x * x * y, a 32-bit number that wraps on overflow, read as red in its low
// byte, then green, then blue (its top byte is not used).
#include <QImage>
#include <QSize>

#include <cstdint>

namespace lv {

// Colour value of one pixel of the pattern.
constexpr std::uint32_t ScreenPatternValue(std::uint32_t x, std::uint32_t y)
{
    return x * x * y;   // unsigned: wraps modulo 2^32 by definition
}

// The whole pattern in QImage::Format_RGB32; a null image for an empty size.
QImage ScreenPattern(QSize size);

} // namespace lv
