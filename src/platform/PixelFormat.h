#pragma once
// The pixel layouts a bitmap row can have. Rows hold their pixels from the
// left; the row conversions (PixelRows.h) are the code that knows these
// layouts bit by bit.
#include <cstdint>

namespace lv {

enum class PixelFormat : std::uint8_t {
    Bits1,  // colour table index, 8 pixels a byte, leftmost pixel in the high bit
    Bits4,  // colour table index, 2 pixels a byte, leftmost pixel in the high nibble
    Bits8,  // colour table index
    Bits15, // 16-bit little-endian word 0RRRRRGGGGGBBBBB
    Bits16, // 16-bit little-endian word RRRRRGGGGGGBBBBB
    Bits24, // blue, green, red
    Bits32, // blue, green, red, unused
};

} // namespace lv
