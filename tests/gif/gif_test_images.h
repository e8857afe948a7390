#pragma once
// Small bitmaps for the encoder's tests.
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <vector>

namespace lv::gif::testing {

// A 24-bit bitmap from colours listed row by row, top row first.
inline lv::Bitmap make24(int width, int height, const std::vector<TPaletteEntry>& pixels)
{
    lv::Bitmap b(width, height, lv::PixelFormat::Bits24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            const TPaletteEntry& c = pixels[static_cast<std::size_t>(y * width + x)];
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }
    return b;
}

// A bitmap of one colour in any true-colour format.
inline lv::Bitmap makeSolid(int width, int height, TPaletteEntry c, lv::PixelFormat format = lv::PixelFormat::Bits24)
{
    lv::Bitmap b(width, height, lv::PixelFormat::Bits24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }
    b.setPixelFormat(format);
    return b;
}

// Deterministic pseudo-random colours with runs, like a screen picture:
// `distinct` colours drawn from a small generator, each repeated 1 to 8 times.
inline std::vector<TPaletteEntry> noisyPixels(std::size_t count, std::uint32_t seed, unsigned channelMask = 0xFF)
{
    std::vector<TPaletteEntry> out;
    out.reserve(count);
    std::uint32_t s = seed;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    while (out.size() < count) {
        const std::uint32_t v = next();
        const TPaletteEntry c{static_cast<std::uint8_t>(v & channelMask), static_cast<std::uint8_t>((v >> 8) & channelMask),
            static_cast<std::uint8_t>((v >> 16) & channelMask)};
        for (std::uint32_t n = 1 + (next() & 7); n > 0 && out.size() < count; --n)
            out.push_back(c);
    }
    return out;
}

} // namespace lv::gif::testing
