/*
 * Derives each pixel's colour from its position and the picture's size, then packs it into bitmap
 * rows, blue first. Both builders use the same colour function, so a picture and a capture of
 * equal size differ only by what the capture's format rounds away or adds.
 */
#include "TestPicture.h"

#include <stdexcept>

namespace lv::test {

Color TestPictureColor(int x, int y, int width, int height)
{
    // Left third red, then blue, then a gradient; the top row green on its
    // left half; the bottom-right pixel white. Nothing is symmetric.
    if (x == width - 1 && y == height - 1)
        return {255, 255, 255};
    // The tests run in order, so the white corner wins over green in a 1 × 1 picture. The half
    // rounds up: width 5 makes x 0 to 2 green.
    if (y == 0 && x < (width + 1) / 2)
        return {0, 255, 0};
    // The third rounds up too: width 10 gives red for x 0 to 3, blue for 4 to 7 and the gradient
    // for 8 and 9.
    if (x < (width + 2) / 3)
        return {255, 0, 0};
    if (x < 2 * (width + 2) / 3)
        return {0, 0, 255};
    // The remainder is taken after the multiplication, so red stays within 40 to 239 and green
    // within 29 to 200, and neither cast wraps. At x = 30, red is 40 + 210 % 200 = 50.
    return {static_cast<std::uint8_t>(40 + 7 * x % 200), static_cast<std::uint8_t>(200 - 9 * y % 180), 96};
}

lv::Bitmap TestPicture(int width, int height)
{
    lv::Bitmap picture(width, height, lv::PixelFormat::Bits24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            const Color c = TestPictureColor(x, y, width, height);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return picture;
}

lv::Bitmap TestCapture(int width, int height, lv::PixelFormat format)
{
    lv::Bitmap capture(width, height, format, true);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = capture.row(y);
        for (int x = 0; x < width; ++x) {
            const Color c = TestPictureColor(x, y, width, height);
            switch (format) {
            case lv::PixelFormat::Bits32:
                row[4 * x] = c.b;
                row[4 * x + 1] = c.g;
                row[4 * x + 2] = c.r;
                row[4 * x + 3] = 0xA5; // the display's spare byte may hold anything
                break;
            case lv::PixelFormat::Bits24:
                row[3 * x] = c.b;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.r;
                break;
            case lv::PixelFormat::Bits16:
            case lv::PixelFormat::Bits15: {
                const bool six = format == lv::PixelFormat::Bits16;
                // Pure red becomes 0xF800 in 5-6-5 and 0x7C00 in 5-5-5; the low byte is stored
                // first, giving 00 F8 or 00 7C.
                const unsigned v = six ? ((c.r >> 3u) << 11) | ((c.g >> 2u) << 5) | (c.b >> 3u)
                                       : ((c.r >> 3u) << 10) | ((c.g >> 3u) << 5) | (c.b >> 3u);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            default:
                throw std::logic_error("TestCapture: not a true-colour format");
            }
        }
    }
    return capture;
}

} // namespace lv::test
