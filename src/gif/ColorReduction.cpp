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
constexpr int kQuantizedWithSystem = 236;

// The plain walk: each pixel's own colour, matched on the concrete matcher so
// the call inlines. Rows alternate direction exactly as the plain dither
// engine walks them, since the cached matcher's answers depend on the order.
template <class Matcher>
void MapNearest(Matcher& matcher, TDIBReader& reader, TDIBWriter& writer, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = reader.GetRow(y);
        std::uint8_t* dst = writer.GetRow(y);
        if ((y & 1) == 0) {
            for (int x = 0; x < width; ++x, src += 3)
                dst[x] = matcher.Index(src[2], src[1], src[0]);
        } else {
            src += 3 * static_cast<std::size_t>(width - 1);
            for (int x = width - 1; x >= 0; --x, src -= 3)
                dst[x] = matcher.Index(src[2], src[1], src[0]);
        }
    }
}

// The walk through a dither engine, which decides the column of each pixel.
void MapWithEngine(TDitherEngine& engine, TDIBReader& reader, TDIBWriter& writer, int height)
{
    const int width = engine.RowWidth();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = reader.GetRow(y);
        std::uint8_t* out = writer.GetRow(y);
        while (engine.CurrentColumn() >= 0 && engine.CurrentColumn() < width) {
            const int x = engine.CurrentColumn();
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
            out[x] = engine.DitherPixel(p[2], p[1], p[0]);
        }
        engine.NextRow();
    }
}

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
    TDIBWriter writer(result, lv::PixelFormat::Bits8, width, height, &*palette);
    if (dither == TDitherMode::Nearest) {
        if (auto* fast = dynamic_cast<TFastColorLookup*>(matcher.get())) {
            // MapNearest's walk, a row at a time: odd rows from the right.
            for (int y = 0; y < height; ++y)
                fast->IndexRow(reader.GetRow(y), width, (y & 1) != 0, writer.GetRow(y));
        } else if (auto* cube = dynamic_cast<TNetscapeColorLookup*>(matcher.get()))
            MapNearest(*cube, reader, writer, width, height);
        else if (auto* grays = dynamic_cast<TGrayScaleLookup*>(matcher.get()))
            MapNearest(*grays, reader, writer, width, height);
        else
            MapNearest(dynamic_cast<TMonochromeLookup&>(*matcher), reader, writer, width, height);
    } else {
        const std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dither, width, *matcher);
        MapWithEngine(*engine, reader, writer, height);
    }
    writer.StoreIntoBitmap();
    return result;
}

} // namespace lv::gif
