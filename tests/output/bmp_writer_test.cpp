#include "output/BmpWriter.h"

#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/FillingStream.h"
#include "support/LittleEndian.h"
#include "support/TempDir.h"
#include "support/TestPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace lv;
using namespace lv::test;

namespace {

struct Layout {
    PixelFormat format;
    int width, height;
    unsigned bitCount;
    std::uint32_t colors;  // colour table entries
    std::uint32_t stride;  // bytes per stored row
};

std::vector<std::uint8_t> bmpBytes(const Bitmap& bitmap)
{
    MemoryStream out;
    WriteBmpStream(bitmap, out);
    return out.data();
}

// A palette bitmap whose pixel (x, y) holds index (x + 2y) mod 2^bits, with a
// colour table of distinct colours.
Bitmap paletteCapture(PixelFormat format, int width, int height)
{
    Bitmap bitmap(width, height, format, true);
    const int bits = bitmap.bitsPerPixel();
    const unsigned count = 1u << bits;
    std::vector<RGBQuad> table(count);
    for (unsigned i = 0; i < count; ++i)
        table[i] = RGBQuad{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3 % 256), static_cast<std::uint8_t>(i), 0};
    if (format == PixelFormat::Bits1)
        table = {RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}};
    bitmap.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.row(y);
        std::memset(row, 0, bitmap.stride());
        for (int x = 0; x < width; ++x) {
            const unsigned index = static_cast<unsigned>(x + 2 * y) % count;
            const int perByte = 8 / bits;
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | (index << shift));
        }
    }
    return bitmap;
}

} // namespace

TEST(BmpWriter, HeadersFollowTheBitCount)
{
    const Layout cases[] = {
        {PixelFormat::Bits32, 1, 1, 32, 0, 4},   // the 58-byte file
        {PixelFormat::Bits24, 3, 2, 24, 0, 12},  // 9 bytes of pixels, 3 of padding
        {PixelFormat::Bits16, 5, 3, 16, 0, 12},  // 5-6-5 display, stored as 5-5-5
        {PixelFormat::Bits15, 3, 1, 16, 0, 8},
        {PixelFormat::Bits8, 7, 2, 8, 256, 8},
        {PixelFormat::Bits4, 9, 3, 4, 16, 8},
        {PixelFormat::Bits1, 33, 2, 1, 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bit count " << c.bitCount << ", " << c.width << "x" << c.height);
        const Bitmap bitmap = IsPaletteFormat(c.format) ? paletteCapture(c.format, c.width, c.height)
                                                        : TestCapture(c.width, c.height, c.format);
        const auto b = bmpBytes(bitmap);
        const std::uint32_t imageSize = c.stride * static_cast<std::uint32_t>(c.height);
        const std::uint32_t offBits = 54 + 4 * c.colors;
        ASSERT_EQ(b.size(), offBits + imageSize);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 6), 0u); // both reserved words
        EXPECT_EQ(Le32(b, 10), offBits);
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(Le32(b, 22), static_cast<std::uint32_t>(c.height)); // positive: bottom-up
        EXPECT_EQ(Le16(b, 26), 1u);
        EXPECT_EQ(Le16(b, 28), c.bitCount);
        EXPECT_EQ(Le32(b, 30), 0u); // BI_RGB, also at 16 bits
        EXPECT_EQ(Le32(b, 34), imageSize);
        EXPECT_EQ(Le32(b, 38), 0u);
        EXPECT_EQ(Le32(b, 42), 0u);
        EXPECT_EQ(Le32(b, 46), c.colors);
        EXPECT_EQ(Le32(b, 50), 0u);
    }
}

TEST(BmpWriter, OneByOneAt32BitsIs58Bytes)
{
    const auto b = bmpBytes(TestCapture(1, 1, PixelFormat::Bits32));
    ASSERT_EQ(b.size(), 58u);
    // The only pixel is the bottom-right one: white, and the spare byte is 0.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()), (std::vector<std::uint8_t>{255, 255, 255, 0}));
}

TEST(BmpWriter, RowsAreStoredBottomUpWithZeroPadding)
{
    const int w = 3, h = 4;
    const Bitmap capture = TestCapture(w, h, PixelFormat::Bits24);
    const auto b = bmpBytes(capture);
    for (int stored = 0; stored < h; ++stored) {
        const int y = h - 1 - stored; // the first stored row is the bottom row
        const std::uint8_t* row = b.data() + 54 + 12 * stored;
        for (int x = 0; x < w; ++x) {
            const Color c = TestPictureColor(x, y, w, h);
            EXPECT_EQ(row[3 * x], c.b) << x << "," << y;
            EXPECT_EQ(row[3 * x + 1], c.g) << x << "," << y;
            EXPECT_EQ(row[3 * x + 2], c.r) << x << "," << y;
        }
        EXPECT_EQ(row[9] | row[10] | row[11], 0) << "padding of stored row " << stored;
    }
}

TEST(BmpWriter, SixteenBitWordsAreFiveFiveFive)
{
    // One 5-6-5 word per case: red, green with its low bit set, blue, white.
    struct Case {
        unsigned in565, out555;
    };
    const Case cases[] = {{0xF800, 0x7C00}, {0x07E0, 0x03E0}, {0x0020, 0x0000}, {0x0040, 0x0020}, {0x001F, 0x001F}, {0xFFFF, 0x7FFF}};
    Bitmap capture(static_cast<int>(std::size(cases)), 1, PixelFormat::Bits16, true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        capture.row(0)[2 * i] = static_cast<std::uint8_t>(cases[i].in565);
        capture.row(0)[2 * i + 1] = static_cast<std::uint8_t>(cases[i].in565 >> 8);
    }
    const auto b = bmpBytes(capture);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Le16(b, 54 + 2 * i), cases[i].out555) << "word " << std::hex << cases[i].in565;
}

TEST(BmpWriter, PaletteFilesCarryTheColourTable)
{
    const Bitmap capture = paletteCapture(PixelFormat::Bits8, 5, 2);
    const auto b = bmpBytes(capture);
    ASSERT_EQ(Le32(b, 10), 1078u);
    for (unsigned i = 0; i < 256; ++i) {
        const RGBQuad& e = capture.colorTable()[i];
        ASSERT_EQ((std::vector<std::uint8_t>(b.begin() + 54 + 4 * i, b.begin() + 58 + 4 * i)),
            (std::vector<std::uint8_t>{e.blue, e.green, e.red, 0}))
            << "entry " << i;
    }
    // Bottom row (y = 1) first: indices 2, 3, 4, 5, 6.
    EXPECT_EQ(b[1078], 2);
    EXPECT_EQ(b[1082], 6);
    EXPECT_EQ(b[1086], 0); // y = 0 starts the second stored row
}

TEST(BmpWriter, ShortColourTableIsPaddedWithBlack)
{
    Bitmap capture(2, 1, PixelFormat::Bits4, true);
    capture.setColorTable({RGBQuad{1, 2, 3, 9}, RGBQuad{4, 5, 6, 9}});
    const auto b = bmpBytes(capture);
    ASSERT_EQ(Le32(b, 46), 16u);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 54, b.begin() + 62)), (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    for (std::size_t i = 62; i < 54 + 64; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(BmpWriter, ImageMagickReadsBackTheSamePixels)
{
    ScratchDir dir;
    const int w = 7, h = 5;
    const PixelFormat trueColour[] = {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16, PixelFormat::Bits15};
    for (const PixelFormat format : trueColour) {
        const int bits = BitsPerPixel(format);
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format));
        const Bitmap capture = TestCapture(w, h, format);
        const std::string path = dir.path("tc" + std::to_string(static_cast<int>(format)) + ".bmp");
        WriteBmpFile(capture, path);
        const Rgb rgb = DecodeWithImageMagick(path);
        ASSERT_EQ(rgb.width, w);
        ASSERT_EQ(rgb.height, h);
        // At 16 bits every channel keeps its top 5 bits; readers widen them their own way.
        const int tolerance = bits == 16 ? 8 : 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color c = TestPictureColor(x, y, w, h);
                const std::uint8_t* p = rgb.at(x, y);
                ASSERT_NEAR(p[0], c.r, tolerance) << x << "," << y;
                ASSERT_NEAR(p[1], c.g, tolerance) << x << "," << y;
                ASSERT_NEAR(p[2], c.b, tolerance) << x << "," << y;
                if (bits == 16) { // the narrowing itself: the top 5 bits survive exactly
                    ASSERT_EQ((p[0] >> 3) << 16 | (p[1] >> 3) << 8 | (p[2] >> 3), (c.r >> 3) << 16 | (c.g >> 3) << 8 | (c.b >> 3));
                }
            }
    }
    for (const PixelFormat format : {PixelFormat::Bits8, PixelFormat::Bits4, PixelFormat::Bits1}) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format));
        const Bitmap capture = paletteCapture(format, 11, 3);
        const std::string path = dir.path("p" + std::to_string(static_cast<int>(format)) + ".bmp");
        WriteBmpFile(capture, path);
        const Rgb rgb = DecodeWithImageMagick(path);
        ASSERT_EQ(rgb.width, 11);
        ASSERT_EQ(rgb.height, 3);
        const unsigned count = 1u << capture.bitsPerPixel();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) {
                const RGBQuad& e = capture.colorTable()[static_cast<unsigned>(x + 2 * y) % count];
                const std::uint8_t* p = rgb.at(x, y);
                ASSERT_EQ(p[0], e.red) << x << "," << y;
                ASSERT_EQ(p[1], e.green) << x << "," << y;
                ASSERT_EQ(p[2], e.blue) << x << "," << y;
            }
    }
}

TEST(BmpWriter, EmptyCaptureGivesAnEmptyFile)
{
    ScratchDir dir;
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{4, 0}, std::pair{0, 0}}) {
        const std::string path = dir.path("empty.bmp");
        WriteFile(path, {1, 2, 3}); // an older file of the same name is replaced
        WriteBmpFile(Bitmap(w, h, PixelFormat::Bits32, true), path);
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << w << "x" << h;
    }
}

TEST(BmpWriter, CaptureIsUnchanged)
{
    for (const PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits16}) {
        const Bitmap capture = TestCapture(5, 3, format);
        Bitmap writable = capture;
        (void)bmpBytes(writable);
        EXPECT_EQ(writable.pixelFormat(), format);
        EXPECT_TRUE(writable.isDeviceDependent());
        EXPECT_EQ(std::memcmp(writable.bits(), capture.bits(), capture.byteSize()), 0);
    }
}

TEST(BmpWriter, HeadersAndTableAreOneWriteEachAndRowsGoOutInPieces)
{
    FillingStream out(1u << 20);
    WriteBmpStream(paletteCapture(PixelFormat::Bits8, 5, 2), out);
    EXPECT_EQ(out.writes(), (std::vector<std::size_t>{14, 40, 1024, 16}));
    FillingStream trueColour(1u << 20);
    WriteBmpStream(TestCapture(3, 2, PixelFormat::Bits24), trueColour);
    EXPECT_EQ(trueColour.writes(), (std::vector<std::size_t>{14, 40, 24}));

    // Larger pictures: pieces of whole rows, none over 256 KiB unless a single
    // row is, together the pixel array and the same bytes as a write in one go
    // would give (RowsAreStoredBottomUpWithZeroPadding checks the order).
    struct Case {
        int width, height;
        std::size_t stride;
    };
    for (const Case c : {Case{700, 300, 2800}, Case{65600, 2, 262400}, Case{301, 900, 1204}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Bitmap capture = TestCapture(c.width, c.height, PixelFormat::Bits32);
        FillingStream pieces(std::size_t{64} << 20);
        WriteBmpStream(capture, pieces);
        const auto& writes = pieces.writes();
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes[0], 14u);
        EXPECT_EQ(writes[1], 40u);
        std::size_t total = 0;
        for (std::size_t i = 2; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i] % c.stride, 0u) << "piece " << i;
            EXPECT_TRUE(writes[i] <= (std::size_t{256} << 10) || writes[i] == c.stride) << "piece " << i;
            total += writes[i];
        }
        EXPECT_EQ(total, c.stride * static_cast<std::size_t>(c.height));
        EXPECT_GT(writes.size(), 3u);
        const Bitmap bottomRowOnly = [&] {
            Bitmap b(c.width, 1, PixelFormat::Bits32, true);
            std::memcpy(b.row(0), capture.row(c.height - 1), c.stride);
            return b;
        }();
        const auto firstRow = bmpBytes(bottomRowOnly);
        EXPECT_TRUE(std::equal(firstRow.begin() + 54, firstRow.end(), pieces.data().begin() + 54));
    }
}

TEST(BmpWriter, DiskFullStopsWithStreamWriteErrorKeepingWhatWasWritten)
{
    const Bitmap capture = paletteCapture(PixelFormat::Bits4, 9, 3);
    const auto whole = bmpBytes(capture);
    // Room runs out inside each block in turn: file header, info header, colour table, pixels.
    for (const std::size_t room : {std::size_t{0}, std::size_t{5}, std::size_t{14}, std::size_t{30}, std::size_t{100},
             std::size_t{118}, whole.size() - 1}) {
        FillingStream out(room);
        try {
            WriteBmpStream(capture, out);
            ADD_FAILURE() << "no error with room for " << room << " bytes";
        } catch (const StreamError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
        EXPECT_EQ(out.data(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(room)));
    }
}

TEST(BmpWriter, FileThatCannotBeCreatedRaisesBeforeWriting)
{
    ScratchDir dir;
    const std::string missing = dir.path("no-such-folder/capture.bmp");
    EXPECT_THROW(WriteBmpFile(TestCapture(2, 2, PixelFormat::Bits32), missing), StreamError);
    EXPECT_FALSE(std::filesystem::exists(missing));

    SmallTmpfs readOnly(1 << 16, true);
    if (!readOnly.mounted())
        GTEST_SKIP() << "cannot mount a read-only folder here";
    EXPECT_THROW(WriteBmpFile(TestCapture(2, 2, PixelFormat::Bits32), readOnly.path("capture.bmp")), StreamError);
    EXPECT_FALSE(std::filesystem::exists(readOnly.path("capture.bmp")));
}

TEST(BmpWriter, FullDiskLeavesThePartialFile)
{
    SmallTmpfs disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const Bitmap capture = TestCapture(200, 150, PixelFormat::Bits32); // 120054 bytes: more than fits
    const std::string path = disk.path("capture.bmp");
    try {
        WriteBmpFile(capture, path);
        FAIL() << "a full disk went unnoticed";
    } catch (const StreamError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    const auto partial = ReadFile(path);
    const auto whole = bmpBytes(capture);
    ASSERT_GT(partial.size(), 54u);
    ASSERT_LT(partial.size(), whole.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
}
