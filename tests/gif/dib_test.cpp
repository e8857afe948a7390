/*
 * Checks the writer that builds a device-independent bitmap in memory and stores it into a Bitmap,
 * and the reader that gives row access to an existing one. The writer takes its format, size and
 * optional palette at construction, creates its pixels on demand, and hands them to the target on
 * StoreIntoBitmap or on destruction. Its rows are numbered from the top but stored bottom-up, and
 * the tests look at the raw header and pixel bytes as well as the stored bitmap. The reader
 * instead converts its bitmap in place and returns that bitmap's own rows.
 */
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lv;
using namespace lv::gif;

namespace {

std::uint32_t get32(const std::uint8_t* p)
{
    // Reads the value least significant byte first, at any alignment. The top byte is made
    // unsigned before the shift because 128 or more shifted by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

TEST(DIBWriter, RowsArePaddedToFourBytes)
{
    struct Case {
        int width;
        PixelFormat format;
        std::size_t rowBytes;
    };
    // Row sizes round up to a multiple of 4: three 24-bit pixels take 9 bytes and become 12, five
    // 8-bit pixels become 8, and four stay at 4.
    for (const Case c : {Case{3, PixelFormat::Bits8, 4}, Case{3, PixelFormat::Bits24, 12}, Case{1, PixelFormat::Bits24, 4},
             Case{5, PixelFormat::Bits8, 8}, Case{4, PixelFormat::Bits8, 4}}) {
        Bitmap target;
        TDIBWriter writer(target, c.format, c.width, 2, nullptr);
        EXPECT_EQ(writer.RowBytes(), c.rowBytes) << c.width;
        writer.GetRow(0);
        EXPECT_EQ(writer.PixelStore().size(), c.rowBytes * 2);
    }
}

TEST(DIBWriter, HeaderAndColorTableAt8Bits)
{
    const TPalette palette{{255, 0, 0}, {0, 0, 255}, {1, 2, 3}, {250, 251, 252}};
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits8, 3, 2, &palette);
    writer.EnsureDIB();
    const auto header = writer.HeaderBlock();
    // The header takes 40 bytes and the table 256 entries of 4 bytes, so 40 + 1024 = 1064, even
    // though the palette has only four colours.
    ASSERT_EQ(header.size(), 1064u);
    EXPECT_EQ(get32(&header[0]), 40u);
    EXPECT_EQ(get32(&header[4]), 3u);
    EXPECT_EQ(get32(&header[8]), 2u); // positive: bottom-up
    EXPECT_EQ(header[12] | (header[13] << 8), 1);
    EXPECT_EQ(header[14] | (header[15] << 8), 8);
    EXPECT_EQ(get32(&header[16]), 0u);
    // The header announces the full 256 entries as used, while the next field, the important
    // colours, carries the palette's real size.
    EXPECT_EQ(get32(&header[32]), 256u);
    EXPECT_EQ(get32(&header[36]), 4u);
    // Table entries are stored as blue, green, red and a zero byte, so the red entry reads 0, 0,
    // 255, 0.
    const std::uint8_t expected[16] = {0, 0, 255, 0, 255, 0, 0, 0, 3, 2, 1, 0, 252, 251, 250, 0};
    EXPECT_EQ(std::memcmp(&header[40], expected, 16), 0);
    for (std::size_t i = 40 + 16; i < header.size(); ++i)
        ASSERT_EQ(header[i], 0) << i;
}

TEST(DIBWriter, WithoutPaletteTheTableIsZero)
{
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits8, 2, 1, nullptr);
    writer.EnsureDIB();
    const auto header = writer.HeaderBlock();
    // The table keeps its full size without a palette; only the count of important colours drops
    // to 0.
    EXPECT_EQ(get32(&header[32]), 256u);
    EXPECT_EQ(get32(&header[36]), 0u);
    for (std::size_t i = 40; i < header.size(); ++i)
        ASSERT_EQ(header[i], 0);
}

TEST(DIBWriter, At24BitsThereIsNoTable)
{
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits24, 2, 1, nullptr);
    writer.EnsureDIB();
    const auto header = writer.HeaderBlock();
    ASSERT_EQ(header.size(), 40u);
    EXPECT_EQ(header[14], 24);
    EXPECT_EQ(get32(&header[32]), 0u);
    EXPECT_EQ(get32(&header[36]), 0u);
}

TEST(DIBWriter, RowsAreStoredBottomUp)
{
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits8, 3, 2, nullptr);
    std::uint8_t* top = writer.GetRow(0);
    std::uint8_t* bottom = writer.GetRow(1);
    const std::uint8_t* store = writer.PixelStore().data();
    // The stride is 4 bytes for 3 pixels, so with two rows the top one starts at (2 - 1 - 0) * 4 =
    // 4 and the bottom one at 0.
    EXPECT_EQ(top, store + 4);
    EXPECT_EQ(bottom, store);
}

TEST(DIBWriter, RowIndexOutOfRange)
{
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits8, 3, 2, nullptr);
    // Valid rows are 0 and 1; the two values lie directly outside.
    for (int y : {-1, 2}) {
        try {
            writer.GetRow(y);
            FAIL() << y;
        } catch (const InvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
    }
}

TEST(DIBWriter, RefusesBadArguments)
{
    struct Case {
        PixelFormat format;
        int width, height;
        const char* message;
    };
    Bitmap target;
    // Each case breaks one rule only: the first three pair a refused format with a good size, the
    // last three a supported format with a bad size. The error must come from the constructor.
    for (const Case c : {Case{PixelFormat::Bits4, 2, 2, "Unsupported PixelFormat"},
             Case{PixelFormat::Bits32, 2, 2, "Unsupported PixelFormat"}, Case{PixelFormat::Bits1, 2, 2, "Unsupported PixelFormat"},
             Case{PixelFormat::Bits8, 0, 2, "Invalid image dimensions"}, Case{PixelFormat::Bits24, 2, 0, "Invalid image dimensions"},
             Case{PixelFormat::Bits8, -1, 2, "Invalid image dimensions"}}) {
        try {
            TDIBWriter writer(target, c.format, c.width, c.height, nullptr);
            FAIL() << c.message;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DIBWriter, TooLargeStoreIsOutOfMemory)
{
    Bitmap target;
    // The store would need 3 * 2^20 * 2^12 = 12,884,901,888 bytes. That is an exact multiple of
    // 2^32, so a 32-bit size calculation would wrap to 0 and miss the problem. Construction still
    // succeeds; the failure belongs to the first request for a row.
    TDIBWriter writer(target, PixelFormat::Bits24, 1 << 20, 1 << 12, nullptr);
    try {
        writer.GetRow(0);
        FAIL();
    } catch (const OutOfMemoryError& e) {
        EXPECT_STREQ(e.what(), "Failed to allocate memory for GIF DIB");
    }
}

TEST(DIBWriter, ReleasingWithoutRowsLeavesTargetAlone)
{
    Bitmap target(2, 3, PixelFormat::Bits32);
    target.row(0)[0] = 7;
    {
        // No row is requested, so no pixels exist when the writer goes out of scope, and the
        // target must keep its old size, format and contents instead of becoming a blank 5 by 5
        // bitmap.
        TDIBWriter writer(target, PixelFormat::Bits8, 5, 5, nullptr);
    }
    EXPECT_EQ(target.width(), 2);
    EXPECT_EQ(target.height(), 3);
    EXPECT_EQ(target.pixelFormat(), PixelFormat::Bits32);
    EXPECT_EQ(target.row(0)[0], 7);
}

TEST(DIBWriter, StoredBitmapHoldsIndicesAndFullTable)
{
    const TPalette palette{{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    Bitmap target;
    {
        // The inner scope matters: the destructor does the storing, so the target may be examined
        // only after the closing brace.
        TDIBWriter writer(target, PixelFormat::Bits8, 3, 2, &palette);
        const std::uint8_t top[3] = {0, 1, 2}, bottom[3] = {2, 2, 1};
        std::memcpy(writer.GetRow(0), top, 3);
        std::memcpy(writer.GetRow(1), bottom, 3);
    } // released: stored
    ASSERT_EQ(target.width(), 3);
    ASSERT_EQ(target.height(), 2);
    EXPECT_EQ(target.pixelFormat(), PixelFormat::Bits8);
    EXPECT_FALSE(target.isDeviceDependent());
    ASSERT_EQ(target.colorTable().size(), 256u);
    // RGBQuad lists blue first, which is why palette red appears as {0, 0, 255, 0}. Entries past
    // the three given colours stay zero.
    EXPECT_EQ(target.colorTable()[0], (RGBQuad{0, 0, 255, 0}));
    EXPECT_EQ(target.colorTable()[1], (RGBQuad{255, 0, 0, 0}));
    EXPECT_EQ(target.colorTable()[2], (RGBQuad{0, 255, 0, 0}));
    EXPECT_EQ(target.colorTable()[3], (RGBQuad{}));
    EXPECT_EQ(target.row(0)[0], 0);
    EXPECT_EQ(target.row(0)[1], 1);
    EXPECT_EQ(target.row(0)[2], 2);
    EXPECT_EQ(target.row(0)[3], 0); // padding is zeroed
    EXPECT_EQ(target.row(1)[0], 2);
    EXPECT_EQ(target.row(1)[2], 1);
}

TEST(DIBWriter, StoredBitmapAt24Bits)
{
    Bitmap target;
    TDIBWriter writer(target, PixelFormat::Bits24, 1, 2, nullptr);
    const std::uint8_t blue[3] = {255, 0, 0}, red[3] = {0, 0, 255};
    std::memcpy(writer.GetRow(0), blue, 3);
    std::memcpy(writer.GetRow(1), red, 3);
    // Storing explicitly gives up the writer's own pixels, so row pointers obtained earlier must
    // not be used afterwards.
    writer.StoreIntoBitmap();
    EXPECT_FALSE(writer.HasDIB());
    ASSERT_EQ(target.pixelFormat(), PixelFormat::Bits24);
    EXPECT_EQ(std::memcmp(target.row(0), blue, 3), 0);
    EXPECT_EQ(std::memcmp(target.row(1), red, 3), 0);
}

TEST(DIBReader, ConvertsInPlaceAndHandsOutTheBitmapsRows)
{
    Bitmap bitmap(3, 2, PixelFormat::Bits32, true);
    // This pointer serves the 32-bit layout only; the reader below changes the pixels from 4 bytes
    // to 3, so rows are fetched again after it.
    std::uint8_t* r = bitmap.row(1);
    r[0] = 10; // blue
    r[1] = 20; // green
    r[2] = 30; // red
    {
        TDIBReader reader(bitmap, PixelFormat::Bits24);
        // Equal pointers show that the reader hands out the bitmap's memory and not a copy, so the
        // bitmap has to outlive the rows obtained.
        EXPECT_EQ(reader.GetRow(1), bitmap.row(1));
        EXPECT_EQ(reader.Width(), 3);
        EXPECT_EQ(reader.Height(), 2);
        EXPECT_THROW(reader.GetRow(2), InvalidGraphicOperation);
    }
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits24);
    EXPECT_FALSE(bitmap.isDeviceDependent());
    EXPECT_EQ(bitmap.row(1)[0], 10);
    EXPECT_EQ(bitmap.row(1)[1], 20);
    EXPECT_EQ(bitmap.row(1)[2], 30);
    EXPECT_EQ(bitmap.row(0)[0], 255); // a device-dependent bitmap starts white
}
