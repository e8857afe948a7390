#pragma once
// Reduction of a bitmap to an 8-bit palette bitmap, and the palettes it uses.
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"

namespace lv::gif {

class TDIBReader;

// Returns a new bitmap, as large as `source`, of 8 bits per pixel whose values
// index the palette that `reduction` chooses; its colour table has 256 slots,
// the palette's entries then black. Unless `reduction` is NoReduction, the
// source is converted to 24 bits per pixel in place and stays so.
//
// - NoReduction gives a 24-bit copy and leaves the source as it is.
// - `reductionBits` (palette of 2^bits colours) is used by Optimized only,
//   which refuses values outside 1..8 with a GIFException before touching
//   the source.
// - CustomPalette uses a copy of `customPalette` (at most 256 entries).
// - A reduction or dither value outside its enumeration, or a palette
//   without entries, gives an empty bitmap.
// The source must hold at least one pixel (an empty one fails with
// "Invalid image dimensions").
lv::Bitmap ReduceToPalette(lv::Bitmap& source, TColorReduction reduction, TDitherMode dither, int reductionBits,
    const TPalette* customPalette = nullptr);

// The twenty static system colours: ten low, then ten high.
TPalette BuildSystemPalette();
// 256 greys, entry i = (i, i, i).
TPalette BuildGrayRampPalette();
// Black, white.
TPalette BuildBlackWhitePalette();
// Black, grey 128, grey 192, white.
TPalette BuildSystemGray4Palette();
// The 6×6×6 cube of steps of 51: entry r·36 + g·6 + b is (51r, 51g, 51b).
TPalette BuildNetscapePalette();
// 256 entries: the ten low system colours, the 216-colour cube, twenty more
// greys, the ten high system colours.
TPalette BuildHalftonePalette();

// The octree colours of the reader's 24-bit image.
// Without system colours: exactly `colorCount` (1..256) entries, the octree's
// colours first. With system colours (`colorCount` unused): 256 entries, the
// ten low system colours, up to 236 octree colours, the ten high system
// colours. Slots the octree leaves unfilled repeat its last colour, so they
// never win a match over it.
TPalette BuildOptimizedPalette(TDIBReader& reader, int colorCount, int treeDepth, bool withSystemColors);
// The same over a bitmap, which is converted to 24 bits per pixel in place.
TPalette BuildOptimizedPaletteForBitmap(lv::Bitmap& bitmap, int colorCount, int treeDepth, bool withSystemColors);

} // namespace lv::gif
