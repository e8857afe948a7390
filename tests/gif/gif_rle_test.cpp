// The run-length raster variant: any decoder must read back exactly the
// indices, and long runs must take far fewer codes than pixels.
#include "GifTestSupport.h"
#include "support/Decoders.h"

#include <gtest/gtest.h>

namespace lv::gif::test {
namespace {

using lv::test::DecodedGif;
using lv::test::DecodeWithGiflib;

// Saves documents with the run-length raster encoding and compares what independent decoders read
// with the frame's own indices. SaveRLE changes the encoding on the image itself, so the setting
// stays in force for later saves of that image. ExpectDecodesBack builds on it, and the tests
// differ in the pixels they feed it: mixed sizes and colour counts, growing runs, one uniform area
// and an interlaced frame.
Bytes SaveRLE(TGIFImage& image)
{
    image.RasterEncoding = TGIFEncoding::RLE;
    return Save(image);
}

// Looks at frame 0 only, so the image needs a frame before the call. A failed ASSERT leaves this
// helper alone; the calling test runs on.
void ExpectDecodesBack(TGIFImage& image)
{
    const DecodedGif decoded = DecodeWithGiflib(SaveRLE(image));
    const TGIFSubImage& frame = image.Images().Frame(0);
    ASSERT_EQ(decoded.indices.size(), frame.PixelIndices().size());
    for (std::size_t i = 0; i < decoded.indices.size(); ++i)
        ASSERT_EQ(decoded.indices[i], frame.PixelIndices()[i]) << "pixel " << i;
}

TEST(RLEEncoder, NoisyAndRunnyFramesDecodeBack)
{
    struct Case {
        int width, height, colors;
    };
    for (const Case c : {Case{1, 1, 2}, Case{2, 1, 2}, Case{97, 31, 3}, Case{4000, 1, 2}, Case{640, 480, 4},
             Case{300, 200, 16}, Case{301, 203, 256}, Case{33, 33, 129}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.colors));
        TGIFImage image;
        image.AddFrame(MakeFrame(image, c.width, c.height, c.colors, static_cast<std::uint32_t>(c.colors)));
        ExpectDecodesBack(image);
    }
}

TEST(RLEEncoder, LongRunsOfEveryLengthDecodeBack)
{
    // Runs from 1 up to beyond what one table can hold, for small and large code sizes.
    for (int colors : {2, 4, 256}) {
        SCOPED_TRACE(colors);
        TGIFImage image;
        auto frame = MakeFrame(image, 1000, 1200, colors);
        auto& px = frame->PixelIndices();
        std::size_t i = 0;
        // Lengths go 1, 4, 13, 40 and on to 797,161, and the last run is cut to the 4,265 pixels
        // left. Successive lengths alternate between odd and even and the colour counts are even,
        // so neighbouring runs differ in index and never merge.
        for (std::size_t len = 1; i < px.size(); len = len * 3 + 1)
            for (std::size_t k = 0; k < len && i < px.size(); ++k, ++i)
                px[i] = static_cast<std::uint8_t>(len % static_cast<std::size_t>(colors));
        image.AddFrame(std::move(frame));
        ExpectDecodesBack(image);

        // A second, unrelated decoder agrees.
        lv::test::Rgb decoded;
        ASSERT_NO_THROW(decoded = lv::test::DecodeWithImageMagick(SaveRLE(image), ".gif"));
        const Bytes& rgb = decoded.pixels;
        const auto& indices = image.Images().Frame(0).PixelIndices();
        ASSERT_EQ(rgb.size(), indices.size() * 3);
        for (std::size_t k = 0; k < indices.size(); ++k)
            ASSERT_EQ(MakeGIFColor(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]), TestColor(indices[k])) << k;
    }
}

TEST(RLEEncoder, UniformFrameTakesFewCodes)
{
    TGIFImage image;
    auto frame = MakeFrame(image, 1000, 700, 256);
    std::fill(frame->PixelIndices().begin(), frame->PixelIndices().end(), 17);
    image.AddFrame(std::move(frame));
    ExpectDecodesBack(image);
    const Bytes file = SaveRLE(image);
    const RasterData raster = ParseRaster(file, 13 + 10 + 768);
    // Codes that each cover one pixel more than the last need 1183 of them, as 1183 * 1184 / 2 =
    // 700,336.
    EXPECT_LT(raster.codes.size(), 3000u); // 700,000 pixels
    EXPECT_EQ(raster.codes.front().value, 256);
    EXPECT_EQ(raster.codes.back().value, 257);
}

TEST(RLEEncoder, InterlacedFrameDecodesBack)
{
    TGIFImage image;
    auto frame = MakeFrame(image, 50, 37, 8);
    // The indices stay in top-to-bottom order; only the file holds the rows in pass order.
    frame->SetInterlaced(true);
    image.AddFrame(std::move(frame));
    ExpectDecodesBack(image);
}

} // namespace
} // namespace lv::gif::test
