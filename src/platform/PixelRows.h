#pragma once
// Row conversions between three-byte and four-byte pixels: the inner loops of
// reading a picture into a capture and of a capture's way to 24 bits. Each
// reads and writes only the row's own pixels, and uses 16-byte shuffles where
// the processor has them.
#include <cstdint>

namespace lv {

// `width` pixels of three bytes (red, green, blue when `swapRedBlue`, else
// blue, green, red) become blue, green, red and a zero byte each. The rows
// must not overlap.
void ExpandRowTo32(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst);

// `width` pixels of four bytes lose the fourth. `dst` may be `src` or lie
// before it in the same buffer: every byte is read before it is written over.
void PackRowTo24(const std::uint8_t* src, int width, std::uint8_t* dst);

} // namespace lv
