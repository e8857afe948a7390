#pragma once
// Settings and small types shared across the GIF encoder's units.
#include <cstdint>
#include <vector>

namespace lv::gif {

// How a bitmap that is not already 1, 4 or 8 bits per pixel is reduced to a palette.
enum class TColorReduction : std::uint8_t {
    NoReduction = 0,
    System20 = 1,
    Halftone256 = 2,
    SystemGray4 = 3,
    BlackWhite = 4,
    GrayScale256 = 5,
    Netscape216 = 6,
    Optimized = 7,
    OptimizedWithSystemColors = 8,
    CustomPalette = 9,
};

// How each pixel's palette entry is chosen during the reduction.
enum class TDitherMode : std::uint8_t {
    Nearest = 0,
    FloydSteinberg = 1,
    Stucki = 2,
    Sierra = 3,
    JaJuNi = 4,
    SteveArche = 5,
    Burkes = 6,
};

// How closely an animation's frames are kept. Exact: every pixel as
// grabbed, once the colours fit in a table. Compact: each pixel within a
// small tolerance of its grabbed colour in every channel
// (TGIFAnimationWriter::kCompactTolerance), and exact where it stands out
// from its neighbours (the strokes of text, the sides of an edge); changes
// within the tolerance are no changes, and the code stream takes a near
// colour where that makes a string longer. Where a frame has more colours
// than merge into a table within the tolerance (a photograph), the pixels
// left out keep the nearest colour of the table until they change.
enum class TGIFQuality : std::uint8_t { Exact, Compact };

// One palette entry.
struct TPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// An ordered list of 1 to 256 colours; a pixel value is an index into it.
using TPalette = std::vector<TPaletteEntry>;

} // namespace lv::gif
