/*
 * Exercises Bitmap by writing pixels through row(), changing the pixel format and reading the
 * bytes back, and by loading BMP images built in memory. Expected bytes are constants worked out
 * by hand or come from small reference calculations in the tests, so a conversion is not judged by
 * its own output. tinyBmp8 supplies the one well-formed image: one test loads it, another damages
 * copies of it and expects a refusal. Each test builds its own bitmaps, so they share no state and
 * can run in any order.
 */
#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace lv;

namespace {

// Stores x low byte first, as BMP fields are laid out, whatever the byte order of the host. The
// vector must already reach at + 4 bytes, since nothing here grows it.
void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// A 3×2 8-bit BMP image, bottom-up, two-entry colour table: red and blue.
std::vector<std::uint8_t> tinyBmp8()
{
    // Three 8-bit pixels take 3 bytes, padded to 4. The pixels start at 14 + 40 + 8 = 62, after
    // the file header, the info header and the table, which makes the whole image 62 + 2 * 4 = 70
    // bytes.
    const std::size_t stride = 4, table = 2 * 4, offset = 14 + 40 + table;
    std::vector<std::uint8_t> v(offset + stride * 2, 0);
    v[0] = 'B';
    v[1] = 'M';
    put32(v, 2, static_cast<std::uint32_t>(v.size()));
    put32(v, 10, static_cast<std::uint32_t>(offset));
    put32(v, 14, 40);
    put32(v, 18, 3);
    // A positive height means the rows are stored from the bottom up.
    put32(v, 22, 2);
    v[26] = 1;
    v[28] = 8;
    put32(v, 46, 2);
    v[54 + 2] = 255;            // entry 0: red (B, G, R, 0)
    v[58 + 0] = 255;            // entry 1: blue
    const std::uint8_t bottom[3] = {1, 1, 1}, top[3] = {0, 1, 0};
    // The bottom row goes first, at 62, and the top row at 66. Bytes 65 and 69 are row padding and
    // keep the zero they were created with.
    std::memcpy(&v[offset], bottom, 3);
    std::memcpy(&v[offset + stride], top, 3);
    return v;
}

} // namespace

TEST(Bitmap, RowsArePaddedToFourBytes)
{
    // Three pixels of 24 bits are 9 bytes, rounded up to 12. Below, 33 pixels of one bit need 5
    // bytes and so take 8.
    EXPECT_EQ(Bitmap(3, 1, PixelFormat::Bits24).stride(), 12u);
    EXPECT_EQ(Bitmap(1, 1, PixelFormat::Bits24).stride(), 4u);
    EXPECT_EQ(Bitmap(3, 1, PixelFormat::Bits8).stride(), 4u);
    EXPECT_EQ(Bitmap(33, 1, PixelFormat::Bits1).stride(), 8u);
    EXPECT_EQ(Bitmap(3, 1, PixelFormat::Bits16).stride(), 8u);
}

TEST(Bitmap, DeviceDependentBitmapStartsWhite)
{
    Bitmap b(2, 2, PixelFormat::Bits32, true);
    EXPECT_TRUE(b.isDeviceDependent());
    EXPECT_EQ(b.row(1)[0], 0xFF);
    // A height of 2 makes 0 and 1 the only valid rows, so these two calls probe just past each
    // end.
    EXPECT_THROW(b.row(2), InvalidGraphicOperation);
    EXPECT_THROW(b.row(-1), InvalidGraphicOperation);
}

TEST(Bitmap, SixteenBitChannelsWidenByBitReplication)
{
    struct Case { PixelFormat f; std::uint16_t word; std::uint8_t b, g, r; };
    const Case cases[] = {
        {PixelFormat::Bits16, 0xF800, 0, 0, 255},     // full red
        {PixelFormat::Bits16, 0x07E0, 0, 255, 0},     // full green (6 bits)
        {PixelFormat::Bits16, 0x0010, 132, 0, 0},     // blue 10000b -> 10000100b
        {PixelFormat::Bits16, 0x0400, 0, 130, 0},     // green 100000b -> 10000010b
        {PixelFormat::Bits15, 0x7C00, 0, 0, 255},
        {PixelFormat::Bits15, 0x0200, 0, 132, 0},
    };
    for (const auto& c : cases) {
        Bitmap b(3, 1, c.f, true);
        for (int x = 0; x < 3; ++x) {
            // The low byte of a 16-bit pixel comes first in memory: 0xF800 is written as 00 F8.
            b.row(0)[2 * x] = static_cast<std::uint8_t>(c.word);
            b.row(0)[2 * x + 1] = static_cast<std::uint8_t>(c.word >> 8);
        }
        b.setPixelFormat(PixelFormat::Bits24);
        EXPECT_FALSE(b.isDeviceDependent());
        // All three pixels hold the same word. Reading the third, 2 * 3 bytes in, also shows that
        // the conversion steps 2 bytes in the source for 3 in the result.
        const std::uint8_t* p = b.row(0) + 6;
        EXPECT_EQ(p[0], c.b) << c.word;
        EXPECT_EQ(p[1], c.g) << c.word;
        EXPECT_EQ(p[2], c.r) << c.word;
    }
}

TEST(Bitmap, ThirtyTwoToTwentyFourKeepsRedBesideBlue)
{
    Bitmap b(3, 2, PixelFormat::Bits32, true);
    const std::uint8_t red[4] = {0, 0, 255, 0}, blue[4] = {255, 0, 0, 0};
    std::memcpy(b.row(0), red, 4);
    std::memcpy(b.row(0) + 4, blue, 4);
    b.setPixelFormat(PixelFormat::Bits24);
    ASSERT_EQ(b.stride(), 12u);
    // Red then blue gives 0, 0, 255, 255, 0, 0, so the two 255s touch at offsets 2 and 3. Swapped
    // channels or a wrong pixel step would move them.
    EXPECT_EQ(b.row(0)[2], 255);
    EXPECT_EQ(b.row(0)[3], 255);
    EXPECT_EQ(b.row(1)[0], 255); // row 1 was white
    // and back down to 16 bits narrows each channel
    b.setPixelFormat(PixelFormat::Bits16);
    EXPECT_EQ(b.row(0)[0] | (b.row(0)[1] << 8), 0xF800);
}

// 32 to 24 bits is done in the same buffer: every pixel of every row must
// survive the overlap, and the row padding of the result must be zero.
TEST(Bitmap, ThirtyTwoToTwentyFourInPlaceKeepsEveryPixelAndZeroesThePadding)
{
    // These widths leave every possible amount of padding at 24 bits: width 4 leaves none, 1, 5
    // and 97 leave one byte, 2 leaves two, 3 and 7 leave three.
    for (const int w : {1, 2, 3, 4, 5, 7, 97}) {
        const int h = 5;
        Bitmap b(w, h, PixelFormat::Bits32, true);
        // The cast wraps the sum to a byte. Neighbouring pixels differ by 7, rows by 31 and
        // channels by 85, so a byte taken from the pixel, row or channel next to the right one has
        // another value. The fourth byte is set to 0xEE, which is not zero, so one left behind in
        // the padding shows up.
        auto channel = [](int x, int y, int c) { return static_cast<std::uint8_t>(x * 7 + y * 31 + c * 85 + 1); };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    b.row(y)[4 * x + c] = c == 3 ? 0xEE : channel(x, y, c);
        b.setPixelFormat(PixelFormat::Bits24);
        // Worked out apart from the class: width 5 needs 15 bytes, and (15 + 3) / 4 * 4 is 16.
        const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
        ASSERT_EQ(b.stride(), stride) << w;
        ASSERT_EQ(b.byteSize(), stride * h) << w;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(b.row(y)[3 * x + c], channel(x, y, c)) << "w " << w << " at " << x << "," << y;
            for (std::size_t pad = static_cast<std::size_t>(w) * 3; pad < stride; ++pad)
                ASSERT_EQ(b.row(y)[pad], 0) << "w " << w << " row " << y;
        }
    }
}

// Every format a 24-bit picture can be turned into, and back: what each pixel
// must come back as, worked out here from the picture and the format's rules.
// The picture is 11 pixels wide (no format fills its last byte or word
// exactly) and starts with red beside blue.
TEST(Bitmap, EveryFormatHoldsThePictureAsItsRulesSay)
{
    const int w = 11, h = 3;
    Bitmap picture(w, h, PixelFormat::Bits24);
    std::uint32_t seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The unsigned product wraps modulo 2^32, and the fixed seed gives the same picture on
            // every run. The lowest byte is left out of the pixels because the low bits of such a
            // generator repeat after few steps.
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = picture.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(seed >> 8);
            p[1] = static_cast<std::uint8_t>(seed >> 16);
            p[2] = static_cast<std::uint8_t>(seed >> 24);
        }
    const std::uint8_t red[3] = {0, 0, 255}, blue[3] = {255, 0, 0};
    std::memcpy(picture.row(0), red, 3);
    std::memcpy(picture.row(0) + 3, blue, 3);

    // A channel cut to `n` bits and widened again by repeating its bits.
    auto throughBits = [](std::uint8_t c, int n) {
        // For 200 (11001000b) and n = 5, top is 11001b. The loop emits those five bits, starts
        // again at the highest and stops after eight: 11001110b, or 206. With n = 8 the channel
        // comes back unchanged.
        const unsigned top = c >> (8 - n);
        unsigned out = 0;
        for (int i = 0; i < 8; ++i)
            out = (out << 1) | ((top >> (n - 1 - i % n)) & 1u);
        return static_cast<std::uint8_t>(out);
    };
    // The colour table's entry nearest by squared distance, the lowest on a tie.
    auto nearest = [](const std::vector<RGBQuad>& table, const std::uint8_t* bgr) {
        std::size_t best = 0;
        // The largest possible distance is 3 * 255 * 255 = 195075, far below this start value, so
        // the first entry is always taken. The strict comparison below then keeps the lower index
        // on a tie.
        int bestDistance = 1 << 30;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int db = table[i].blue - bgr[0], dg = table[i].green - bgr[1], dr = table[i].red - bgr[2];
            if (db * db + dg * dg + dr * dr < bestDistance) {
                bestDistance = db * db + dg * dg + dr * dr;
                best = i;
            }
        }
        return best;
    };
    struct Case {
        PixelFormat format;
        int greenBits; // the channel widths of a true-colour format; 0 for a palette one
        int redBlueBits;
    };
    const Case cases[] = {{PixelFormat::Bits1, 0, 0}, {PixelFormat::Bits4, 0, 0}, {PixelFormat::Bits8, 0, 0},
        {PixelFormat::Bits15, 5, 5}, {PixelFormat::Bits16, 6, 5}, {PixelFormat::Bits32, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << BitsPerPixel(c.format) << " bits per pixel");
        // Each case starts from a new copy, because narrowing loses colour and would otherwise
        // carry over into the next format. The picture itself stays as the reference.
        Bitmap b = picture;
        b.setPixelFormat(c.format);
        ASSERT_EQ(b.pixelFormat(), c.format);
        // Copied now because the bitmap goes back to 24 bits below, while the final comparison
        // still needs the colours that the indices referred to.
        const std::vector<RGBQuad> table = b.colorTable();
        ASSERT_EQ(table.empty(), c.greenBits != 0);
        const auto n = static_cast<std::size_t>(BitsPerPixel(c.format));
        const std::size_t usedBits = n * static_cast<std::size_t>(w);
        std::vector<std::size_t> index(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            // Bits count from the high bit of the first byte. At one bit per pixel the row uses
            // bits 0 to 10, so checking starts at byte 1, mask 0x10. At 32 bits the 11 pixels fill
            // all 44 bytes and the loop has nothing to look at.
            for (std::size_t bit = usedBits; bit < b.stride() * 8; ++bit)
                ASSERT_EQ((b.row(y)[bit / 8] >> (7 - bit % 8)) & 1, 0) << "padding bit " << bit << " of row " << y;
            if (!table.empty())
                for (int x = 0; x < w; ++x) {
                    // Collects the index high bit first. At 4 bits, pixel 3 occupies bits 12 to
                    // 15, the low half of byte 1.
                    std::size_t value = 0;
                    for (std::size_t k = 0; k < n; ++k) {
                        const std::size_t bit = static_cast<std::size_t>(x) * n + k;
                        value = (value << 1) | ((b.row(y)[bit / 8] >> (7 - bit % 8)) & 1u);
                    }
                    const std::uint8_t* p = picture.row(y) + 3 * x;
                    ASSERT_EQ(value, nearest(table, p)) << "index of pixel " << x << "," << y;
                    index[static_cast<std::size_t>(y * w + x)] = value;
                }
        }
        b.setPixelFormat(PixelFormat::Bits24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = picture.row(y) + 3 * x;
                const std::uint8_t* q = b.row(y) + 3 * x;
                if (table.empty()) {
                    EXPECT_EQ(q[0], throughBits(p[0], c.redBlueBits)) << "blue of " << x << "," << y;
                    EXPECT_EQ(q[1], throughBits(p[1], c.greenBits)) << "green of " << x << "," << y;
                    EXPECT_EQ(q[2], throughBits(p[2], c.redBlueBits)) << "red of " << x << "," << y;
                } else {
                    // The way back has to go through the stored index, so the colour expected is
                    // the table entry, not the original pixel.
                    const RGBQuad& e = table[index[static_cast<std::size_t>(y * w + x)]];
                    EXPECT_EQ(q[0], e.blue) << "blue of " << x << "," << y;
                    EXPECT_EQ(q[1], e.green) << "green of " << x << "," << y;
                    EXPECT_EQ(q[2], e.red) << "red of " << x << "," << y;
                }
            }
    }
}

TEST(Bitmap, LoadsBottomUpBmpImageWithColourTable)
{
    Bitmap b;
    b.loadFromBmpImage(tinyBmp8());
    ASSERT_EQ(b.width(), 3);
    ASSERT_EQ(b.height(), 2);
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Bits8);
    ASSERT_EQ(b.colorTable().size(), 2u);
    EXPECT_EQ(b.colorTable()[0].red, 255);
    EXPECT_EQ(b.colorTable()[1].blue, 255);
    EXPECT_EQ(b.row(0)[1], 1); // top row is the second stored row
    EXPECT_EQ(b.row(0)[0], 0);
    EXPECT_EQ(b.row(1)[0], 1);
    b.setPixelFormat(PixelFormat::Bits24);
    EXPECT_EQ(b.row(0)[2], 255); // red through the colour table
    EXPECT_EQ(b.row(0)[3], 255); // then blue
}

TEST(Bitmap, MalformedBmpImagesAreRefusedAndLeaveTheBitmapAlone)
{
    const auto good = tinyBmp8();
    struct Case { const char* what; std::vector<std::uint8_t> image; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The missing byte is only the padding of the top row, so a last row without its padding
    // already counts as truncated.
    cases.push_back({"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    auto sig = good; sig[0] = 'X'; cases.push_back({"signature", sig});
    auto hdr = good; put32(hdr, 14, 0xFFFFFFF0u); cases.push_back({"header size", hdr});
    auto off = good; put32(off, 10, 0xFFFFFFF0u); cases.push_back({"pixel offset", off});
    // Multiplied in 32 bits, these two sides would wrap to 1 and pass for a tiny picture.
    auto huge = good; put32(huge, 18, 0x7FFFFFFF); put32(huge, 22, 0x7FFFFFFF); cases.push_back({"huge", huge});
    // Read as a signed number, this width is -1.
    auto neg = good; put32(neg, 18, 0xFFFFFFFFu); cases.push_back({"negative width", neg});
    auto bits = good; bits[28] = 7; cases.push_back({"bit count", bits});
    // An 8-bit index can reach only 256 entries.
    auto clr = good; put32(clr, 46, 300); cases.push_back({"colour count", clr});
    auto rle = good; put32(rle, 30, 1); cases.push_back({"compression", rle});
    for (const auto& c : cases) {
        // Size and kind both differ from those of the image, so a load that changed the bitmap
        // before failing would show.
        Bitmap b(5, 5, PixelFormat::Bits32, true);
        EXPECT_THROW(b.loadFromBmpImage(c.image), InvalidGraphic) << c.what;
        EXPECT_EQ(b.width(), 5) << c.what;
        EXPECT_TRUE(b.isDeviceDependent()) << c.what;
    }
}
