// What the encoder writes, read back by independent decoders (giflib and
// ImageMagick): the same size, palette and pixel indices, for odd sizes and
// every table depth.
#include "GifTestSupport.h"
#include "support/Decoders.h"

#include <gtest/gtest.h>

namespace lv::gif::test {
namespace {

using lv::test::DecodedGif;
using lv::test::DecodeWithGiflib;

// One round-trip case. Size and colour count also feed the last argument of MakeFrame below, so
// two shapes of equal size still differ there.
struct Shape {
    int width;
    int height;
    int colors;
};

// Builds the test name googletest prints, for example 97x31_5colours. It accepts only letters,
// digits and underscores and needs distinct names, so the colour count has to be in it: 97x31
// occurs twice in the list.
std::string Name(const Shape& s)
{
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + std::to_string(s.colors) + "colours";
}

// Compares a frame with its decoded file, sizes first, because the loops below index by them. The
// ASSERT macros leave only this helper, so a caller that loops must test HasFatalFailure itself.
void ExpectSameAsWritten(const TGIFSubImage& frame, const DecodedGif& decoded)
{
    EXPECT_EQ(decoded.frames, 1);
    EXPECT_EQ(decoded.screenWidth, frame.Width());
    EXPECT_EQ(decoded.screenHeight, frame.Height());
    ASSERT_EQ(decoded.width, frame.Width());
    ASSERT_EQ(decoded.height, frame.Height());
    const TGIFLocalColorMap& map = frame.ColorMap();
    // The stored table is padded to a power of two, three bytes an entry: at 3 bits, 3 << 3 is 24
    // bytes, or eight entries. Five colours need that depth, and only those five are compared.
    ASSERT_EQ(decoded.palette.size(), static_cast<std::size_t>(3 << map.TableBits()));
    for (int i = 0; i < map.Count(); ++i) {
        const TGIFColor c = map.Color(i);
        // A TGIFColor keeps red in its low byte, then green, then blue, while the decoded palette
        // lists the bytes as red, green, blue.
        ASSERT_EQ(decoded.palette[3 * i], static_cast<std::uint8_t>(c)) << i;
        ASSERT_EQ(decoded.palette[3 * i + 1], static_cast<std::uint8_t>(c >> 8)) << i;
        ASSERT_EQ(decoded.palette[3 * i + 2], static_cast<std::uint8_t>(c >> 16)) << i;
    }
    ASSERT_EQ(decoded.indices.size(), frame.PixelIndices().size());
    for (std::size_t i = 0; i < decoded.indices.size(); ++i)
        ASSERT_EQ(decoded.indices[i], frame.PixelIndices()[i]) << "pixel " << i;
}

class DecodeRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(DecodeRoundTrip, GiflibAndImageMagickReadBackWhatWasWritten)
{
    const Shape shape = GetParam();
    TGIFImage image;
    // The frame is built for this very image and then handed over, so the reference to compare
    // with is fetched from the list afterwards.
    image.AddFrame(MakeFrame(image, shape.width, shape.height, shape.colors, static_cast<std::uint32_t>(shape.width * 31 + shape.colors)));
    const TGIFSubImage& frame = image.Images().Frame(0);
    const Bytes file = Save(image);

    ExpectSameAsWritten(frame, DecodeWithGiflib(file));

    // The second decoder yields colours instead of indices, three bytes a pixel, so each expected
    // index is turned into its test colour before comparing.
    lv::test::Rgb decoded;
    ASSERT_NO_THROW(decoded = lv::test::DecodeWithImageMagick(file, ".gif"));
    const Bytes& rgb = decoded.pixels;
    ASSERT_EQ(rgb.size(), frame.PixelIndices().size() * 3);
    for (std::size_t i = 0; i < frame.PixelIndices().size(); ++i) {
        // Every test colour is distinct, so the colour names the index.
        const TGIFColor c = TestColor(frame.PixelIndices()[i]);
        ASSERT_EQ(MakeGIFColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]), c) << "pixel " << i;
    }
}

// Single pixels, single rows and columns, and counts just past a power of two, where the table
// needs one more bit: 5, 9, 17, 33 and 129 colours take 3, 4, 5, 6 and 8 bits.
INSTANTIATE_TEST_SUITE_P(Shapes, DecodeRoundTrip,
    ::testing::Values(Shape{1, 1, 2}, Shape{1, 1, 256}, Shape{1, 57, 3}, Shape{97, 31, 256}, Shape{97, 31, 5},
        Shape{4000, 1, 2}, Shape{4000, 1, 256}, Shape{640, 480, 4}, Shape{320, 200, 17}, Shape{300, 300, 256},
        Shape{211, 97, 129}, Shape{123, 45, 64}, Shape{50, 60, 9}, Shape{33, 33, 33}),
    [](const ::testing::TestParamInfo<Shape>& p) { return Name(p.param); });

TEST(DecodeRoundTrip, EveryColourCountFrom2To256)
{
    // Small code sizes and the widths where codes grow are where LZW goes wrong.
    for (int colors = 2; colors <= 256; ++colors) {
        SCOPED_TRACE(colors);
        TGIFImage image;
        image.AddFrame(MakeFrame(image, 67, 41, colors, static_cast<std::uint32_t>(colors)));
        ExpectSameAsWritten(image.Images().Frame(0), DecodeWithGiflib(Save(image)));
        // A failed ASSERT in the helper does not end this loop; without the check one fault would
        // be reported again for the remaining counts.
        if (HasFatalFailure())
            return;
    }
}

TEST(DecodeRoundTrip, InterlacedFrame)
{
    // GIF interlacing sends rows 0, 8, 16..., then 4, 12..., then 2, 6..., then the odd ones.
    // Height 1 fills only the first pass, 2 the first and last, 3 skips the second, and 5 is the
    // first with a row in each.
    for (int height : {1, 2, 3, 5, 9, 17, 31}) {
        SCOPED_TRACE(height);
        TGIFImage image;
        auto frame = MakeFrame(image, 19, height, 6, static_cast<std::uint32_t>(height));
        frame->SetInterlaced(true);
        image.AddFrame(std::move(frame));
        const DecodedGif decoded = DecodeWithGiflib(Save(image));
        // Without this check a file written as a plain frame could pass the comparison too.
        EXPECT_TRUE(decoded.interlaced);
        ExpectSameAsWritten(image.Images().Frame(0), decoded);
    }
}

TEST(DecodeRoundTrip, UniformFramesFillTheTableWithLongStrings)
{
    for (int colors : {2, 256}) {
        SCOPED_TRACE(colors);
        TGIFImage image;
        auto frame = MakeFrame(image, 1000, 700, colors);
        // The highest valid index, 1 or 255, replaces the pixels MakeFrame made. In greedy LZW
        // each string of a uniform frame is one pixel longer than the last, so n codes cover
        // n(n+1)/2 pixels and these 700,000 need about 1,183 codes.
        std::fill(frame->PixelIndices().begin(), frame->PixelIndices().end(), static_cast<std::uint8_t>(colors - 1));
        image.AddFrame(std::move(frame));
        ExpectSameAsWritten(image.Images().Frame(0), DecodeWithGiflib(Save(image)));
    }
}

} // namespace
} // namespace lv::gif::test
