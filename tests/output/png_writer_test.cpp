#include "output/PngWriter.h"

#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/FillingStream.h"
#include "support/TempDir.h"
#include "support/TestPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

using namespace lv;
using namespace lv::test;

namespace {

std::vector<std::uint8_t> pngBytes(const Bitmap& bitmap)
{
    MemoryStream out;
    WritePngStream(bitmap, out);
    return out.data();
}

// What a capture pixel must come out as: 8-bit channels as they are, 5- and
// 6-bit ones widened by repeating their top bits below them (31 is 255 again),
// palette indices through the colour table.
Color expectedColor(const Bitmap& capture, int x, int y)
{
    const std::uint8_t* row = capture.row(y);
    const auto widen5 = [](unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); };
    const auto widen6 = [](unsigned v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); };
    switch (capture.pixelFormat()) {
    case PixelFormat::Bits32: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    case PixelFormat::Bits24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case PixelFormat::Bits16: {
        const unsigned v = static_cast<unsigned>(row[2 * x] | row[2 * x + 1] << 8);
        return {widen5(v >> 11), widen6(v >> 5 & 63), widen5(v & 31)};
    }
    case PixelFormat::Bits15: {
        const unsigned v = static_cast<unsigned>(row[2 * x] | row[2 * x + 1] << 8);
        return {widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31)};
    }
    case PixelFormat::Bits8: {
        const RGBQuad& e = capture.colorTable()[row[x]];
        return {e.red, e.green, e.blue};
    }
    default: throw std::logic_error("no expectation for this format");
    }
}

// Noise with runs and edges, so that every filter and long matches show up;
// the spare byte of 32-bit pixels is noise too.
Bitmap noisyCapture(int width, int height, PixelFormat format)
{
    Bitmap capture(width, height, format, true);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = capture.row(y);
        for (std::size_t i = 0; i < capture.stride(); ++i)
            row[i] = (y / 3 + static_cast<int>(i) / 17) % 4 == 0 ? static_cast<std::uint8_t>(i * 5 + static_cast<unsigned>(y))
                                                                 : static_cast<std::uint8_t>(random());
    }
    return capture;
}

Bitmap paletteCapture(int width, int height)
{
    Bitmap capture(width, height, PixelFormat::Bits8, true);
    std::vector<RGBQuad> table(256);
    for (unsigned i = 0; i < 256; ++i)
        table[i] = RGBQuad{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i), 0};
    capture.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            capture.row(y)[x] = static_cast<std::uint8_t>(x * 7 + 3 * y);
    return capture;
}

void expectSamePixels(const Rgb& decoded, const Bitmap& capture, const char* decoder)
{
    ASSERT_EQ(decoded.width, capture.width()) << decoder;
    ASSERT_EQ(decoded.height, capture.height()) << decoder;
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x) {
            const Color want = expectedColor(capture, x, y);
            const std::uint8_t* got = decoded.at(x, y);
            ASSERT_TRUE(got[0] == want.r && got[1] == want.g && got[2] == want.b)
                << decoder << " at " << x << "," << y << ": got " << int{got[0]} << "," << int{got[1]} << "," << int{got[2]}
                << " want " << int{want.r} << "," << int{want.g} << "," << int{want.b};
        }
}

} // namespace

// Two decoders that owe nothing to our code read back exactly the capture's
// pixels, whatever the capture's depth: python3 over zlib (which also refuses
// anything but 8-bit RGB) and ImageMagick.
TEST(PngWriter, DecodersReadBackTheCapturePixelsExactly)
{
    ScratchDir dir;
    struct Case {
        const char* what;
        Bitmap capture;
        bool python; // the python reader is slow on large pictures
    };
    const Case cases[] = {
        {"32 bits", TestCapture(7, 5, PixelFormat::Bits32), true},
        {"24 bits", TestCapture(7, 5, PixelFormat::Bits24), true},
        {"16 bits 5-6-5", TestCapture(7, 5, PixelFormat::Bits16), true},
        {"15 bits 5-5-5", TestCapture(7, 5, PixelFormat::Bits15), true},
        {"32 bits noise", noisyCapture(37, 29, PixelFormat::Bits32), true},
        {"24 bits noise", noisyCapture(37, 29, PixelFormat::Bits24), true},
        {"16 bits noise", noisyCapture(37, 29, PixelFormat::Bits16), true},
        {"8-bit palette", paletteCapture(13, 6), true},
        {"one column", TestCapture(1, 9, PixelFormat::Bits32), true},
        {"one row", TestCapture(9, 1, PixelFormat::Bits24), true},
        // Larger than one IDAT chunk and than the file's write buffer.
        {"many chunks", noisyCapture(641, 479, PixelFormat::Bits32), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path("capture.png");
        WritePngFile(c.capture, path);
        if (c.python)
            expectSamePixels(DecodeRgbPngWithPython(path), c.capture, "python3");
        expectSamePixels(DecodeWithImageMagick(path), c.capture, "ImageMagick");
    }
}

TEST(PngWriter, EmptyCaptureGivesAnEmptyFile)
{
    ScratchDir dir;
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{4, 0}, std::pair{0, 0}}) {
        const std::string path = dir.path("empty.png");
        WriteFile(path, {1, 2, 3}); // an older file of the same name is replaced
        WritePngFile(Bitmap(w, h, PixelFormat::Bits32, true), path);
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << w << "x" << h;
    }
}

TEST(PngWriter, CaptureIsUnchanged)
{
    for (const PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16}) {
        const Bitmap capture = TestCapture(5, 3, format);
        const Bitmap before = capture;
        (void)pngBytes(capture);
        EXPECT_EQ(capture.pixelFormat(), format);
        EXPECT_TRUE(capture.isDeviceDependent());
        EXPECT_EQ(std::memcmp(capture.bits(), before.bits(), capture.byteSize()), 0);
    }
}

TEST(PngWriter, FileAndStreamHoldTheSameBytes)
{
    ScratchDir dir;
    const Bitmap capture = noisyCapture(300, 200, PixelFormat::Bits32);
    WritePngFile(capture, dir.path("c.png"));
    EXPECT_TRUE(ReadFile(dir.path("c.png")) == pngBytes(capture));
}

// Room runs out in the signature, the header, the image data and the end
// chunk: each time the same error as a BMP gets, and what was taken is the
// start of the whole file.
TEST(PngWriter, DiskFullStopsWithStreamWriteErrorKeepingWhatWasWritten)
{
    const Bitmap capture = noisyCapture(300, 150, PixelFormat::Bits24);
    const auto whole = pngBytes(capture);
    ASSERT_GT(whole.size(), 70000u) << "the picture must need more than one IDAT chunk";
    for (const std::size_t room : {std::size_t{0}, std::size_t{3}, std::size_t{20}, std::size_t{40}, std::size_t{5000},
             std::size_t{70000}, whole.size() - 5, whole.size() - 1}) {
        FillingStream out(room);
        try {
            WritePngStream(capture, out);
            ADD_FAILURE() << "no error with room for " << room << " bytes";
        } catch (const StreamError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
        EXPECT_TRUE(out.data() == std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(room)))
            << room;
    }
}

TEST(PngWriter, ExceptionOfTheStreamPassesThrough)
{
    class Refusing : public Stream {
    public:
        std::size_t write(const void*, std::size_t) override { throw OutOfResourcesError("disk gone"); }
        std::size_t read(void*, std::size_t) override { return 0; }
        std::int64_t seek(std::int64_t, SeekOrigin) override { return 0; }
    } refusing;
    try {
        WritePngStream(TestCapture(4, 4, PixelFormat::Bits32), refusing);
        FAIL() << "the stream's error was lost";
    } catch (const OutOfResourcesError& e) {
        EXPECT_STREQ(e.what(), "disk gone");
    }
}

TEST(PngWriter, FileErrorsAreThoseOfEveryFileOutput)
{
    ScratchDir dir;
    const std::string missing = dir.path("no-such-folder/capture.png");
    EXPECT_THROW(WritePngFile(TestCapture(2, 2, PixelFormat::Bits32), missing), StreamError);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A device that is always full, for the large write and for the small
    // ones that the buffer collects.
    for (const auto& [w, h] : {std::pair{2, 2}, std::pair{400, 300}}) {
        try {
            WritePngFile(noisyCapture(w, h, PixelFormat::Bits32), "/dev/full");
            ADD_FAILURE() << "a full disk went unnoticed at " << w << "x" << h;
        } catch (const StreamError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}
