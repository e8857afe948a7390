/*
 * Checks how a mouse pointer is drawn onto a frame. The blending tests put hand-made ARGB pixels
 * over a frame of one colour and read single pixels back. The last test draws the X server's real
 * pointer and counts the changed pixels near its hot spot and away from it.
 */
#include "platform/x11/PointerImage.h"

#include "support/qt/Wait.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using lv::Bitmap;
using lv::PixelFormat;

// Leaves the fourth byte of each pixel unset; the tests compare only blue, green and red.
Bitmap Solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    Bitmap frame(w, h, PixelFormat::Bits32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = frame.row(y) + 4 * x;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return frame;
}

std::array<int, 3> BgrAt(Bitmap& frame, int x, int y)
{
    const std::uint8_t* p = frame.row(y) + 4 * x;
    return {p[0], p[1], p[2]};
}

TEST(PointerBlend, PremultipliedPixelsGoOverTheFrame)
{
    struct Case {
        const char* name;
        std::uint32_t argb;
        std::array<int, 3> expected; // blue, green, red over a frame of (200, 100, 50)
    };
    // Each channel is the source plus the frame times (255 - alpha) / 255, rounded to nearest. For
    // half white over blue 200 that is 128 + 200 * 127 / 255 = 128 + 99.6, so 228; cutting off the
    // fraction would give 227.
    const Case cases[] = {
        {"opaque black", 0xFF000000, {0, 0, 0}},
        {"opaque white", 0xFFFFFFFF, {255, 255, 255}},
        {"transparent", 0x00000000, {200, 100, 50}},
        {"half black", 0x80000000, {100, 50, 25}},
        // Premultiplied half white: 128 of its own plus half of the frame.
        {"half white", 0x80808080, {228, 178, 153}},
        {"opaque red", 0xFFFF0000, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap frame = Solid(3, 3, 200, 100, 50);
        lv::BlendPremultiplied(frame, 1, 1, &c.argb, 1, 1);
        EXPECT_EQ(BgrAt(frame, 1, 1), c.expected);
        EXPECT_EQ(BgrAt(frame, 0, 0), (std::array<int, 3>{200, 100, 50})) << "outside the pointer";
    }
}

TEST(PointerBlend, APointerPartlyOffTheFrameIsCut)
{
    // A 4×4 opaque black pointer at each corner, half outside.
    const std::vector<std::uint32_t> black(16, 0xFF000000);
    // Each position leaves a 2×2 overlap. At (8, 6) the pointer covers columns 8 and 9 and rows 6
    // and 7 of the 10×8 frame, hence four dark pixels.
    for (const auto& [left, top] : {std::pair{-2, -2}, std::pair{8, -2}, std::pair{-2, 6}, std::pair{8, 6}}) {
        Bitmap frame = Solid(10, 8, 255, 255, 255);
        lv::BlendPremultiplied(frame, left, top, black.data(), 4, 4);
        int dark = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                dark += BgrAt(frame, x, y)[0] == 0 ? 1 : 0;
        EXPECT_EQ(dark, 4) << left << ", " << top;
    }
    Bitmap frame = Solid(10, 8, 255, 255, 255);
    lv::BlendPremultiplied(frame, 50, 50, black.data(), 4, 4); // wholly outside
    lv::BlendPremultiplied(frame, -50, -50, black.data(), 4, 4);
    EXPECT_EQ(BgrAt(frame, 0, 0)[0], 255);
}

// The server's own pointer, where Qt put it: drawn around its hot spot and
// nowhere else.
TEST(PointerImage, DrawsTheServersPointerAtItsPlace)
{
    lv::PointerImage pointer;
    ASSERT_TRUE(pointer.Available()) << "Xvfb has XFixes";
    QCursor::setPos(300, 200);
    ASSERT_TRUE(lv::test::WaitUntil([] { return QCursor::pos() == QPoint(300, 200); }, 5000));
    // The area starts 60 pixels left of and above the pointer, so the hot spot falls on (60, 60)
    // in the frame.
    const QRect area(300 - 60, 200 - 60, 120, 120);
    Bitmap frame = Solid(120, 120, 10, 200, 30);
    pointer.DrawInto(frame, area);
    int near = 0, far = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool changed = BgrAt(frame, x, y) != std::array<int, 3>{10, 200, 30};
            // Near means less than 40 pixels from the hot spot on both axes: x = 99 can still be
            // near, x = 100 is far.
            const bool close = std::abs(x - 60) < 40 && std::abs(y - 60) < 40;
            (close ? near : far) += changed ? 1 : 0;
        }
    EXPECT_GT(near, 10);
    EXPECT_EQ(far, 0);
}

} // namespace
