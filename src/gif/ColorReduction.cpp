/*
 * A bitmap becomes 8-bit indices in three steps: a palette is fixed or built from the picture's
 * colours, a matcher is made for it, and the pixels are mapped either row by row through the
 * matcher or one at a time through a dither engine. Making the reader converts the source to 24
 * bits, which both the palette and the mapping rely on. Cases that yield no usable palette or
 * dither mode leave with the still empty result, before a writer exists.
 */
#include "gif/ColorReduction.h"

#include "gif/ColorLookup.h"
#include "gif/ColorQuantizer.h"
#include "gif/DIB.h"
#include "gif/Dither.h"
#include "gif/GIFException.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace lv::gif {

namespace {

constexpr int kSystemLowCount = 10;
// Together with the twenty system colours this fills 256 entries.
constexpr int kQuantizedWithSystem = 236;

// The walk through a dither engine, which decides the column of each pixel.
void MapWithEngine(TDitherEngine& engine, TDIBReader& reader, TDIBWriter& writer, int height)
{
    const int width = engine.RowWidth();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = reader.GetRow(y);
        std::uint8_t* out = writer.GetRow(y);
        // The engine may walk a row in either direction, so leaving it on either side ends the
        // row. DitherPixel has to move the column on; nothing else in this loop does.
        while (engine.CurrentColumn() >= 0 && engine.CurrentColumn() < width) {
            const int x = engine.CurrentColumn();
            // A pixel is three bytes, blue first, while the engine takes red first.
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
            out[x] = engine.DitherPixel(p[2], p[1], p[0]);
        }
        engine.NextRow();
    }
}

// An absent result means `reduction` chose no palette; a missing custom palette gives one without
// entries instead. The caller turns both into an empty bitmap, the second through the matcher's
// colour count.
std::optional<TPalette> BuildPalette(TColorReduction reduction, TDIBReader& reader, lv::Bitmap& source,
    int reductionBits, const TPalette* customPalette)
{
    switch (reduction) {
    case TColorReduction::System20: return BuildSystemPalette();
    case TColorReduction::Halftone256: return BuildHalftonePalette();
    case TColorReduction::SystemGray4: return BuildSystemGray4Palette();
    case TColorReduction::BlackWhite: return BuildBlackWhitePalette();
    case TColorReduction::GrayScale256: return BuildGrayRampPalette();
    case TColorReduction::Netscape216: return BuildNetscapePalette();
    case TColorReduction::Optimized: return BuildOptimizedPalette(reader, 1 << reductionBits, 8, false);
    case TColorReduction::OptimizedWithSystemColors: return BuildOptimizedPaletteForBitmap(source, 256, 8, true);
    case TColorReduction::CustomPalette: return customPalette ? *customPalette : TPalette{};
    case TColorReduction::NoReduction: break;
    }
    return std::nullopt;
}

} // namespace

TPalette BuildOptimizedPalette(TDIBReader& reader, int colorCount, int treeDepth, bool withSystemColors)
{
    if (!withSystemColors && (colorCount < 1 || colorCount > 256))
        RaiseGIFError(sInvalidColorLimit);
    const int limit = withSystemColors ? kQuantizedWithSystem : colorCount;
    const int first = withSystemColors ? kSystemLowCount : 0;

    TColorQuantizer quantizer(limit, treeDepth);
    quantizer.ScanImage(reader);
    const std::vector<lv::RGBQuad> colors = quantizer.ExtractColors();

    TPalette palette;
    palette.reserve(withSystemColors ? 256 : static_cast<std::size_t>(colorCount));
    if (withSystemColors) {
        const TPalette system = BuildSystemPalette();
        palette.assign(system.begin(), system.begin() + kSystemLowCount);
    }
    for (const lv::RGBQuad& q : colors)
        palette.push_back({q.red, q.green, q.blue});
    // The quantizer yields fewer colours than its limit when the image has
    // fewer; the rest of the block repeats the last one (black if none).
    const TPaletteEntry filler = colors.empty() ? TPaletteEntry{} : palette.back();
    // With system colours this pads to 10 + 236 = 246 entries, so the ten high ones land at 246 to
    // 255 however few colours the octree gave.
    palette.resize(static_cast<std::size_t>(first + limit), filler);
    if (withSystemColors) {
        const TPalette system = BuildSystemPalette();
        palette.insert(palette.end(), system.begin() + kSystemLowCount, system.end());
    }
    return palette;
}

TPalette BuildOptimizedPaletteForBitmap(lv::Bitmap& bitmap, int colorCount, int treeDepth, bool withSystemColors)
{
    TDIBReader reader(bitmap, lv::PixelFormat::Bits24);
    return BuildOptimizedPalette(reader, colorCount, treeDepth, withSystemColors);
}

lv::Bitmap ReduceToPalette(lv::Bitmap& source, TColorReduction reduction, TDitherMode dither, int reductionBits,
    const TPalette* customPalette)
{
    // This exit comes before the reader is made, since making it would convert the source.
    if (reduction == TColorReduction::NoReduction) {
        lv::Bitmap copy = source;
        copy.setPixelFormat(lv::PixelFormat::Bits24);
        return copy;
    }
    // 2^bits entries: more than 8 would overflow the 256-slot colour table and
    // the 8-bit indices, less than 1 is no palette.
    if (reduction == TColorReduction::Optimized && (reductionBits < 1 || reductionBits > 8))
        RaiseGIFError(sInvalidReductionBits);

    lv::Bitmap result;
    TDIBReader reader(source, lv::PixelFormat::Bits24);
    const std::optional<TPalette> palette = BuildPalette(reduction, reader, source, reductionBits, customPalette);
    if (!palette)
        return result;
    const std::unique_ptr<TColorLookup> matcher = CreateColorLookup(reduction, *palette);
    if (matcher->ColorCount() == 0)
        return result;
    if (static_cast<int>(dither) > static_cast<int>(TDitherMode::Burkes))
        return result;

    const int width = reader.Width();
    const int height = reader.Height();
    // The writer keeps a pointer to the palette and reads it when the first row is requested, so
    // the palette must still be alive then.
    TDIBWriter writer(result, lv::PixelFormat::Bits8, width, height, &*palette);
    if (dither == TDitherMode::Nearest) {
        // Each pixel's own colour, a row at a time. Rows alternate direction
        // exactly as the plain dither engine walks them, since a caching
        // matcher's answers depend on the order.
        for (int y = 0; y < height; ++y)
            matcher->IndexRow(reader.GetRow(y), width, (y & 1) != 0, writer.GetRow(y));
    } else {
        const std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dither, width, *matcher);
        MapWithEngine(*engine, reader, writer, height);
    }
    // Left to the writer's destructor, the pixels would be stored only after `return` has formed
    // the return value, and a failure would be swallowed.
    writer.StoreIntoBitmap();
    return result;
}

} // namespace lv::gif
