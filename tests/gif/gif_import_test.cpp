// Bitmap import: the four routes (1, 4, 8 and 24 bits per pixel), progress,
// and what a failed import leaves behind.
#include "GifTestSupport.h"
#include "support/Decoders.h"

#include "gif/GIFException.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <map>

namespace lv::gif::test {
namespace {

using lv::test::DecodedGif;
using lv::test::DecodeWithGiflib;

// One progress call, cut down to what the tests compare.
struct Event {
    TProgressStage stage;
    int percent;
};

// Holds the image under test and the progress events of its bitmap conversions.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image.ProgressObserver = [this](const void*, TProgressStage stage, int percent, bool, const TGIFRect&,
                                     const std::string& message) {
            // Calls with another message are left out, so the event counts below cover the
            // conversion alone.
            if (message == "Converting...")
                events.push_back({stage, percent});
        };
    }
    // Looks the frame up on each call, because an import replaces the frame and a kept reference
    // would dangle. The list must not be empty.
    TGIFSubImage& Frame() { return image.Images().Frame(0); }
    TGIFImage image;
    std::vector<Event> events;
};

// Makes a bitmap from colours listed row by row from the top, which must number at least width
// times height. The bytes are swapped on the way: a 24-bit row stores blue first, while a
// TGIFColor has red in its low byte.
lv::Bitmap Bitmap24(int width, int height, const std::vector<TGIFColor>& colors)
{
    lv::Bitmap bmp(width, height, lv::PixelFormat::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TGIFColor c = colors[static_cast<std::size_t>(y * width + x)];
            std::uint8_t* p = bmp.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(c >> 16); // blue
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
    return bmp;
}

TEST_F(ImportTest, EmptyBitmapLeavesOneEmptyFrame)
{
    lv::Bitmap empty;
    image.AssignBitmap(empty);
    ASSERT_EQ(image.Images().Count(), 1u);
    EXPECT_TRUE(Frame().Empty());
    EXPECT_EQ(Frame().ColorMap().Count(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    // With no pixels to convert, not even the starting event is sent.
    EXPECT_TRUE(events.empty());
}

TEST_F(ImportTest, SecondAssignReplacesTheFirst)
{
    lv::Bitmap big(40, 30, lv::PixelFormat::Bits8);
    lv::Bitmap small(7, 3, lv::PixelFormat::Bits8);
    image.AssignBitmap(big);
    // The second bitmap is the smaller one on purpose: a screen cannot shrink below a frame it
    // holds, so 7×3 is reached only if the old frame and its size are gone.
    image.AssignBitmap(small);
    ASSERT_EQ(image.Images().Count(), 1u);
    EXPECT_EQ(Frame().Width(), 7);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 3);
}

TEST_F(ImportTest, EightBitRouteCopiesRowsAndTheWholeColourTable)
{
    lv::Bitmap bmp(5, 33, lv::PixelFormat::Bits8); // rows padded to 8 bytes
    // Each pixel holds its own number, y * 5 + x, up to 164, so the check below is simply index i
    // equals i. The three padding bytes of a row hold 0xEE, which would show up from the sixth
    // pixel on if whole rows were copied.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 8; ++x)
            bmp.row(y)[x] = static_cast<std::uint8_t>(x < 5 ? y * 5 + x : 0xEE);
    // More entries than the 165 the pixels use, to show that the table is copied whole and not cut
    // to the used colours. Entry 199 has blue 199 and red 255 - 199 = 56.
    std::vector<lv::RGBQuad> table(200);
    for (int i = 0; i < 200; ++i)
        table[i] = {static_cast<std::uint8_t>(i), 1, static_cast<std::uint8_t>(255 - i), 0};
    bmp.setColorTable(table);
    image.AssignBitmap(bmp);

    ASSERT_EQ(Frame().ColorMap().Count(), 200);
    EXPECT_EQ(Frame().ColorMap().Color(0), MakeGIFColor(255, 1, 0));
    EXPECT_EQ(Frame().ColorMap().Color(199), MakeGIFColor(56, 1, 199));
    for (int i = 0; i < 165; ++i)
        ASSERT_EQ(Frame().PixelIndices()[i], i);
    ASSERT_NE(Frame().WorkBitmap(), nullptr);
    EXPECT_NE(Frame().WorkBitmap()->bits(), bmp.bits()); // a copy, not the caller's bitmap

    // 33 rows: progress before rows 0 and 32 only.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].stage, TProgressStage::Starting);
    EXPECT_EQ(events[1].stage, TProgressStage::Running);
    EXPECT_EQ(events[1].percent, 0);
    // Row 32 of 33 is 96.97 percent, so 97 shows that the value is rounded and not cut off.
    EXPECT_EQ(events[2].percent, 97);
    EXPECT_EQ(events[3].stage, TProgressStage::Ending);
    EXPECT_EQ(events[3].percent, 100);
}

TEST_F(ImportTest, FourBitRouteTakesHighNibbleFirst)
{
    lv::Bitmap bmp(3, 2, lv::PixelFormat::Bits4);
    // Three pixels take a byte and a half: 0x1F gives 1 and 15, 0xA7 gives 10, and its low 7 lies
    // past the width and must not appear. The second row starts at a new byte.
    bmp.row(0)[0] = 0x1F;
    bmp.row(0)[1] = 0xA7;
    bmp.row(1)[0] = 0x23;
    bmp.row(1)[1] = 0x45;
    image.AssignBitmap(bmp);
    EXPECT_EQ(Frame().PixelIndices(), (Bytes{1, 15, 10, 2, 3, 4}));
    // No colour table was set, so these 16 entries are the ones the bitmap came with.
    EXPECT_EQ(Frame().ColorMap().Count(), 16);
    EXPECT_EQ(Frame().ColorMap().Color(9), MakeGIFColor(255, 0, 0));
}

TEST_F(ImportTest, OneBitRouteTakesTheMostSignificantBitFirst)
{
    // Nine pixels, so the last one is the top bit of the second byte. The pattern is not
    // symmetric, so reading from the low end would give 1, 0, 0, 0 first.
    lv::Bitmap bmp(9, 1, lv::PixelFormat::Bits1);
    bmp.row(0)[0] = 0b10110001;
    bmp.row(0)[1] = 0b10000000;
    bmp.setColorTable({{0, 0, 255, 0}, {255, 0, 0, 0}});
    image.AssignBitmap(bmp);
    EXPECT_EQ(Frame().PixelIndices(), (Bytes{1, 0, 1, 1, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Frame().ColorMap().Color(0), MakeGIFColor(255, 0, 0));
    EXPECT_EQ(Frame().ColorMap().Color(1), MakeGIFColor(0, 0, 255));
}

TEST_F(ImportTest, TrueColourWithoutReductionListsColoursInOrderOfAppearance)
{
    const TGIFColor red = MakeGIFColor(255, 0, 0), green = MakeGIFColor(0, 255, 0), blue = MakeGIFColor(0, 0, 255);
    lv::Bitmap bmp = Bitmap24(4, 2, {red, green, red, blue, blue, blue, green, MakeGIFColor(1, 2, 3)});
    // The default reduction maps to a fixed palette, which would lose a colour such as (1, 2, 3);
    // without it the table holds exactly what the bitmap shows.
    image.ColorReduction = TColorReduction::NoReduction;
    image.AssignBitmap(bmp);
    const TGIFColorMap& map = Frame().ColorMap();
    ASSERT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Color(0), red);
    EXPECT_EQ(map.Color(1), green);
    EXPECT_EQ(map.Color(2), blue);
    EXPECT_EQ(map.Color(3), MakeGIFColor(1, 2, 3));
    // A colour gets the next number when first met, and the numbering runs on across rows: blue is
    // 2 in the first row and still 2 in the second.
    EXPECT_EQ(Frame().PixelIndices(), (Bytes{0, 1, 0, 2, 2, 2, 1, 3}));
}

TEST_F(ImportTest, TrueColourCacheAgreesWithAPlainTableSearch)
{
    // More colours than the eight recent ones, coming back in changing
    // orders, in a 16-bit bitmap (read as 24 bits). The result is checked
    // against a plain first-appearance numbering.
    const int w = 53, h = 29;
    lv::Bitmap bmp(w, h, lv::PixelFormat::Bits16);
    std::uint32_t state = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            // About one pixel in four picks from 150 values and the rest from the first 12, so
            // common colours keep returning after rarer ones have come between. At most 150
            // colours occur, which the table of 256 can hold.
            const unsigned pick = (state >> 16) % ((state >> 8) % 4 == 0 ? 150u : 12u);
            // The largest product, 149 * 431 = 64219, still fits 16 bits, so no pick wraps around
            // onto another.
            const std::uint16_t v = static_cast<std::uint16_t>(pick * 431u);
            bmp.row(y)[2 * x] = static_cast<std::uint8_t>(v);
            bmp.row(y)[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    // A copy is converted to 24 bits to get the expected colours, so the test depends on no bit
    // layout of its own. Picks that become the same colour there are counted once.
    lv::Bitmap reference = bmp;
    reference.setPixelFormat(lv::PixelFormat::Bits24);
    std::map<TGIFColor, int> order;
    std::vector<int> expected;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = reference.row(y) + 3 * x;
            const TGIFColor c = MakeGIFColor(p[2], p[1], p[0]);
            // For a known colour emplace changes nothing and returns the old entry; for a new one
            // the size before insertion is its number, so the first colour gets 0 and the next new
            // one 1.
            auto it = order.emplace(c, static_cast<int>(order.size())).first;
            expected.push_back(it->second);
        }

    image.ColorReduction = TColorReduction::NoReduction;
    image.AssignBitmap(bmp);
    const TGIFColorMap& map = Frame().ColorMap();
    ASSERT_EQ(map.Count(), static_cast<int>(order.size()));
    for (const auto& [color, index] : order)
        EXPECT_EQ(map.Color(index), color);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(Frame().PixelIndices()[i], expected[i]) << i;

    // And the file says the same to giflib.
    const DecodedGif decoded = DecodeWithGiflib(Save(image));
    ASSERT_EQ(decoded.indices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(decoded.indices[i], expected[i]) << i;
}

TEST_F(ImportTest, ExactlyTheTableLimitOfColours)
{
    std::vector<TGIFColor> colors;
    // The red byte wraps at 256, but green then becomes 1, so the last colour differs from the
    // first and there are 257 distinct ones.
    for (int i = 0; i < 257; ++i)
        colors.push_back(MakeGIFColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 77));
    image.ColorReduction = TColorReduction::NoReduction;

    // The first 256 colours fill the table exactly and must still be accepted.
    lv::Bitmap fits = Bitmap24(256, 1, std::vector<TGIFColor>(colors.begin(), colors.begin() + 256));
    image.AssignBitmap(fits);
    EXPECT_EQ(Frame().ColorMap().Count(), 256);

    lv::Bitmap tooMany = Bitmap24(257, 1, colors);
    // Drops the events of the import that worked, so the last one below belongs to the failed
    // import.
    events.clear();
    try {
        image.AssignBitmap(tooMany);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    // The frame of the earlier import is gone too: a failed import leaves an empty image, not the
    // previous picture.
    EXPECT_TRUE(image.Empty());
    ASSERT_FALSE(events.empty());
    // The closing event is sent even when the import throws, so an observer can end its display; 0
    // percent in place of 100 marks the failure.
    EXPECT_EQ(events.back().stage, TProgressStage::Ending);
    EXPECT_EQ(events.back().percent, 0);
    EXPECT_THROW(Save(image), GIFException); // nothing half-imported can be written
}

} // namespace
} // namespace lv::gif::test
