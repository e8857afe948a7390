// The octree's run splitter, on its own thread for large pictures and on the
// caller's for small ones, against a plain pixel-by-pixel reading.
#include "gif/ColorQuantizer.h"
#include "gif/ColorRuns.h"
#include "gif/DIB.h"
#include "gif_test_images.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace lv;
using namespace lv::gif;
using namespace lv::gif::testing;

namespace {

// Noise with runs of 1 to 8 pixels, and every 37th row one colour throughout,
// so that runs also go on from one row into the next.
std::vector<TPaletteEntry> picture(int width, int height, std::uint32_t seed)
{
    std::vector<TPaletteEntry> pixels = noisyPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), seed, 0xE0);
    for (int y = 0; y < height; y += 37)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, TPaletteEntry{10, 20, 30});
    return pixels;
}

std::vector<TColorRun> plainRuns(const std::vector<TPaletteEntry>& pixels)
{
    std::vector<TColorRun> runs;
    for (const TPaletteEntry& c : pixels) {
        const std::uint32_t color = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
        if (!runs.empty() && runs.back().Color == color)
            ++runs.back().Length;
        else
            runs.push_back({color, 1});
    }
    return runs;
}

TEST(ColorRuns, GivesThePixelByPixelRunsInOrder)
{
    struct Case {
        int width, height;
    };
    // 61×97 is split on the caller's thread, the others on a second one; 3
    // pixels wide makes bands of thousands of rows.
    for (const Case c : {Case{61, 97}, Case{1023, 611}, Case{3, 100003}, Case{100003, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const auto pixels = picture(c.width, c.height, 5);
        Bitmap bitmap = make24(c.width, c.height, pixels);
        TDIBReader reader(bitmap, PixelFormat::Bits24);
        std::vector<TColorRun> runs;
        ForEachColorRun(reader, [&](std::span<const TColorRun> batch) { runs.insert(runs.end(), batch.begin(), batch.end()); });
        const std::vector<TColorRun> expected = plainRuns(pixels);
        ASSERT_EQ(runs.size(), expected.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i].Color, expected[i].Color) << "run " << i;
            ASSERT_EQ(runs[i].Length, expected[i].Length) << "run " << i;
        }
    }
}

// The octree built from the split runs equals the one built pixel by pixel.
TEST(ColorRuns, LargePictureGivesThePixelByPixelPalette)
{
    const auto pixels = picture(1023, 611, 9);
    Bitmap bitmap = make24(1023, 611, pixels);
    TDIBReader reader(bitmap, PixelFormat::Bits24);
    TColorQuantizer scanned(236, 8);
    scanned.ScanImage(reader);
    TColorQuantizer single(236, 8);
    for (const TPaletteEntry& c : pixels)
        single.AddColor(c.red, c.green, c.blue);
    const auto a = scanned.ExtractColors();
    const auto b = single.ExtractColors();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].red == b[i].red && a[i].green == b[i].green && a[i].blue == b[i].blue) << "colour " << i;
}

// A failure while the runs are taken stops the splitter: the error reaches
// the caller, and nothing hangs or runs on.
TEST(ColorRuns, FailureOfTheTakerStopsTheSplit)
{
    const auto pixels = picture(1023, 611, 3);
    Bitmap bitmap = make24(1023, 611, pixels);
    for (int failAt : {0, 1, 2, 5, 30}) {
        SCOPED_TRACE(failAt);
        TDIBReader reader(bitmap, PixelFormat::Bits24);
        int batches = 0;
        EXPECT_THROW(ForEachColorRun(reader,
                         [&](std::span<const TColorRun>) {
                             if (batches++ == failAt)
                                 throw std::runtime_error("taker failed");
                         }),
            std::runtime_error);
        EXPECT_EQ(batches, failAt + 1);
    }
}

} // namespace
