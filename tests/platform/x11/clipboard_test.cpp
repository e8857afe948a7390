/*
 * Copies small bitmaps of seven pixel layouts to the clipboard and has xclip, a separate process,
 * read them back, so the check covers what another X client receives. Each sample builder writes
 * raw bytes into a Bitmap and pairs it with a function giving the expected colour at x and y; the
 * round-trip test decodes the PNG and compares pixel by pixel. Two more tests cover empty bitmaps
 * and a process that cannot open the clipboard.
 */
#include "output/Clipboard.h"

#include "platform/Errors.h"
#include "support/qt/Process.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using lv::Bitmap;
using lv::PixelFormat;
using lv::RGBQuad;

constexpr int kWidth = 7; // odd: rows carry padding in every format
constexpr int kHeight = 5;

// An X selection is served by its owner on request, so while this process holds the clipboard its
// events must be handled during the wait for xclip, or no data would arrive. The target is a
// format name such as image/png, or TARGETS for the list of formats on offer.
QByteArray readClipboard(const QString& target, int* exitCode = nullptr)
{

    const auto r = lv::test::RunProgram(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (exitCode != nullptr)
        *exitCode = r.exitCode;
    return r.out;
}

// Repeats the top bits in the freed low bits so that the full range is reached: 31 gives 248 | 7 =
// 255 and 16 gives 128 | 4 = 132. A bare shift would leave white at 248.
int widen5(unsigned v) { return int((v << 3) | (v >> 2)); }
int widen6(unsigned v) { return int((v << 2) | (v >> 4)); }

RGBQuad quad(int r, int g, int b)
{
    // The members are initialised in blue, green, red order, so quad(255, 0, 0) stores 0, 0, 255,
    // 0.
    return RGBQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
}

// One bitmap per format, with the colour each pixel stands for, worked out
// here by the layout rules of the format rather than by the code under test.
struct Sample {
    const char* name;
    Bitmap bitmap;
    std::function<QRgb(int, int)> expected;
};

Sample sample32()
{
    Bitmap b(kWidth, kHeight, PixelFormat::Bits32, true);
    // Red is 255 in column 0 and blue is 255 in column 1, so swapped channels cannot go unnoticed.
    auto colour = [](int x, int y) { return qRgb(x == 0 ? 255 : x * 30 + 7, y * 50 + 3, x == 1 ? 255 : (x * y * 11) & 255); };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = b.row(y) + 4 * x;
            p[0] = std::uint8_t(qBlue(colour(x, y)));
            p[1] = std::uint8_t(qGreen(colour(x, y)));
            p[2] = std::uint8_t(qRed(colour(x, y)));
            p[3] = 0;
        }
    return {"32 bits", b, colour};
}

Sample sample24()
{
    Bitmap b(kWidth, kHeight, PixelFormat::Bits24, true);
    auto colour = [](int x, int y) { return qRgb((x * 41 + y) & 255, y * 60, x % 2 ? 255 : 0); };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = b.row(y) + 3 * x;
            p[0] = std::uint8_t(qBlue(colour(x, y)));
            p[1] = std::uint8_t(qGreen(colour(x, y)));
            p[2] = std::uint8_t(qRed(colour(x, y)));
        }
    return {"24 bits", b, colour};
}

// The sum is cut to 16 bits; (1, 0) gives 4919, or 0x1337, stored as 0x37, 0x13. As 5-6-5 its
// fields 2, 25, 23 widen to 16, 101, 189; as 5-5-5 they are 4, 25, 23 and widen to 33, 206, 189.
unsigned word16(int x, int y)
{
    return unsigned(x * 4919 + y * 7717 + 0xF800 * (x == 2)) & 0xFFFF;
}

Sample sample16(bool fiveSixFive)
{
    Bitmap b(kWidth, kHeight, fiveSixFive ? PixelFormat::Bits16 : PixelFormat::Bits15, true);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned w = fiveSixFive ? word16(x, y) : (word16(x, y) & 0x7FFF);
            b.row(y)[2 * x] = std::uint8_t(w);
            b.row(y)[2 * x + 1] = std::uint8_t(w >> 8);
        }
    if (fiveSixFive)
        return {"16 bits 5-6-5", b, [](int x, int y) {
                    const unsigned w = word16(x, y);
                    return qRgb(widen5(w >> 11), widen6((w >> 5) & 63), widen5(w & 31));
                }};
    return {"16 bits 5-5-5", b, [](int x, int y) {
                const unsigned w = word16(x, y) & 0x7FFF;
                return qRgb(widen5(w >> 10), widen5((w >> 5) & 31), widen5(w & 31));
            }};
}

Sample sample8()
{
    Bitmap b(kWidth, kHeight, PixelFormat::Bits8, true);
    std::vector<RGBQuad> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(quad(i, 255 - i, (i * 7) & 255));
    b.setColorTable(table);
    auto index = [](int x, int y) { return (x * 37 + y * 11) % 256; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.row(y)[x] = std::uint8_t(index(x, y));
    return {"8 bits", b, [index](int x, int y) {
                const int i = index(x, y);
                return qRgb(i, 255 - i, (i * 7) & 255);
            }};
}

Sample sample4()
{
    Bitmap b(kWidth, kHeight, PixelFormat::Bits4, true);
    std::vector<RGBQuad> table;
    for (int i = 0; i < 16; ++i)
        table.push_back(quad(i * 17, (i * 5 % 16) * 17, 255 - i * 17));
    b.setColorTable(table);
    auto index = [](int x, int y) { return (x * 3 + y * 5) % 16; };
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.row(y);
        // The left pixel of a pair takes the high nibble, and each write keeps the other half. Row
        // 0 starts with indices 0, 3, 6, 9, so its first bytes are 0x03 and 0x69.
        for (int x = 0; x < kWidth; ++x)
            row[x / 2] = std::uint8_t(x % 2 ? (row[x / 2] & 0xF0) | index(x, y) : (row[x / 2] & 0x0F) | (index(x, y) << 4));
    }
    return {"4 bits", b, [index](int x, int y) {
                const int i = index(x, y);
                return qRgb(i * 17, (i * 5 % 16) * 17, 255 - i * 17);
            }};
}

Sample sample1()
{
    Bitmap b(kWidth, kHeight, PixelFormat::Bits1, true);
    b.setColorTable({quad(255, 0, 0), quad(0, 0, 255)});
    auto bit = [](int x, int y) { return (x + y * y) % 3 == 0 ? 1 : 0; };
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.row(y);
        // The bits are ORed in, so the byte must start at zero. The leftmost pixel is the top bit:
        // row 0 has ones at x = 0, 3 and 6, which gives 0x92.
        row[0] = 0;
        for (int x = 0; x < kWidth; ++x)
            row[0] = std::uint8_t(row[0] | (bit(x, y) << (7 - x)));
    }
    return {"1 bit", b, [bit](int x, int y) { return bit(x, y) ? qRgb(0, 0, 255) : qRgb(255, 0, 0); }};
}

TEST(Clipboard, EveryFormatReachesAnotherProgramPixelForPixel)
{
    const Sample samples[] = {sample32(), sample24(), sample16(true), sample16(false), sample8(), sample4(), sample1()};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        const Bitmap before = s.bitmap;
        lv::CopyBitmapToClipboard(s.bitmap);
        const QImage back = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
        ASSERT_FALSE(back.isNull()) << "no PNG from xclip";
        ASSERT_EQ(back.size(), QSize(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(back.pixel(x, y) & 0xFFFFFFu, s.expected(x, y) & 0xFFFFFFu) << "at " << x << "," << y;
        EXPECT_EQ(s.bitmap.pixelFormat(), before.pixelFormat());
        EXPECT_TRUE(std::equal(s.bitmap.bits(), s.bitmap.bits() + s.bitmap.byteSize(), before.bits()))
            << "the capture was changed";
    }
}

TEST(Clipboard, EmptyCaptureEmptiesTheClipboard)
{
    // A real image goes in first and is confirmed, otherwise the checks below would also pass on a
    // clipboard that was empty from the start.
    lv::CopyBitmapToClipboard(sample24().bitmap);
    ASSERT_FALSE(readClipboard(QStringLiteral("image/png")).isEmpty());

    lv::CopyBitmapToClipboard(Bitmap());
    int exitCode = 0;
    const QByteArray targets = readClipboard(QStringLiteral("TARGETS"), &exitCode);
    EXPECT_FALSE(targets.contains("image/")) << targets.toStdString();
    EXPECT_TRUE(readClipboard(QStringLiteral("image/png")).isEmpty());

    lv::CopyBitmapToClipboard(Bitmap(0, 9, PixelFormat::Bits32, true));
    EXPECT_FALSE(readClipboard(QStringLiteral("TARGETS")).contains("image/"));
}

TEST(Clipboard, WithoutAnApplicationTheClipboardCannotBeOpened)
{
    // The running test already has an application object, so the case needs a fresh process: this
    // same binary, started with a flag.
    const auto r = lv::test::RunProgram(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--lv-copy-without-application")}, 30000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.trimmed(), QByteArray("Cannot open clipboard"));
}

} // namespace
