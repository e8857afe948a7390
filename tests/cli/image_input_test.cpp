#include "cli/CaptureBitmap.h"
#include "cli/ImageInput.h"

#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/TestPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

using namespace lv;
using namespace lv::cli;
using namespace lv::test;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s)
{
    return {s.begin(), s.end()};
}

// The test picture as a binary PPM.
std::vector<std::uint8_t> testPpm(int w, int h, const std::string& header = "")
{
    std::vector<std::uint8_t> ppm = bytesOf(header.empty() ? "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" : header);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = TestPictureColor(x, y, w, h);
            ppm.insert(ppm.end(), {c.r, c.g, c.b});
        }
    return ppm;
}

void expectTestPicture(const Bitmap& picture, int w, int h)
{
    ASSERT_EQ(picture.width(), w);
    ASSERT_EQ(picture.height(), h);
    ASSERT_EQ(picture.pixelFormat(), PixelFormat::Bits24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = TestPictureColor(x, y, w, h);
            const std::uint8_t* p = picture.row(y) + 3 * x;
            ASSERT_EQ(p[0], c.b) << x << "," << y;
            ASSERT_EQ(p[1], c.g) << x << "," << y;
            ASSERT_EQ(p[2], c.r) << x << "," << y;
        }
}

// A PNG of the test picture, made by ImageMagick with extra options.
std::vector<std::uint8_t> testPng(const ScratchDir& dir, int w, int h, const std::vector<std::string>& options, const std::string& out = "t.png")
{
    WriteFile(dir.path("t.ppm"), testPpm(w, h));
    std::vector<std::string> argv = {"convert", dir.path("t.ppm")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(out.find(':') == std::string::npos ? dir.path(out) : out.substr(0, out.find(':') + 1) + dir.path(out.substr(out.find(':') + 1)));
    const RunResult r = RunProgram(argv);
    if (r.exitCode != 0)
        throw std::runtime_error("convert failed: " + r.err);
    return ReadFile(dir.path(out.substr(out.find(':') + 1)));
}

} // namespace

TEST(ImageInput, PpmWithCommentsAndOddSizes)
{
    expectTestPicture(DecodePpm(testPpm(7, 3, "P6 # made by hand\n7\t3 # size\n# maxval next\n255\n")), 7, 3);
    expectTestPicture(DecodePpm(testPpm(5, 4)), 5, 4);
}

TEST(ImageInput, BadPpmHeadersAreRefused)
{
    const char* const headers[] = {
        "P6\n3 2\n0\n",               // maxval below 1
        "P6\n3 2\n65536\n",           // maxval above 16 bits
        "P5\n3 2\n255\n",             // greyscale
        "P6\n0 4\n255\n",              // no columns
        "P6\n4 0\n255\n",              // no rows
        "P6\n3\n",                    // no height
        "P6\n-3 2\n255\n",            // sign
        "P6\n3 2 255",                // no byte after maxval
        "P6\n99999999999 2\n255\n",   // width out of range
        "P6\n100000 100000\n255\n",   // too many pixels, and none there
        "P6\n65536 65536\n255\n",
    };
    for (const char* header : headers) {
        std::vector<std::uint8_t> file = bytesOf(header);
        file.resize(file.size() + 18, 0x55); // a few pixels' worth
        EXPECT_THROW(DecodePpm(file), InputError) << header;
    }
}

// The test picture stored as a PPM of another kind: every sample through
// `sample`, which gives what is written for an 8-bit value c at x, y; P3
// writes the samples as numbers, P6 as bytes (two above maxval 255, high
// byte first).
std::vector<std::uint8_t> otherPpm(int w, int h, bool plain, unsigned maxval,
    const std::function<unsigned(std::uint8_t, int, int)>& sample)
{
    std::string text = std::string(plain ? "P3" : "P6") + "\n# another kind\n" + std::to_string(w) + " "
        + std::to_string(h) + "\n" + std::to_string(maxval) + "\n";
    std::vector<std::uint8_t> ppm = bytesOf(text);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = TestPictureColor(x, y, w, h);
            for (const std::uint8_t channel : {c.r, c.g, c.b}) {
                const unsigned v = sample(channel, x, y);
                if (plain) {
                    const std::string number = std::to_string(v) + ((x + y) % 3 == 0 ? "\n" : "  ");
                    ppm.insert(ppm.end(), number.begin(), number.end());
                } else if (maxval > 255) {
                    ppm.insert(ppm.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)});
                } else {
                    ppm.push_back(static_cast<std::uint8_t>(v));
                }
            }
        }
    return ppm;
}

// Each kind comes out as the same 8-bit picture, from memory and from a file
// (read in pieces: wide enough for several).
TEST(ImageInput, EveryPpmKindGivesTheSamePicture)
{
    // 16 bits: c * 257 is c exactly; the small offset changes only the low
    // byte, and is rounded away, so bytes read in the wrong order show.
    const auto sixteenBits = [](std::uint8_t c, int x, int y) {
        const unsigned offset = static_cast<unsigned>(x * 7 + y) % 100;
        return c < 128 ? c * 257u + offset : c * 257u - offset;
    };
    struct Case {
        const char* name;
        bool plain;
        unsigned maxval;
        std::function<unsigned(std::uint8_t, int, int)> sample;
        std::function<std::uint8_t(std::uint8_t)> expected; // of an 8-bit value
    };
    const auto same = [](std::uint8_t c) { return c; };
    const Case cases[] = {
        {"P6, 16 bits", false, 65535, sixteenBits, same},
        {"P3, 16 bits", true, 65535, sixteenBits, same},
        {"P3, 8 bits", true, 255, [](std::uint8_t c, int, int) { return unsigned{c}; }, same},
        // 4 bits: v scales to v * 17 exactly.
        {"P6, 4 bits", false, 15, [](std::uint8_t c, int, int) { return c >> 4u; },
            [](std::uint8_t c) { return static_cast<std::uint8_t>((c >> 4) * 17); }},
        {"P3, 1 bit", true, 1, [](std::uint8_t c, int, int) { return c >> 7u; },
            [](std::uint8_t c) { return static_cast<std::uint8_t>(c >= 128 ? 255 : 0); }},
        {"P6, 10 bits", false, 1023, [](std::uint8_t c, int, int) { return c * 1023u / 255u; }, same},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        for (const auto& [w, h] : {std::pair{9, 5}, std::pair{50001, 3}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + " wide");
            const auto ppm = otherPpm(w, h, c.plain, c.maxval, c.sample);
            WriteFile(dir.path("kind.ppm"), ppm);
            for (const Bitmap& picture : {DecodePpm(ppm), ReadInputImage(dir.path("kind.ppm"))}) {
                ASSERT_EQ(picture.width(), w);
                ASSERT_EQ(picture.height(), h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const Color e = TestPictureColor(x, y, w, h);
                        const std::uint8_t* p = picture.row(y) + 3 * x;
                        ASSERT_EQ(p[2], c.expected(e.r)) << x << "," << y;
                        ASSERT_EQ(p[1], c.expected(e.g)) << x << "," << y;
                        ASSERT_EQ(p[0], c.expected(e.b)) << x << "," << y;
                    }
            }
        }
    }
}

TEST(ImageInput, BadPpmSamplesAreRefused)
{
    const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
        {bytesOf("P3 1 1 15 1 16 1\n"), "above maxval 15"},
        {bytesOf("P3 1 1 255 1 2\n"), "truncated (2 of 3 samples)"},
        {bytesOf("P3 1 1 255 1 x 2\n"), "sample 2 is not a number"},
        {bytesOf("P3 1 1 255 1 2b 3\n"), "sample 2 is not a number"},
        {bytesOf("P3 1 1 255 1 2 -3\n"), "sample 3 is not a number"},
        {bytesOf("P3 1 1 65535 1 2 65536\n"), "above 65535"},
        {{'P', '6', ' ', '1', ' ', '1', ' ', '1', '0', '0', '0', '\n', 0, 1, 0x03, 0xE9, 0, 0}, "above maxval 1000"},
        {{'P', '6', ' ', '1', ' ', '1', ' ', '1', '0', '0', '\n', 0, 101, 0}, "above maxval 100"},
        {{'P', '6', ' ', '1', ' ', '1', ' ', '3', '0', '0', '\n', 0, 1, 0, 2, 0}, "truncated (5 of 6 bytes)"},
    };
    for (const auto& [ppm, message] : cases) {
        try {
            DecodePpm(ppm);
            ADD_FAILURE() << "taken: " << message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(ImageInput, TruncatedFilesAreRefusedCleanly)
{
    ScratchDir dir;
    const auto ppm = testPpm(9, 5);
    const auto png = testPng(dir, 9, 5, {});
    for (std::size_t n = 0; n < ppm.size(); ++n)
        EXPECT_THROW(DecodePpm(std::span(ppm.data(), n)), InputError) << "PPM cut at " << n;
    for (std::size_t n = 0; n < png.size(); ++n)
        EXPECT_THROW(DecodePng(std::span(png.data(), n)), InputError) << "PNG cut at " << n;
    expectTestPicture(DecodePng(png), 9, 5);
}

TEST(ImageInput, DamagedPngIsRefusedOrReadNeverACrash)
{
    ScratchDir dir;
    const auto png = testPng(dir, 13, 7, {});
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        auto damaged = png;
        for (int hits = 0; hits < 3; ++hits)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        try {
            const Bitmap picture = DecodePng(damaged);
            EXPECT_LE(static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()), kMaxInputPixels);
        } catch (const InputError&) {
        }
    }
}

TEST(ImageInput, PngVariantsBecomeTheSameColours)
{
    ScratchDir dir;
    // 16-bit samples and a palette file carry the same colours as plain RGB.
    expectTestPicture(DecodePng(testPng(dir, 11, 6, {"-depth", "16"})), 11, 6);
    expectTestPicture(DecodePng(testPng(dir, 11, 6, {}, "PNG8:p.png")), 11, 6);

    // Transparent parts lie on white, as nothing shows through a screen.
    const auto clear = testPng(dir, 4, 3, {"-alpha", "set", "-channel", "A", "-evaluate", "set", "0", "+channel"}, "PNG32:a.png");
    const Bitmap picture = DecodePng(clear);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ((std::vector<std::uint8_t>(picture.row(1) + 3 * x, picture.row(1) + 3 * x + 3)), (std::vector<std::uint8_t>{255, 255, 255}));
}

// The bytes after the last pixel of each row are part of the files written
// from the picture (a BMP's rows): they are zeros, not what the memory held.
TEST(ImageInput, PngRowPaddingIsZero)
{
    ScratchDir dir;
    for (const int w : {1, 2, 3, 5}) {
        const Bitmap picture = DecodePng(testPng(dir, w, 3, {}));
        expectTestPicture(picture, w, 3);
        for (int y = 0; y < 3; ++y)
            for (std::size_t i = std::size_t(w) * 3; i < picture.stride(); ++i)
                EXPECT_EQ(picture.row(y)[i], 0) << "width " << w << ", row " << y << ", byte " << i;
    }
}

TEST(ImageInput, FileErrorsNameTheFile)
{
    ScratchDir dir;
    try {
        ReadInputImage(dir.path("missing.ppm"));
        FAIL();
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.ppm"), std::string::npos) << e.what();
    }
    WriteFile(dir.path("text.ppm"), bytesOf("hello, not a picture"));
    EXPECT_THROW(ReadInputImage(dir.path("text.ppm")), InputError);
    EXPECT_THROW(ReadInputImage(dir.dir().string()), InputError); // a folder
}

TEST(CaptureBitmap, IsADeviceBitmapOfTheDisplayDepth)
{
    const Bitmap picture = TestPicture(5, 3);
    struct Case {
        int depth;
        PixelFormat format;
    };
    for (const Case c : {Case{32, PixelFormat::Bits32}, Case{24, PixelFormat::Bits24}, Case{16, PixelFormat::Bits16}}) {
        const Bitmap capture = MakeCaptureBitmap(picture, c.depth);
        EXPECT_EQ(capture.pixelFormat(), c.format);
        EXPECT_TRUE(capture.isDeviceDependent());
        EXPECT_EQ(capture.width(), 5);
        EXPECT_EQ(capture.height(), 3);
        const Bitmap expected = TestCapture(5, 3, c.format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int i = 0; i < (c.depth == 32 ? 3 : c.depth / 8); ++i) // the spare byte of 32 bits aside
                    ASSERT_EQ(capture.row(y)[x * (c.depth / 8) + i], expected.row(y)[x * (c.depth / 8) + i]) << c.depth;
    }
}

// A PPM goes straight into the capture's format; a PNG through the 24-bit
// picture. Both must give what the two steps give.
TEST(CaptureBitmap, ReadingAsACaptureEqualsDecodingThenConverting)
{
    ScratchDir dir;
    WriteFile(dir.path("odd.ppm"), testPpm(7, 3));
    testPng(dir, 5, 4, {}, "odd.png");
    for (const std::string name : {"odd.ppm", "odd.png"})
        for (const int depth : {32, 24, 16}) {
            const Bitmap expected = MakeCaptureBitmap(ReadInputImage(dir.path(name)), depth);
            const Bitmap capture = ReadCaptureImage(dir.path(name), depth);
            ASSERT_EQ(capture.pixelFormat(), expected.pixelFormat()) << name << " " << depth;
            EXPECT_TRUE(capture.isDeviceDependent());
            ASSERT_EQ(capture.byteSize(), expected.byteSize()) << name << " " << depth;
            EXPECT_EQ(0, std::memcmp(capture.bits(), expected.bits(), capture.byteSize())) << name << " " << depth;
        }
    EXPECT_THROW(ReadCaptureImage(dir.path("odd.ppm"), 8), InvalidGraphic);
}

// A regular file is decoded a few hundred kilobytes at a time: pictures that
// span several pieces, end in the middle of one, or have a header longer than
// the part first read come out whole, and a file cut anywhere is refused with
// how much of it there was.
TEST(ImageInput, FilesReadPieceByPieceComeOutWhole)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int w, h;
        std::string header;
    };
    const std::string longComment = "P6\n#" + std::string(70000, 'c') + "\n397 301\n255\n";
    const Case cases[] = {
        {"several pieces, odd width", 397, 301, ""},
        {"a row wider than a piece", 100001, 2, ""},
        {"header longer than the first read", 397, 301, longComment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ppm = testPpm(c.w, c.h, c.header);
        WriteFile(dir.path("big.ppm"), ppm);
        expectTestPicture(ReadInputImage(dir.path("big.ppm")), c.w, c.h);
        const Bitmap capture = ReadCaptureImage(dir.path("big.ppm"), 32);
        const Bitmap expected = MakeCaptureBitmap(DecodePpm(ppm), 32);
        ASSERT_EQ(capture.byteSize(), expected.byteSize());
        EXPECT_EQ(0, std::memcmp(capture.bits(), expected.bits(), capture.byteSize()));
    }
    const auto ppm = testPpm(397, 301);
    const std::size_t pixels = 397 * 301 * 3;
    WriteFile(dir.path("cut.ppm"), std::vector<std::uint8_t>(ppm.begin(), ppm.end() - 1000));
    try {
        ReadCaptureImage(dir.path("cut.ppm"), 32);
        FAIL() << "a cut file was taken";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("truncated (" + std::to_string(pixels - 1000) + " of "
                      + std::to_string(pixels) + " bytes)"),
            std::string::npos)
            << e.what();
    }
}

// What is not a regular file (a pipe here) is read in order, in chunks.
TEST(ImageInput, ReadsAPictureFromAPipe)
{
    ScratchDir dir;
    const std::string fifo = dir.path("pipe.ppm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> ppm = testPpm(97, 31); // more than one read's worth
    std::thread writer([&] {
        std::FILE* f = std::fopen(fifo.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(ppm.data(), 1, ppm.size(), f);
            std::fclose(f);
        }
    });
    const Bitmap picture = ReadInputImage(fifo);
    writer.join();
    expectTestPicture(picture, 97, 31);
}

// A pipe that goes on past the picture is read up to the picture's end, not
// to its own: the writer finds the pipe closed long before it has written all.
TEST(ImageInput, PipeIsReadOnlyAsFarAsThePicture)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::vector<std::uint8_t> ppm = testPpm(97, 31);
    const std::size_t trailing = std::size_t{16} << 20;
    std::size_t written = 0;
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        std::vector<std::uint8_t> data = ppm;
        data.resize(ppm.size() + trailing, 0);
        while (written < data.size()) {
            const ssize_t n = ::write(ends[1], data.data() + written, data.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
    });
    Bitmap picture;
    try {
        picture = ReadInputImage("/proc/self/fd/" + std::to_string(ends[0]));
    } catch (...) {
        ::close(ends[0]);
        writer.join();
        std::signal(SIGPIPE, oldHandler);
        throw;
    }
    ::close(ends[0]); // the last reader gone: the writer's next write fails
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    expectTestPicture(picture, 97, 31);
    EXPECT_LT(written, ppm.size() + trailing / 2);
}
