// The capture road: a device-dependent true-colour capture, one palette
// choice, AssignBitmap and the file, decoded by giflib and compared with what
// the reduction itself gives.
#include "GifTestSupport.h"
#include "support/Decoders.h"

#include "gif/ColorReduction.h"
#include "gif/GIFException.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace lv::gif::test {
namespace {

using lv::test::DecodedGif;
using lv::test::DecodeWithGiflib;

// 13 × 7 at 32 bits, as the screen gives it: red beside blue, a gradient, a
// grey ramp and a white corner, so flips, padding and channel swaps show.
lv::Bitmap Capture()
{
    lv::Bitmap b(13, 7, lv::PixelFormat::Bits32, true);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            std::uint8_t r = 0, g = 0, bl = 0;
            if (y == 0)
                r = 255; // top row red...
            else if (y == 1)
                bl = 255; // ...over a blue row
            else if (x < 6) {
                r = static_cast<std::uint8_t>(x * 50);
                g = static_cast<std::uint8_t>(y * 40);
                bl = static_cast<std::uint8_t>(255 - x * 40);
            } else if (x < 12) {
                r = g = bl = static_cast<std::uint8_t>((x - 6) * 45 + y);
            } else {
                r = g = bl = 255;
            }
            if (x == 0 && y == 6)
                g = 255; // one green pixel bottom left
            std::uint8_t* p = b.row(y) + 4 * x;
            p[0] = bl;
            p[1] = g;
            p[2] = r;
            p[3] = 0;
        }
    return b;
}

const TColorReduction kAllReductions[] = {TColorReduction::NoReduction, TColorReduction::System20,
    TColorReduction::Halftone256, TColorReduction::SystemGray4, TColorReduction::BlackWhite,
    TColorReduction::GrayScale256, TColorReduction::Netscape216, TColorReduction::Optimized,
    TColorReduction::OptimizedWithSystemColors};

TEST(CaptureRoad, EveryReductionDecodesToWhatTheReductionGives)
{
    for (TColorReduction reduction : kAllReductions) {
        SCOPED_TRACE(static_cast<int>(reduction));
        lv::Bitmap capture = Capture();
        TGIFImage image;
        image.ColorReduction = reduction;
        image.AssignBitmap(capture);
        const DecodedGif decoded = DecodeWithGiflib(Save(image));
        ASSERT_EQ(decoded.width, 13);
        ASSERT_EQ(decoded.height, 7);
        ASSERT_EQ(decoded.indices.size(), 91u);

        // Every decoded pixel's colour, through the decoded palette.
        auto decodedColor = [&](int x, int y) {
            const std::size_t i = decoded.indices[static_cast<std::size_t>(y * 13 + x)];
            return MakeGIFColor(decoded.palette[3 * i], decoded.palette[3 * i + 1], decoded.palette[3 * i + 2]);
        };
        if (reduction == TColorReduction::NoReduction) {
            const lv::Bitmap original = Capture();
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x) {
                    const std::uint8_t* p = original.row(y) + 4 * x;
                    ASSERT_EQ(decodedColor(x, y), MakeGIFColor(p[2], p[1], p[0])) << x << "," << y;
                }
            continue;
        }
        lv::Bitmap source = Capture();
        const lv::Bitmap reduced = ReduceToPalette(source, reduction, TDitherMode::Nearest, 8);
        ASSERT_EQ(reduced.colorTable().size(), 256u);
        ASSERT_EQ(decoded.palette.size(), 256u * 3);
        for (int i = 0; i < 256; ++i) {
            const lv::RGBQuad& q = reduced.colorTable()[static_cast<std::size_t>(i)];
            ASSERT_EQ(MakeGIFColor(decoded.palette[3 * i], decoded.palette[3 * i + 1], decoded.palette[3 * i + 2]),
                MakeGIFColor(q.red, q.green, q.blue)) << "entry " << i;
        }
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(decoded.indices[static_cast<std::size_t>(y * 13 + x)], reduced.row(y)[x]) << x << "," << y;
        // The capture itself was brought to 24 bits on the way.
        EXPECT_EQ(capture.pixelFormat(), lv::PixelFormat::Bits24);
    }
}

TEST(CaptureRoad, PaletteChoicesOfTheOptionsDialogGiveFullTables)
{
    for (TColorReduction reduction : {TColorReduction::OptimizedWithSystemColors, TColorReduction::Halftone256,
             TColorReduction::SystemGray4, TColorReduction::BlackWhite, TColorReduction::Netscape216}) {
        SCOPED_TRACE(static_cast<int>(reduction));
        lv::Bitmap capture = Capture();
        TGIFImage image;
        image.ColorReduction = reduction;
        image.AssignBitmap(capture);
        EXPECT_EQ(image.Images().Frame(0).ColorMap().Count(), 256);
        const Bytes file = Save(image);
        // Only the table and the raster data depend on the palette choice.
        EXPECT_EQ(HexBytes(file, 0, 23), "47 49 46 38 37 61 0D 00 07 00 77 00 00 2C 00 00 00 00 0D 00 07 00 87");
        EXPECT_EQ(file.back(), 0x3B);
        if (reduction == TColorReduction::BlackWhite) {
            const TGIFColorMap& map = image.Images().Frame(0).ColorMap();
            EXPECT_EQ(map.Color(0), MakeGIFColor(0, 0, 0));
            EXPECT_EQ(map.Color(1), MakeGIFColor(255, 255, 255));
            for (int i = 2; i < 256; ++i)
                ASSERT_EQ(map.Color(i), MakeGIFColor(0, 0, 0)) << i;
        }
    }
}

TEST(CaptureRoad, DeviceDependentPaletteCaptureIsReducedToo)
{
    // A capture from an 8-bit display is not taken over with its own table.
    lv::Bitmap capture(5, 3, lv::PixelFormat::Bits8, true);
    TGIFImage image;
    image.ColorReduction = TColorReduction::SystemGray4;
    image.AssignBitmap(capture);
    const TGIFColorMap& map = image.Images().Frame(0).ColorMap();
    ASSERT_EQ(map.Count(), 256);
    EXPECT_EQ(map.Color(1), MakeGIFColor(128, 128, 128));
    EXPECT_EQ(map.Color(2), MakeGIFColor(192, 192, 192));
}

TEST(CaptureRoad, CustomPaletteWithoutAPaletteLeavesNoFrame)
{
    // The reduction gives an empty bitmap; the import fails on its first row.
    lv::Bitmap capture = Capture();
    TGIFImage image;
    image.ColorReduction = TColorReduction::CustomPalette;
    try {
        image.AssignBitmap(capture);
        FAIL() << "no error";
    } catch (const lv::InvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
    EXPECT_TRUE(image.Empty());
}

TEST(CaptureRoad, GoldenBytesOfTheNetscapeCapture)
{
    lv::Bitmap capture = Capture();
    TGIFImage image;
    image.AssignBitmap(capture); // default Netscape216
    const Bytes file = Save(image);
    EXPECT_EQ(file.size(), 860u);
    EXPECT_EQ(Fnv1a(file), 0x58ad59c3387ead0eull);
}

} // namespace
} // namespace lv::gif::test
