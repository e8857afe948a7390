/*
 * Checks how ReduceToPalette turns a bitmap into 8-bit indices plus a 256-entry colour table, and
 * how the palette builders lay out their colours. A test usually builds a small source, reduces
 * it, then compares the table through expectReducedTable and the pixels through indices(). Palette
 * reductions convert the source to 24 bits in place, so a source whose original format matters is
 * built afresh for the call. The expected palettes come from the same builders the reduction is
 * checked against, while the FixedPalettes tests pin the fixed layouts to literal numbers.
 */
#include "gif/ColorLookup.h"
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace lv;
using namespace lv::gif;
using namespace lv::gif::testing;

namespace {

constexpr TPaletteEntry kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

// 7 × 5, red beside blue in the top row, a gradient below: asymmetric, odd width.
std::vector<TPaletteEntry> samplePixels()
{
    std::vector<TPaletteEntry> px;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The products stay within a byte, so the casts lose nothing: the last pixel, x = 6
            // and y = 4, is (222, 240, 255 - 168 = 87).
            if (y == 0)
                px.push_back(x == 0 ? kRed : x == 1 ? kBlue : TPaletteEntry{static_cast<std::uint8_t>(x * 30), 10, 200});
            else
                px.push_back({static_cast<std::uint8_t>(x * 37), static_cast<std::uint8_t>(y * 60), static_cast<std::uint8_t>(255 - x * y * 7)});
        }
    return px;
}

// The sample as a capture is: device-dependent, 32 bits per pixel.
Bitmap sampleCapture()
{
    Bitmap b = make24(7, 5, samplePixels());
    Bitmap capture(7, 5, PixelFormat::Bits32, true);
    // Widens pixel by pixel, because the source step is 3 bytes and the target step 4. Copying
    // whole rows would shift the colours from the second pixel on. The fourth byte keeps whatever
    // the constructor put there.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            std::copy_n(b.row(y) + 3 * x, 3, capture.row(y) + 4 * x);
    return capture;
}

TPaletteEntry tableColor(const Bitmap& b, int index)
{
    // An index outside the table, including a negative one that the cast makes huge, throws from
    // at() instead of reading past the end.
    const RGBQuad q = b.colorTable().at(static_cast<std::size_t>(index));
    return {q.red, q.green, q.blue};
}

TPalette expectedPalette(TColorReduction reduction, const TPalette& custom)
{
    switch (reduction) {
    case TColorReduction::System20: return BuildSystemPalette();
    case TColorReduction::Halftone256: return BuildHalftonePalette();
    case TColorReduction::SystemGray4: return BuildSystemGray4Palette();
    case TColorReduction::BlackWhite: return BuildBlackWhitePalette();
    case TColorReduction::GrayScale256: return BuildGrayRampPalette();
    case TColorReduction::Netscape216: return BuildNetscapePalette();
    // The count of 16 matches only a reduction called with 4 reduction bits, since 1 << 4 is 16. A
    // caller that passes other bits needs another count here.
    case TColorReduction::Optimized: {
        Bitmap copy = make24(7, 5, samplePixels());
        return BuildOptimizedPaletteForBitmap(copy, 16, 8, false);
    }
    // The system-colour variant fills the whole table, so its palette has 256 entries whatever the
    // reduction bits are.
    case TColorReduction::OptimizedWithSystemColors: {
        Bitmap copy = make24(7, 5, samplePixels());
        return BuildOptimizedPaletteForBitmap(copy, 256, 8, true);
    }
    case TColorReduction::CustomPalette: return custom;
    case TColorReduction::NoReduction: break;
    }
    return {};
}

void expectReducedTable(const Bitmap& result, const TPalette& palette)
{
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next
    // statement.
    ASSERT_EQ(result.colorTable().size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        // Table entries beyond the palette must be black, so a palette shorter than 256 is checked
        // to its end and then against padding.
        const TPaletteEntry want = i < palette.size() ? palette[i] : kBlack;
        ASSERT_EQ(tableColor(result, static_cast<int>(i)), want) << i;
    }
}

std::vector<int> indices(const Bitmap& b)
{
    // Collects row by row from the top, reading one byte per pixel, so it fits 8-bit bitmaps only.
    // Stopping at width() keeps the row padding out of the result.
    std::vector<int> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            out.push_back(b.row(y)[x]);
    return out;
}

} // namespace

TEST(ReduceToPalette, EveryReductionGivesAnIndexedBitmapOverItsPalette)
{
    // Red is in the sample's top-left corner as well, so the exact-colour check below has a pixel
    // to work on for the custom palette too.
    const TPalette custom{{9, 9, 9}, kRed, {0, 200, 0}};
    // Relies on the values 1 to 9 being the reductions that yield a palette; NoReduction has its
    // own test, and 10 is already outside the enumeration.
    for (int value = 1; value <= 9; ++value) {
        const auto reduction = static_cast<TColorReduction>(value);
        SCOPED_TRACE(value);
        Bitmap source = sampleCapture();
        const Bitmap result = ReduceToPalette(source, reduction, TDitherMode::Nearest, 4, &custom);

        // The source itself was changed by the call: it went in as a device-dependent 32-bit
        // bitmap.
        EXPECT_EQ(source.pixelFormat(), PixelFormat::Bits24);
        EXPECT_FALSE(source.isDeviceDependent());
        ASSERT_EQ(result.width(), 7);
        ASSERT_EQ(result.height(), 5);
        ASSERT_EQ(result.pixelFormat(), PixelFormat::Bits8);
        const TPalette palette = expectedPalette(reduction, custom);
        expectReducedTable(result, palette);
        // The black padding is in the table but not in the palette. A dark pixel matched to a
        // padding entry would look right on screen, so the index is checked as well as the colour.
        for (int index : indices(result))
            ASSERT_LT(index, static_cast<int>(palette.size()));
        // Pixels already in the palette keep their colour exactly.
        const std::vector<TPaletteEntry> px = samplePixels();
        // The flat index maps back to a position by the width of 7: i = 9 is row 1, column 2.
        // Colours are compared rather than indices because a palette may hold a colour twice, as
        // the halftone one does with black at 0 and 10.
        for (std::size_t i = 0; i < px.size(); ++i) {
            if (std::find(palette.begin(), palette.end(), px[i]) != palette.end()) {
                EXPECT_EQ(tableColor(result, result.row(static_cast<int>(i / 7))[i % 7]), px[i]) << i;
            }
        }
    }
}

TEST(ReduceToPalette, ArithmeticMatchersAnswerEveryPixel)
{
    const std::vector<TPaletteEntry> px = samplePixels();
    struct Case {
        TColorReduction reduction;
        int (*index)(TPaletteEntry);
    };
    // The weights 77, 150 and 29 add up to 256, so 32512 is grey 127 exactly and white starts at
    // 128. Pure red gives 19635 / 256 = grey 76. For the cube, adding 3 before dividing by 51
    // moves each step slightly down: 47 gives level 0, 48 gives level 1 and 255 gives level 5, so
    // red lands on 36 * 5 = 180.
    const Case cases[] = {
        {TColorReduction::BlackWhite, [](TPaletteEntry c) { return 77 * c.red + 150 * c.green + 29 * c.blue > 32512 ? 1 : 0; }},
        {TColorReduction::GrayScale256, [](TPaletteEntry c) { return (77 * c.red + 150 * c.green + 29 * c.blue) / 256; }},
        {TColorReduction::Netscape216,
            [](TPaletteEntry c) { return 36 * ((c.red + 3) / 51) + 6 * ((c.green + 3) / 51) + (c.blue + 3) / 51; }},
    };
    for (const Case& c : cases) {
        Bitmap source = sampleCapture();
        const Bitmap result = ReduceToPalette(source, c.reduction, TDitherMode::Nearest, 8);
        const std::vector<int> got = indices(result);
        for (std::size_t i = 0; i < px.size(); ++i)
            ASSERT_EQ(got[i], c.index(px[i])) << static_cast<int>(c.reduction) << " pixel " << i;
    }
}

TEST(ReduceToPalette, FourGrays)
{
    // Grey 127 is 1 away from 128, 250 is 5 away from white but 58 from 192, and the very dark
    // blue is closest to black.
    Bitmap source = make24(3, 1, {{127, 127, 127}, {250, 250, 250}, {0, 0, 10}});
    const Bitmap result = ReduceToPalette(source, TColorReduction::SystemGray4, TDitherMode::Nearest, 8);
    expectReducedTable(result, {{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}});
    EXPECT_EQ(indices(result), (std::vector<int>{1, 3, 0}));
}

TEST(ReduceToPalette, MonochromeThreshold)
{
    // The two greys sit on either side of the limit: 127 * 256 = 32512 does not exceed it, 128 *
    // 256 = 32768 does. Blue weighs only 29 * 255 = 7395 and turns black.
    Bitmap source = make24(3, 1, {{127, 127, 127}, {128, 128, 128}, kBlue});
    const Bitmap result = ReduceToPalette(source, TColorReduction::BlackWhite, TDitherMode::Nearest, 8);
    expectReducedTable(result, {kBlack, kWhite});
    EXPECT_EQ(indices(result), (std::vector<int>{0, 1, 0}));
}

TEST(ReduceToPalette, OneColorOptimizedWithSystemColors)
{
    const TPaletteEntry c{12, 34, 56};
    Bitmap source = makeSolid(5, 3, c, PixelFormat::Bits16);
    // The 16-bit source holds c rounded to 5-6-5 bits and widened back.
    Bitmap probe = makeSolid(1, 1, c, PixelFormat::Bits16);
    // Letting the bitmap widen the probe itself keeps the expectation in step with its 16-bit
    // conversion, so no rounding rule is repeated here.
    probe.setPixelFormat(PixelFormat::Bits24);
    const TPaletteEntry stored{probe.row(0)[2], probe.row(0)[1], probe.row(0)[0]};

    const Bitmap result = ReduceToPalette(source, TColorReduction::OptimizedWithSystemColors, TDitherMode::Nearest, 8);
    const TPalette system = BuildSystemPalette();
    // The 20 system colours are split: the first ten take entries 0 to 9 and the last ten take 246
    // to 255, which leaves 236 entries between them for picture colours.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tableColor(result, i), system[static_cast<std::size_t>(i)]);
        EXPECT_EQ(tableColor(result, 246 + i), system[static_cast<std::size_t>(10 + i)]);
    }
    // The unfilled rest of the block repeats the one colour.
    for (int i = 10; i < 246; ++i)
        ASSERT_EQ(tableColor(result, i), stored) << i;
    // Entries 10 to 245 all hold the same colour, and the lowest of the equal matches must win.
    for (int index : indices(result))
        EXPECT_EQ(index, 10);
}

TEST(ReduceToPalette, OptimizedFillsItsBlockWithTheLastColor)
{
    // Three reduction bits give 1 << 3 = 8 palette entries for only two distinct colours.
    Bitmap source = make24(3, 1, {kRed, kBlue, kRed});
    const Bitmap result = ReduceToPalette(source, TColorReduction::Optimized, TDitherMode::Nearest, 3);
    // Tree order: blue before red; six more copies of red fill the 8 entries.
    expectReducedTable(result, {kBlue, kRed, kRed, kRed, kRed, kRed, kRed, kRed});
    EXPECT_EQ(indices(result), (std::vector<int>{1, 0, 1}));
}

TEST(ReduceToPalette, OptimizedUsesReductionBits)
{
    const std::vector<TPaletteEntry> px = noisyPixels(41 * 13, 7);
    // With 3 bits, indices must stay below 8 and entries 8 to 255 must be black. With 8 bits the
    // second loop has nothing to check, as it starts at 256.
    for (int bits = 1; bits <= 8; ++bits) {
        Bitmap source = make24(41, 13, px);
        const Bitmap result = ReduceToPalette(source, TColorReduction::Optimized, TDitherMode::Nearest, bits);
        for (int index : indices(result))
            ASSERT_LT(index, 1 << bits) << bits;
        for (std::size_t i = static_cast<std::size_t>(1) << bits; i < 256; ++i)
            ASSERT_EQ(tableColor(result, static_cast<int>(i)), kBlack);
    }
}

TEST(ReduceToPalette, ReductionBitsOutsideOneToEightAreRefused)
{
    // Besides the neighbours of the range, 31 and 32 are tried because a colour count made by
    // shifting an int 1 that far would overflow or be undefined; the range has to be checked
    // before the shift.
    for (int bits : {0, 9, -1, 31, 32}) {
        Bitmap source = sampleCapture();
        try {
            ReduceToPalette(source, TColorReduction::Optimized, TDitherMode::Nearest, bits);
            FAIL() << bits;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Reduction bits must be 1 to 8");
        }
        // Refused before the source was touched.
        EXPECT_EQ(source.pixelFormat(), PixelFormat::Bits32) << bits;
    }
}

TEST(ReduceToPalette, NoReductionCopiesAt24Bits)
{
    Bitmap source = sampleCapture();
    // Zero reduction bits are accepted here, since no palette is sized from them. Unlike the
    // palette reductions, this one leaves the source in its own format and copies.
    const Bitmap result = ReduceToPalette(source, TColorReduction::NoReduction, TDitherMode::Nearest, 0);
    EXPECT_EQ(source.pixelFormat(), PixelFormat::Bits32);
    EXPECT_TRUE(source.isDeviceDependent());
    ASSERT_EQ(result.pixelFormat(), PixelFormat::Bits24);
    const Bitmap expected = make24(7, 5, samplePixels());
    // A row has 7 * 3 = 21 bytes of pixels; the 3 bytes that pad it to 24 are not compared.
    for (int y = 0; y < 5; ++y)
        EXPECT_TRUE(std::equal(result.row(y), result.row(y) + 21, expected.row(y))) << y;
}

TEST(ReduceToPalette, ValuesOutsideTheEnumerationsGiveAnEmptyBitmap)
{
    struct Case {
        int reduction, dither;
    };
    // The first two cases have a bad reduction with a good dither mode, the last two the reverse,
    // so either value alone must be enough to give the empty result. No exception is expected.
    for (const Case c : {Case{10, 0}, Case{255, 0}, Case{6, 7}, Case{8, 200}}) {
        Bitmap source = sampleCapture();
        const Bitmap result =
            ReduceToPalette(source, static_cast<TColorReduction>(c.reduction), static_cast<TDitherMode>(c.dither), 8);
        EXPECT_TRUE(result.empty()) << c.reduction << "/" << c.dither;
        EXPECT_TRUE(result.colorTable().empty());
    }
}

TEST(ReduceToPalette, CustomPaletteWithoutEntriesGivesAnEmptyBitmap)
{
    const TPalette none;
    // An empty palette and a null pointer must behave alike. The cast gives both list elements one
    // type; with a bare nullptr the loop's list type could not be deduced.
    for (const TPalette* custom : {&none, static_cast<const TPalette*>(nullptr)}) {
        Bitmap source = sampleCapture();
        EXPECT_TRUE(ReduceToPalette(source, TColorReduction::CustomPalette, TDitherMode::Nearest, 8, custom).empty());
    }
}

TEST(ReduceToPalette, RowsAreMatchedInSerpentineOrder)
{
    // (64,64,64) and (71,71,71) share a cache key; whichever is matched first
    // decides both. Row 1 is walked right to left, so (71,71,71) comes first
    // and both become grey 128.
    Bitmap source = make24(2, 2, {kWhite, kWhite, {64, 64, 64}, {71, 71, 71}});
    // Grey 64 is equally far from 0 and 128 and takes the lower index, black, when matched first;
    // 71 is nearer to 128 (57 against 71). The shared key then hands the first answer to the other
    // pixel, so the result reveals the walking order.
    const Bitmap result = ReduceToPalette(source, TColorReduction::SystemGray4, TDitherMode::Nearest, 8);
    EXPECT_EQ(indices(result), (std::vector<int>{3, 3, 1, 1}));
    // In row 0, walked left to right, (64,64,64) comes first: both black.
    Bitmap flipped = make24(2, 2, {{64, 64, 64}, {71, 71, 71}, kWhite, kWhite});
    EXPECT_EQ(indices(ReduceToPalette(flipped, TColorReduction::SystemGray4, TDitherMode::Nearest, 8)),
        (std::vector<int>{0, 0, 3, 3}));
}

TEST(ReduceToPalette, EngineWalkEqualsThePlainWalk)
{
    // The plain walk and the dither engine's walk agree pixel for pixel; an
    // engine whose corrections are all zero shows it: every pixel is an exact
    // palette colour, so no error is ever spread.
    const TPalette palette = BuildHalftonePalette();
    std::vector<TPaletteEntry> px;
    for (std::size_t i = 0; i < 9 * 7; ++i)
        px.push_back(palette[(i * 37) % 226]); // system colours and cube: each alone in its cache key
    Bitmap plainSource = make24(9, 7, px);
    const Bitmap plain = ReduceToPalette(plainSource, TColorReduction::Halftone256, TDitherMode::Nearest, 8);
    // Modes 1 to 6 are the error-diffusing ones. Indices are compared, not colours, so the two
    // walks must also settle equal matches alike.
    for (int mode = 1; mode <= 6; ++mode) {
        Bitmap source = make24(9, 7, px);
        const Bitmap dithered = ReduceToPalette(source, TColorReduction::Halftone256, static_cast<TDitherMode>(mode), 8);
        EXPECT_EQ(indices(dithered), indices(plain)) << mode;
    }
}

TEST(ReduceToPalette, ErrorDiffusionMixesBlackAndWhiteForMidGrey)
{
    // Of 1600 pixels, grey 128 should turn about 128 / 255, or 803, white; the bounds are 720 and
    // 880. Grey 200 should give about 1255, well above the bound of 1120.
    for (int mode = 1; mode <= 6; ++mode) {
        Bitmap source = makeSolid(40, 40, {128, 128, 128});
        const Bitmap result = ReduceToPalette(source, TColorReduction::BlackWhite, static_cast<TDitherMode>(mode), 8);
        const std::vector<int> got = indices(result);
        const auto white = std::count(got.begin(), got.end(), 1);
        EXPECT_GT(white, 1600 * 45 / 100) << mode;
        EXPECT_LT(white, 1600 * 55 / 100) << mode;
        // A light grey gives more white than a dark one.
        Bitmap light = makeSolid(40, 40, {200, 200, 200});
        const std::vector<int> lightIdx = indices(ReduceToPalette(light, TColorReduction::BlackWhite, static_cast<TDitherMode>(mode), 8));
        EXPECT_GT(std::count(lightIdx.begin(), lightIdx.end(), 1), 1600 * 70 / 100) << mode;
    }
}

TEST(ReduceToPalette, EmptySourceIsRefused)
{
    for (auto reduction : {TColorReduction::Halftone256, TColorReduction::OptimizedWithSystemColors, TColorReduction::BlackWhite}) {
        Bitmap source(0, 0, PixelFormat::Bits32, true);
        try {
            ReduceToPalette(source, reduction, TDitherMode::Nearest, 8);
            FAIL() << static_cast<int>(reduction);
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid image dimensions");
        }
    }
    // A zero width with a non-zero height counts as empty too, but plain copying returns an empty
    // bitmap where the palette reductions throw.
    Bitmap source(0, 3, PixelFormat::Bits32, true);
    EXPECT_TRUE(ReduceToPalette(source, TColorReduction::NoReduction, TDitherMode::Nearest, 8).empty());
}

TEST(ReduceToPalette, OnePixelWideImage)
{
    // With a width of 1, a row's first and last pixel coincide, so the walk turns round after
    // every pixel and must neither skip nor overrun.
    Bitmap source = make24(1, 4, {kRed, kBlue, kWhite, kBlack});
    const Bitmap result = ReduceToPalette(source, TColorReduction::System20, TDitherMode::Nearest, 8);
    EXPECT_EQ(indices(result), (std::vector<int>{13, 16, 19, 0}));
}

TEST(ReduceToPalette, SourceFormatsAreConvertedTo24Bits)
{
    for (PixelFormat f : {PixelFormat::Bits15, PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32, PixelFormat::Bits8}) {
        Bitmap source = makeSolid(3, 2, kRed, f);
        const Bitmap result = ReduceToPalette(source, TColorReduction::Halftone256, TDitherMode::Nearest, 8);
        EXPECT_EQ(source.pixelFormat(), PixelFormat::Bits24);
        // Red occurs twice in the halftone palette: in the cube at 10 + 5 * 36 = 190 and among the
        // last system colours at 246 + 3 = 249. The lower index must win for all six pixels.
        EXPECT_EQ(indices(result), std::vector<int>(6, 10 + 5 * 36)) << static_cast<int>(f);
    }
}

TEST(FixedPalettes, Layouts)
{
    const TPalette gray = BuildGrayRampPalette();
    ASSERT_EQ(gray.size(), 256u);
    EXPECT_EQ(gray[77], (TPaletteEntry{77, 77, 77}));
    EXPECT_EQ(BuildBlackWhitePalette(), (TPalette{kBlack, kWhite}));
    EXPECT_EQ(BuildSystemGray4Palette(), (TPalette{kBlack, {128, 128, 128}, {192, 192, 192}, kWhite}));

    // A cube entry is 36 * red + 6 * green + blue, with levels 0 to 5 in steps of 51. Entry 103
    // has levels 2, 5 and 1, hence (102, 255, 51).
    const TPalette cube = BuildNetscapePalette();
    ASSERT_EQ(cube.size(), 216u);
    EXPECT_EQ(cube[2 * 36 + 5 * 6 + 1], (TPaletteEntry{102, 255, 51}));
    EXPECT_EQ(cube[215], kWhite);

    // Entries 9 and 10 are where the larger palettes split this one, so their values are pinned
    // along with both ends.
    const TPalette system = BuildSystemPalette();
    ASSERT_EQ(system.size(), 20u);
    EXPECT_EQ(system[0], kBlack);
    EXPECT_EQ(system[9], (TPaletteEntry{166, 202, 240}));
    EXPECT_EQ(system[10], (TPaletteEntry{255, 251, 240}));
    EXPECT_EQ(system[19], kWhite);
}

TEST(FixedPalettes, Halftone)
{
    const TPalette h = BuildHalftonePalette();
    const TPalette system = BuildSystemPalette();
    const TPalette cube = BuildNetscapePalette();
    // The parts are 10 system colours, 216 cube colours, 20 extra greys and 10 more system
    // colours, 256 in total.
    ASSERT_EQ(h.size(), 256u);
    EXPECT_TRUE(std::equal(system.begin(), system.begin() + 10, h.begin()));
    EXPECT_TRUE(std::equal(cube.begin(), cube.end(), h.begin() + 10));
    EXPECT_TRUE(std::equal(system.begin() + 10, system.end(), h.begin() + 246));
    std::set<int> earlierGreys;
    for (std::size_t i = 0; i < 256; ++i)
        if ((i < 226 || i > 245) && h[i].red == h[i].green && h[i].green == h[i].blue)
            earlierGreys.insert(h[i].red);
    // The extra greys must add something: none repeats a grey found elsewhere in the palette, and
    // strict growth rules out duplicates among themselves.
    for (std::size_t i = 226; i < 246; ++i) {
        EXPECT_TRUE(h[i].red == h[i].green && h[i].green == h[i].blue) << i;
        EXPECT_EQ(earlierGreys.count(h[i].red), 0u) << i;
        if (i > 226) {
            EXPECT_GT(h[i].red, h[i - 1].red) << i;
        }
    }
}

TEST(OptimizedPalette, RefusesBadColorCounts)
{
    // Without system colours the count must be 1 to 256; the cases fall just outside both ends and
    // well below zero.
    for (int count : {0, 257, -4}) {
        Bitmap b = make24(1, 1, {kRed});
        EXPECT_THROW(BuildOptimizedPaletteForBitmap(b, count, 8, false), GIFException) << count;
    }
    Bitmap b = make24(1, 1, {kRed});
    EXPECT_EQ(BuildOptimizedPaletteForBitmap(b, 0, 8, true).size(), 256u); // the count is not used
}
