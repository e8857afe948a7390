#include "gif/ColorQuantizer.h"
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lv;
using namespace lv::gif;
using namespace lv::gif::testing;

namespace {

TPalette asPalette(const std::vector<RGBQuad>& quads)
{
    TPalette p;
    for (const RGBQuad& q : quads) {
        EXPECT_EQ(q.reserved, 0);
        p.push_back({q.red, q.green, q.blue});
    }
    return p;
}

TPalette scan(const std::vector<TPaletteEntry>& pixels, int width, int limit, int depth = 8)
{
    Bitmap b = make24(width, static_cast<int>(pixels.size()) / width, pixels);
    TDIBReader reader(b, PixelFormat::Bits24);
    TColorQuantizer q(limit, depth);
    EXPECT_TRUE(q.ScanImage(reader));
    EXPECT_LE(q.Leaves(), limit);
    return asPalette(q.ExtractColors());
}

// The key that orders the output: the colour's bits interleaved red, green,
// blue from the most significant bit down.
std::uint32_t treeOrder(const TPaletteEntry& c)
{
    std::uint32_t key = 0;
    for (int bit = 7; bit >= 0; --bit)
        key = (key << 3) | (((c.red >> bit) & 1u) << 2) | (((c.green >> bit) & 1u) << 1) | ((c.blue >> bit) & 1u);
    return key;
}

} // namespace

TEST(ColorQuantizer, OneColorComesOutExactly)
{
    const TPaletteEntry c{201, 7, 99};
    EXPECT_EQ(scan(std::vector<TPaletteEntry>(15, c), 5, 236), TPalette{c});
}

TEST(ColorQuantizer, AsManyColorsAsTheLimitComeOutExactlyInTreeOrder)
{
    std::vector<TPaletteEntry> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13), static_cast<std::uint8_t>(i * i)});
    TPalette expected = colors;
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return treeOrder(a) < treeOrder(b); });
    EXPECT_EQ(scan(colors, 4, 16), expected);
}

TEST(ColorQuantizer, RedBitIsTheHighBitOfTheChildIndex)
{
    EXPECT_EQ(scan({{255, 0, 0}, {0, 0, 255}}, 2, 8), (TPalette{{0, 0, 255}, {255, 0, 0}}));
}

TEST(ColorQuantizer, MergesTheNewestDeepestNode)
{
    TColorQuantizer q(1, 8);
    q.AddColor(0, 0, 0);
    q.AddColor(0, 0, 1);
    // The level-7 node absorbed both leaves: blue 1 div 2.
    EXPECT_EQ(q.Leaves(), 1);
    EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{0, 0, 0}}));
    // (0,0,2) makes a new level-7 node, merged first with its single child;
    // then the level-6 node takes both level-7 leaves: blue 3 div 3.
    q.AddColor(0, 0, 2);
    EXPECT_EQ(q.Leaves(), 1);
    EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{0, 0, 1}}));
}

TEST(ColorQuantizer, AverageIsTruncated)
{
    EXPECT_EQ(scan({{10, 0, 0}, {10, 0, 0}, {11, 0, 0}}, 3, 1), (TPalette{{10, 0, 0}}));
}

TEST(ColorQuantizer, ShallowTreeGroupsByTopBits)
{
    // Depth 2 keeps the top two bits of each channel: 0..63 share a leaf.
    EXPECT_EQ(scan({{0, 0, 0}, {63, 63, 63}, {64, 0, 0}}, 3, 8, 2), (TPalette{{31, 31, 31}, {64, 0, 0}}));
}

TEST(ColorQuantizer, ScanningRunsEqualsAddingPixelByPixel)
{
    struct Case {
        int limit;
        unsigned mask;
        std::uint32_t seed;
    };
    for (const Case c : {Case{1, 0xFF, 1}, Case{7, 0xFF, 2}, Case{16, 0xE0, 3}, Case{236, 0xFF, 4}, Case{256, 0xFC, 5}}) {
        const auto pixels = noisyPixels(31 * 97, c.seed, c.mask);
        TColorQuantizer single(c.limit, 8);
        for (const auto& p : pixels)
            single.AddColor(p.red, p.green, p.blue);
        const TPalette scanned = scan(pixels, 31, c.limit);
        EXPECT_EQ(scanned, asPalette(single.ExtractColors())) << c.limit;
        EXPECT_EQ(static_cast<int>(scanned.size()), std::min(c.limit, single.Leaves()));
    }
}

TEST(ColorQuantizer, HugeLeafStaysWhite)
{
    // 4096 × 2100 white pixels: each colour total is 2.19e9, past 32 bits.
    Bitmap white = makeSolid(4096, 2100, {255, 255, 255});
    {
        TDIBReader reader(white, PixelFormat::Bits24);
        TColorQuantizer q(236, 8);
        q.ScanImage(reader);
        EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{255, 255, 255}}));
    }
    // And through the whole reduction: entry 10 is white, every pixel uses it.
    const Bitmap result = ReduceToPalette(white, TColorReduction::OptimizedWithSystemColors, TDitherMode::Nearest, 8);
    const RGBQuad entry = result.colorTable().at(10);
    EXPECT_EQ(entry, (RGBQuad{255, 255, 255, 0}));
    for (int y : {0, 1049, 2099})
        for (int x : {0, 2047, 4095})
            EXPECT_EQ(result.row(y)[x], 10) << x << "," << y;
}

TEST(ColorQuantizer, RefusesBadSettings)
{
    EXPECT_THROW(TColorQuantizer(0, 8), GIFException);
    EXPECT_THROW(TColorQuantizer(-3, 8), GIFException);
    EXPECT_THROW(TColorQuantizer(8, 0), GIFException);
    EXPECT_THROW(TColorQuantizer(8, 9), GIFException);
    Bitmap b = makeSolid(2, 2, {1, 2, 3}, PixelFormat::Bits32);
    TDIBReader reader(b, PixelFormat::Bits32);
    TColorQuantizer q(8, 8);
    try {
        q.ScanImage(reader);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported PixelFormat");
    }
}

TEST(ColorQuantizer, EmptyTreeYieldsNothing)
{
    TColorQuantizer q(8, 8);
    EXPECT_TRUE(q.ExtractColors().empty());
}
