#pragma once
// Row conversions between the pixel layouts of PixelFormat.h: the inner loops
// of reading a picture into a capture, of a capture's way to 24 bits and of
// every output that needs another layout than the bitmap has. Each reads and
// writes only the row's own pixels; the three-and-four-byte ones use 16-byte
// shuffles where the processor has them.
//
// Unless a function says otherwise, `src` and `dst` must not overlap.
#include "platform/PixelFormat.h"

#include <cstdint>

namespace lv {

// `width` pixels of three bytes (red, green, blue when `swapRedBlue`, else
// blue, green, red) become blue, green, red and a zero byte each.
void ExpandRowTo32(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst);

// `width` pixels of four bytes lose the fourth. `dst` may be `src` or lie
// before it in the same buffer: every byte is read before it is written over.
void PackRowTo24(const std::uint8_t* src, int width, std::uint8_t* dst);

// `width` pixels of four bytes are copied with the fourth byte set to 0.
void CopyRow32ZeroingFourth(const std::uint8_t* src, int width, std::uint8_t* dst);
// `width` pixels of three bytes (red, green, blue when `swapRedBlue`, else
// blue, green, red) become blue, green, red.
void CopyRow24(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst);

// `width` 16-bit words of `format` (Bits15 or Bits16) become blue, green,
// red. Each channel widens to 8 bits by repeating its top bits below it, so
// that a full channel stays full (31 becomes 255, 16 becomes 132). The unused
// top bit of a Bits15 word is ignored.
void ExpandWordRowTo24(const std::uint8_t* src, PixelFormat format, int width, std::uint8_t* dst);

// `width` pixels of three bytes (red, green, blue when `swapRedBlue`, else
// blue, green, red) become 16-bit words of `format` (Bits15 or Bits16), each
// channel keeping its top bits.
void PackRowToWords(const std::uint8_t* src, bool swapRedBlue, PixelFormat format, int width, std::uint8_t* dst);

// `width` colour table indices of `format` (Bits1, Bits4 or Bits8) become one
// byte each.
void UnpackIndexRow(const std::uint8_t* src, PixelFormat format, int width, std::uint8_t* dst);

// The reverse: `width` indices of one byte each, of which only the bits
// `format` (Bits1, Bits4 or Bits8) holds count, packed into `format`. Bits of
// the last byte past the row's last pixel come out zero; no byte after it is
// written.
void PackIndexRow(const std::uint8_t* indices, PixelFormat format, int width, std::uint8_t* dst);

} // namespace lv
