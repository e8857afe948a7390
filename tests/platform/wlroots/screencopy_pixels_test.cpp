// The compositor's copies written into our bitmaps: rows flipped or not,
// pixel for pixel, averaged down for frames and spread up for a lower-scale
// output beside a higher one.
#include "platform/wlroots/ScreencopyPixels.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace lv {
namespace {

// A copy of `width` x `height` pixels whose blue, green and red tell the
// pixel's place (x, y, x + y), with padding at each row's end and a
// nonzero fourth byte (alpha) that must not reach the bitmap.
struct Copy {
    int width;
    int height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    Copy(int w, int h) : width(w), height(h), stride(static_cast<std::size_t>(w) * 4 + 8), bytes(stride * h, 0xEE)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                set(x, y, {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10),
                              static_cast<std::uint8_t>(x + y)});
    }
    void set(int x, int y, std::array<std::uint8_t, 3> bgr)
    {
        std::uint8_t* p = &bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4];
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
        p[3] = 0xFF;
    }
    CopiedPixels pixels(bool yInvert) const { return {bytes.data(), width, height, stride, yInvert}; }
};

std::array<int, 4> pixelAt(const Bitmap& b, int x, int y)
{
    const std::uint8_t* p = b.row(y) + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(ScreencopyPixels, PixelForPixelWithRowsInTheCompositorsOrder)
{
    const Copy copy(3, 2);
    for (const bool yInvert : {false, true}) {
        SCOPED_TRACE(yInvert ? "y_invert" : "top down");
        Bitmap target(6, 5, PixelFormat::Bits32, true); // white around the part
        WritePixelsInto(copy.pixels(yInvert), target, QRect(2, 1, 3, 2));
        for (int y = 0; y < 2; ++y) {
            const int stored = yInvert ? 1 - y : y;
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixelAt(target, 2 + x, 1 + y), (std::array<int, 4>{x * 10, stored * 10, x + stored, 0}))
                    << x << "," << y;
        }
        EXPECT_EQ(pixelAt(target, 1, 1)[0], 0xFF) << "left of the part";
        EXPECT_EQ(pixelAt(target, 5, 2)[0], 0xFF) << "right of the part";
        EXPECT_EQ(pixelAt(target, 2, 3)[0], 0xFF) << "below the part";
    }
}

TEST(ScreencopyPixels, FramesOfAScaledOutputAreTheMeanOfEachSquare)
{
    // Scale 2 down to one pixel a unit: the mean of four, rounded; the rows
    // flipped before the squares are taken.
    Copy copy(4, 2);
    copy.set(0, 0, {0, 0, 0});
    copy.set(1, 0, {255, 1, 2});
    copy.set(0, 1, {255, 1, 3});
    copy.set(1, 1, {255, 0, 3});
    for (const bool yInvert : {false, true}) {
        SCOPED_TRACE(yInvert ? "y_invert" : "top down");
        Bitmap frame(2, 1, PixelFormat::Bits32, true);
        WritePixelsInto(copy.pixels(yInvert), frame, QRect(0, 0, 2, 1));
        EXPECT_EQ(pixelAt(frame, 0, 0), (std::array<int, 4>{191, 1, 2, 0}));
        // (20+30+20+30)/4 blue, (0+0+10+10)/4 green, (2+3+3+4)/4 red
        EXPECT_EQ(pixelAt(frame, 1, 0), (std::array<int, 4>{25, 5, 3, 0}));
    }
}

TEST(ScreencopyPixels, AnOutputOfLowerScaleIsSpreadOverTheLargerPart)
{
    const Copy copy(2, 1);
    Bitmap target(4, 2, PixelFormat::Bits32, true);
    WritePixelsInto(copy.pixels(false), target, QRect(0, 0, 4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(target, x, y), (std::array<int, 4>{x / 2 * 10, 0, x / 2, 0})) << x << "," << y;
}

TEST(ScreencopyPixels, APartOutsideTheBitmapIsRefused)
{
    const Copy copy(3, 2);
    Bitmap target(4, 4, PixelFormat::Bits32, true);
    EXPECT_THROW(WritePixelsInto(copy.pixels(false), target, QRect(2, 0, 3, 2)), InvalidGraphicOperation);
    Bitmap wrongFormat(4, 4, PixelFormat::Bits24, true);
    EXPECT_THROW(WritePixelsInto(copy.pixels(false), wrongFormat, QRect(0, 0, 3, 2)), InvalidGraphicOperation);
}

TEST(ScreencopyPixels, FormatsAreNamedForTheReasonOfARefusal)
{
    EXPECT_TRUE(IsReadableShmFormat(kShmXrgb8888));
    EXPECT_TRUE(IsReadableShmFormat(kShmArgb8888));
    EXPECT_FALSE(IsReadableShmFormat(0x34324258)); // XB24
    EXPECT_EQ(ShmFormatName(0x34324258), "XB24");
    EXPECT_EQ(ShmFormatName(kShmXrgb8888), "XRGB8888");
}

} // namespace
} // namespace lv
