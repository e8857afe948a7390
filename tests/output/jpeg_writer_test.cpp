/*
 * Pictures are compressed in memory by CompressJpeg or to disk by WriteJpegFile, and the tests
 * judge what comes out, either byte by byte or as decoded pixels. For the structure of a file,
 * parseJpeg walks its markers and fills a JpegFile, which is then compared with tables and headers
 * written out here. For colours, DecodeWithDjpeg reads the file back and expectColor samples
 * points far from the colour edges. The failure tests use streams that run short or throw, an
 * oversized picture and small or read-only mounts, and check both the exception and what is left
 * on disk.
 */
#include "output/JpegWriter.h"

#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/FillingStream.h"
#include "support/TempDir.h"
#include "support/TestPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <tuple>

#include <jerror.h>
#include <jpeglib.h>

using namespace lv;
using namespace lv::test;

namespace {

// The parts of a JPEG file the tests look at, found by walking its markers.
struct JpegFile {
    std::vector<std::uint8_t> jfif;                        // APP0 payload
    std::map<int, std::vector<unsigned>> quantTables;      // table id -> 64 entries in file (zigzag) order
    // One entry per table definition in the order met, so a table id sent twice adds two entries
    // here but leaves one in quantTables.
    std::vector<int> quantPrecisions;
    int frameMarker = 0;                                   // 0xC0 baseline, 0xC2 progressive, ...
    std::vector<std::uint8_t> frame;                       // SOFn payload
    // Counts tables, not DHT segments, since one segment may carry several.
    int huffmanTables = 0;
    int scans = 0;
    std::vector<std::uint8_t> firstScan;                   // SOS header payload
    bool endsWithEoi = false;
};

// At the top of each round pos stands on the 0xFF of a marker. Throws std::runtime_error if the
// start of image is missing or a segment does not end where the next marker begins.
JpegFile parseJpeg(const std::vector<std::uint8_t>& b)
{
    JpegFile f;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        throw std::runtime_error("no start of image");
    std::size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF)
            throw std::runtime_error("marker expected");
        const int marker = b[pos + 1];
        // The big-endian length counts its own two bytes but not the marker. A segment with one
        // 8-bit quantisation table stores 67, which leaves 65 payload bytes and puts the next
        // marker at pos + 69.
        const std::size_t length = static_cast<std::size_t>(b[pos + 2] << 8 | b[pos + 3]);
        // The end is capped at the buffer size, so a segment cut short gives a shorter payload
        // instead of a read past the end.
        const std::vector<std::uint8_t> payload(b.begin() + static_cast<std::ptrdiff_t>(pos + 4),
            b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), pos + 2 + length)));
        if (marker == 0xE0) {
            f.jfif = payload;
        } else if (marker == 0xDB) {
            // One segment may hold several tables, each an id byte and 64 one-byte entries. The
            // step of 65 fits only 8-bit tables; the precision in the upper four bits is kept so
            // that a test can confirm this.
            for (std::size_t at = 0; at + 65 <= payload.size(); at += 65) {
                f.quantPrecisions.push_back(payload[at] >> 4);
                auto& table = f.quantTables[payload[at] & 15];
                table.assign(payload.begin() + static_cast<std::ptrdiff_t>(at + 1), payload.begin() + static_cast<std::ptrdiff_t>(at + 65));
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            f.frameMarker = marker;
            f.frame = payload;
        } else if (marker == 0xC4) {
            // A table is an id byte, 16 counts of codes by length, then as many symbols as the
            // counts add up to. With 12 symbols the next table starts 17 + 12 = 29 bytes on.
            for (std::size_t at = 0; at + 17 <= payload.size();) {
                std::size_t symbols = 0;
                for (int i = 1; i <= 16; ++i)
                    symbols += payload[at + static_cast<std::size_t>(i)];
                ++f.huffmanTables;
                at += 17 + symbols;
            }
        } else if (marker == 0xDA) {
            if (++f.scans == 1)
                f.firstScan = payload;
            // Skip the entropy-coded data: up to the next marker that is not a stuffed byte or restart.
            pos += 2 + length;
            while (pos + 1 < b.size() && !(b[pos] == 0xFF && b[pos + 1] != 0 && (b[pos + 1] < 0xD0 || b[pos + 1] > 0xD7)))
                ++pos;
            // pos is already on the next marker here; falling through would add the length a
            // second time.
            continue;
        } else if (marker == 0xD9) {
            f.endsWithEoi = pos + 2 == b.size();
            break;
        }
        pos += 2 + length;
    }
    // The end marker has no length field, so when it closes the file only two bytes remain and the
    // loop stops before it. Bytes after the marker leave endsWithEoi false.
    if (pos + 2 == b.size() && b[pos] == 0xFF && b[pos + 1] == 0xD9)
        f.endsWithEoi = true;
    return f;
}

// The JPEG standard's example tables (Annex K), in natural order, and the zigzag order files use.
constexpr unsigned kLuminance[64] = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78,
    87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99,
    99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Entry k is the natural index, 8 * row + column, of the k-th value in the file.
constexpr int kZigzag[64] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20,
    13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53,
    60, 61, 54, 47, 55, 62, 63};

// Lets the tables above be compared directly with those parseJpeg returns. For k = 2 the zigzag
// order gives natural index 8, so the third luminance value in the file is 12, not 10.
std::vector<unsigned> inFileOrder(const unsigned (&natural)[64])
{
    std::vector<unsigned> out(64);
    for (int k = 0; k < 64; ++k)
        out[static_cast<std::size_t>(k)] = natural[kZigzag[k]];
    return out;
}

std::vector<std::uint8_t> compress(const Bitmap& bitmap, int quality)
{
    MemoryStream out;
    CompressJpeg(bitmap, quality, out);
    return out.data();
}

// 37 × 29: red above blue, the lower right corner green. Odd sizes, and
// regions wide enough to survive the halved chroma.
Bitmap orientationPicture(int width = 37, int height = 29)
{
    Bitmap picture(width, height, PixelFormat::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 3 * x;
            // At the default size the integer divisions give 29 * 2 / 5 = 11 red rows and a right
            // part that starts at column 37 * 2 / 3 = 24.
            const bool top = y < height * 2 / 5;
            const bool right = x >= width * 2 / 3;
            p[0] = top ? 0 : (right ? 0 : 255);   // blue
            p[1] = !top && right ? 255 : 0;         // green
            p[2] = top ? 255 : 0;                   // red
        }
    return picture;
}

Bitmap asCapture(const Bitmap& picture, PixelFormat format)
{
    Bitmap capture = picture;
    capture.setPixelFormat(format);
    return capture;
}

// JPEG is lossy, so each channel may be off by 12. The decoded bytes are in red, green, blue
// order, the reverse of the bitmap rows filled above.
void expectColor(const Rgb& rgb, int x, int y, Color want, const char* name)
{
    const std::uint8_t* p = rgb.at(x, y);
    EXPECT_NEAR(p[0], want.r, 12) << name << " at " << x << "," << y;
    EXPECT_NEAR(p[1], want.g, 12) << name << " at " << x << "," << y;
    EXPECT_NEAR(p[2], want.b, 12) << name << " at " << x << "," << y;
}

} // namespace

TEST(JpegWriter, QuantisationTablesFollowTheQuality)
{
    const Bitmap capture = asCapture(orientationPicture(), PixelFormat::Bits32);
    // 49 and 50 stand on either side of the point where the scaling formula changes.
    for (const int quality : {1, 10, 49, 50, 80, 99, 100}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        const JpegFile f = parseJpeg(compress(capture, quality));
        ASSERT_EQ(f.quantTables.size(), 2u);
        EXPECT_EQ(f.quantPrecisions, (std::vector<int>{0, 0})); // 8-bit entries
        EXPECT_EQ(f.frameMarker, 0xC0) << "not baseline";
        // Integer division is part of the expected result: 49 gives 5000 / 49 = 102 percent, 50
        // gives 100, 80 gives 40 and 100 gives 0.
        const unsigned percent = quality < 50 ? 5000u / static_cast<unsigned>(quality) : 200u - 2u * static_cast<unsigned>(quality);
        auto scaled = [&](const unsigned (&base)[64]) {
            std::vector<unsigned> t = inFileOrder(base);
            // Rounds to the nearest whole number, then clamps. At 0 percent each entry would
            // become 0, which cannot be a divisor, so it is raised to 1; above 255 it would not
            // fit an 8-bit table.
            for (auto& e : t)
                e = std::clamp((e * percent + 50) / 100, 1u, 255u);
            return t;
        };
        EXPECT_EQ(f.quantTables.at(0), scaled(kLuminance));
        EXPECT_EQ(f.quantTables.at(1), scaled(kChrominance));
    }
    // The landmarks, written out.
    const JpegFile q1 = parseJpeg(compress(capture, 1));
    // The smallest base entry is 10, and at 5000 percent it becomes 500, so the whole table
    // saturates.
    EXPECT_EQ(q1.quantTables.at(0), std::vector<unsigned>(64, 255));
    EXPECT_EQ(q1.quantTables.at(1), std::vector<unsigned>(64, 255));
    const JpegFile q50 = parseJpeg(compress(capture, 50));
    EXPECT_EQ(q50.quantTables.at(0), inFileOrder(kLuminance));
    EXPECT_EQ(q50.quantTables.at(1), inFileOrder(kChrominance));
    const JpegFile q80 = parseJpeg(compress(capture, 80));
    // At 40 percent, 16 gives (640 + 50) / 100 = 6 and the chrominance entry 17 gives (680 + 50) /
    // 100 = 7.
    EXPECT_EQ(q80.quantTables.at(0)[0], 6u);
    EXPECT_EQ(q80.quantTables.at(1)[0], 7u);
    const JpegFile q100 = parseJpeg(compress(capture, 100));
    EXPECT_EQ(q100.quantTables.at(0), std::vector<unsigned>(64, 1));
    EXPECT_EQ(q100.quantTables.at(1), std::vector<unsigned>(64, 1));
}

TEST(JpegWriter, FileIsBaselineJfifWithHalvedChroma)
{
    const JpegFile f = parseJpeg(compress(asCapture(orientationPicture(), PixelFormat::Bits32), 80));
    // "JFIF\0", version 1.01, no density unit, density 1 × 1, no thumbnail.
    EXPECT_EQ(f.jfif, (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(f.frameMarker, 0xC0);
    // 8-bit samples, 29 rows, 37 columns, Y 2×2 table 0, Cb and Cr 1×1 table 1.
    EXPECT_EQ(f.frame, (std::vector<std::uint8_t>{8, 0, 29, 0, 37, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // A DC and an AC table for luminance, and the same pair for chrominance.
    EXPECT_EQ(f.huffmanTables, 4);
    EXPECT_EQ(f.scans, 1);
    ASSERT_FALSE(f.firstScan.empty());
    EXPECT_EQ(f.firstScan[0], 3) << "one interleaved scan of all three components";
    EXPECT_TRUE(f.endsWithEoi);
}

TEST(JpegWriter, ColoursAndOrientationSurviveForEveryCaptureFormat)
{
    ScratchDir dir;
    const Bitmap picture = orientationPicture();
    for (const PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16, PixelFormat::Bits8}) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format));
        const std::string path = dir.path("c" + std::to_string(static_cast<int>(format)) + ".jpg");
        WriteJpegFile(asCapture(picture, format), 90, path);
        const Rgb rgb = DecodeWithDjpeg(path);
        ASSERT_EQ(rgb.width, 37);
        ASSERT_EQ(rgb.height, 29);
        // The four points tell the likely mistakes apart: rows written upside down or red and blue
        // exchanged would put blue here, and a left-right mirror would put green at the bottom
        // left.
        expectColor(rgb, 4, 3, {255, 0, 0}, "red top left");
        expectColor(rgb, 32, 3, {255, 0, 0}, "red top right");
        expectColor(rgb, 4, 25, {0, 0, 255}, "blue bottom left");
        expectColor(rgb, 32, 25, {0, 255, 0}, "green bottom right");
    }
}

TEST(JpegWriter, OnePixelHighAndOnePixelWide)
{
    ScratchDir dir;
    // With halved chroma a coding unit covers 16 × 16 pixels, so these sizes need padding at the
    // edges. At width 17 the last column is the first one of a second unit.
    for (const auto& [w, h] : {std::pair{17, 1}, std::pair{1, 13}, std::pair{1, 1}}) {
        Bitmap picture(w, h, PixelFormat::Bits24);
        // Only the red byte is set; the check for pure red relies on the other two being zero in a
        // new Bitmap.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.row(y)[3 * x + 2] = 255; // red
        const std::string path = dir.path("thin.jpg");
        WriteJpegFile(asCapture(picture, PixelFormat::Bits32), 80, path);
        const Rgb rgb = DecodeWithDjpeg(path);
        ASSERT_EQ(rgb.width, w);
        ASSERT_EQ(rgb.height, h);
        // The last pixel is the one next to the padding, where a wrong edge would show first.
        expectColor(rgb, w - 1, h - 1, {255, 0, 0}, "red");
    }
}

TEST(JpegWriter, EmptyCaptureGivesAnEmptyFileAndNoError)
{
    ScratchDir dir;
    for (const auto& [w, h] : {std::pair{0, 7}, std::pair{7, 0}}) {
        const std::string path = dir.path("empty.jpg");
        // Old content makes the size check meaningful: zero bytes then proves that the file was
        // truncated, not merely left unwritten.
        WriteFile(path, {1, 2, 3});
        EXPECT_NO_THROW(WriteJpegFile(Bitmap(w, h, PixelFormat::Bits32, true), 80, path));
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << w << "x" << h;
    }
}

TEST(JpegWriter, CaptureIsUnchanged)
{
    ScratchDir dir;
    for (const PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16, PixelFormat::Bits8}) {
        // The 8-bit case starts from a 24-bit picture and is converted by asCapture, while the
        // other formats come straight from TestCapture.
        const Bitmap original = TestCapture(9, 5, format == PixelFormat::Bits8 ? PixelFormat::Bits24 : format);
        const Bitmap capture = format == PixelFormat::Bits8 ? asCapture(original, format) : original;
        Bitmap written = capture;
        WriteJpegFile(written, 80, dir.path("same.jpg"));
        EXPECT_EQ(written.pixelFormat(), capture.pixelFormat());
        EXPECT_EQ(written.isDeviceDependent(), capture.isDeviceDependent());
        // Compares the whole pixel buffer, so a change in row padding or in a spare byte would
        // fail too.
        EXPECT_EQ(std::memcmp(written.bits(), capture.bits(), capture.byteSize()), 0) << static_cast<int>(format);
    }
}

// A 32-bit capture is compressed from its own rows, the fourth byte skipped;
// the bytes must be those of the same pixels at 24 bits, whatever the fourth
// byte holds, at any width (the colour conversion works in blocks of pixels).
TEST(JpegWriter, ThirtyTwoBitRowsGiveTheBytesOfTheirTwentyFourBitPixels)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(12);
    for (const auto& [w, h, quality] : {std::tuple{1, 1, 75}, std::tuple{37, 29, 90}, std::tuple{333, 17, 40},
             std::tuple{64, 64, 100}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " q" << quality);
        Bitmap wide(w, h, PixelFormat::Bits32, true);
        Bitmap narrow(w, h, PixelFormat::Bits24, true);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const auto v = static_cast<std::uint8_t>(random());
                    wide.row(y)[4 * x + c] = v;
                    narrow.row(y)[3 * x + c] = v;
                }
                wide.row(y)[4 * x + 3] = static_cast<std::uint8_t>(random()); // not always 0
            }
        }
        MemoryStream fromWide, fromNarrow;
        CompressJpeg(wide, quality, fromWide);
        CompressJpeg(narrow, quality, fromNarrow);
        // Two empty results would compare equal, so make sure that something was written.
        ASSERT_FALSE(fromWide.data().empty());
        EXPECT_EQ(fromWide.data(), fromNarrow.data());
    }
}

TEST(JpegWriter, CompressedDataArrivesIn4096ByteSteps)
{
    std::mt19937 noise(7);
    Bitmap capture(160, 120, PixelFormat::Bits32, true);
    // Noise compresses badly, which makes the output long enough for several full buffers.
    for (std::size_t i = 0; i < capture.byteSize(); ++i)
        capture.bits()[i] = static_cast<std::uint8_t>(noise());
    // Room for 16 MiB, far more than the picture needs, so the stream only records the write sizes
    // and refuses nothing.
    FillingStream out(std::size_t{1} << 24);
    CompressJpeg(capture, 95, out);
    ASSERT_GE(out.writes().size(), 3u);
    // The last write is left out because it holds the remainder; it must still be between 1 and
    // 4096 bytes.
    for (std::size_t i = 0; i + 1 < out.writes().size(); ++i)
        EXPECT_EQ(out.writes()[i], 4096u) << "write " << i;
    EXPECT_GT(out.writes().back(), 0u);
    EXPECT_LE(out.writes().back(), 4096u);
    EXPECT_TRUE(parseJpeg(out.data()).endsWithEoi);
}

TEST(JpegWriter, ShortAppendIsJpegError37)
{
    const Bitmap capture = TestCapture(160, 120, PixelFormat::Bits32);
    // With no room or 100 bytes the first 4096-byte buffer already falls short. With 5000 it fits,
    // and the second finds only 904 bytes left.
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{5000}}) {
        FillingStream out(room);
        try {
            CompressJpeg(capture, 100, out);
            ADD_FAILURE() << "no error with room for " << room;
        } catch (const JpegError& e) {
            EXPECT_EQ(e.code(), 37);
            EXPECT_STREQ(e.what(), "JPEG error #37");
        }
    }
    // The last, partial buffer is checked as well.
    const std::size_t whole = compress(capture, 100).size();
    // One byte too few lets the earlier buffers through and cuts only the final write.
    FillingStream almost(whole - 1);
    EXPECT_THROW(CompressJpeg(capture, 100, almost), JpegError);
}

TEST(JpegWriter, ErrorsOfTheTargetStreamPassThrough)
{
    // Throws instead of returning a short count. The exception has to cross the compressor and
    // arrive with its own type, not turned into a JpegError.
    struct Refusing : Stream {
        std::size_t write(const void*, std::size_t) override { throw OutOfMemoryError(); }
        std::size_t read(void*, std::size_t) override { return 0; }
        std::int64_t seek(std::int64_t, SeekOrigin) override { return 0; }
    } out;
    EXPECT_THROW(CompressJpeg(TestCapture(40, 30, PixelFormat::Bits32), 80, out), OutOfMemoryError);
}

TEST(JpegWriter, LibjpegErrorEndsWithItsCodeAndAnEmptyFile)
{
    ScratchDir dir;
    const std::string path = dir.path("wide.jpg");
    // One pixel over libjpeg's limit in width, and a single row to keep the bitmap small.
    Bitmap tooWide(JPEG_MAX_DIMENSION + 1, 1, PixelFormat::Bits24, true);
    try {
        WriteJpegFile(tooWide, 80, path);
        FAIL() << "libjpeg took a picture wider than it can store";
    } catch (const JpegError& e) {
        // Here the code is libjpeg's own message number, taken by name from jerror.h because the
        // value belongs to the library's headers.
        EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
        EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
    }
    // Checked first because file_size throws when the file does not exist.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // A later compression is not disturbed by the failed one.
    EXPECT_NO_THROW(WriteJpegFile(TestCapture(3, 3, PixelFormat::Bits32), 80, path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(JpegWriter, FileThatCannotBeCreatedRaisesAndMakesNoFile)
{
    ScratchDir dir;
    const std::string missing = dir.path("no-such-folder/capture.jpg");
    EXPECT_THROW(WriteJpegFile(TestCapture(4, 4, PixelFormat::Bits32), 80, missing), StreamError);
    EXPECT_FALSE(std::filesystem::exists(missing));

    SmallTmpfs readOnly(1 << 16, true);
    // Mounting may need rights that the test run lacks. The missing-folder checks above have
    // already run by then, so a skip loses only the read-only case.
    if (!readOnly.mounted())
        GTEST_SKIP() << "cannot mount a read-only folder here";
    EXPECT_THROW(WriteJpegFile(TestCapture(4, 4, PixelFormat::Bits32), 80, readOnly.path("capture.jpg")), StreamError);
    EXPECT_FALSE(std::filesystem::exists(readOnly.path("capture.jpg")));
}

TEST(JpegWriter, FullDiskIsReportedAndLeavesThePartialFile)
{
    // 16 KiB is less than this noise needs at quality 100, so the disk fills during compression.
    SmallTmpfs disk(16 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::mt19937 noise(11);
    Bitmap capture(200, 150, PixelFormat::Bits32, true);
    for (std::size_t i = 0; i < capture.byteSize(); ++i)
        capture.bits()[i] = static_cast<std::uint8_t>(noise());
    const std::string path = disk.path("capture.jpg");
    try {
        WriteJpegFile(capture, 100, path);
        FAIL() << "a full disk went unnoticed";
    } catch (const StreamError& e) {
        // WriteJpegFile reports a full disk as a StreamError, unlike CompressJpeg on a stream that
        // takes too little, which ends in JpegError 37.
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    const auto partial = ReadFile(path);
    // The same picture and quality give the same bytes, so a run in memory shows what the complete
    // file would have held.
    const auto whole = compress(capture, 100);
    ASSERT_GT(partial.size(), 0u);
    // Must hold before the comparison below, which reads as many bytes from whole as partial has.
    ASSERT_LT(partial.size(), whole.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
}
