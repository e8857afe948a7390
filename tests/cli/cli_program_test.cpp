// Runs the built lentevisor-cli and reads what it writes with ImageMagick and djpeg.
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/LittleEndian.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace lv::test;

namespace {

// Runs the command line tool as a child process and judges it from outside, by exit status, the
// two output streams and the files it leaves. The fixture first writes one generated picture as
// in.ppm and has ImageMagick turn it into in.png, so the tests can compare decoded pixels with the
// colours computed by the same generator. Conversions are read back by separate decoders or
// compared byte for byte with another conversion. Failure tests match status and message, then
// look for leftover output. Tests that need redirections go through a small shell helper with its
// own TMPDIR, which must be created before the script runs.
RunResult cli(std::vector<std::string> args)
{
    args.insert(args.begin(), LV_CLI_PATH);
    return RunProgram(args);
}

// Writes rows from the top down, three bytes a pixel with no padding. At 31 x 17 that is a 13-byte
// header and 1581 pixel bytes, 1594 in total.
std::vector<std::uint8_t> testPpm(int w, int h)
{
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<std::uint8_t> ppm(header.begin(), header.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = TestPictureColor(x, y, w, h);
            ppm.insert(ppm.end(), {c.r, c.g, c.b});
        }
    return ppm;
}

// A fresh fixture object is built for each test, so files written by one test are not inputs of
// the next.
class CliProgram : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir.path("in.ppm"), testPpm(kW, kH));
        // This "convert" is ImageMagick's program, not the tool's command of the same name. It
        // reads in.ppm, so that file must be written first; a fatal failure here keeps the test
        // body from running.
        ASSERT_EQ(RunProgram({"convert", dir.path("in.ppm"), dir.path("in.png")}).exitCode, 0);
    }
    // The odd width makes BMP row padding matter: 31 pixels are 93 bytes at 24 bits, padded to 96,
    // and 62 bytes at 16 bits, padded to 64. The sample points (3, 10) and (14, 10) used below
    // depend on these dimensions.
    static constexpr int kW = 31, kH = 17;
    ScratchDir dir;
};

} // namespace

TEST_F(CliProgram, BmpAtEveryDepth)
{
    for (const std::string input : {"in.ppm", "in.png"})
        for (const int depth : {32, 24, 16}) {
            SCOPED_TRACE(input + " at " + std::to_string(depth));
            // The same name serves all six rounds, so later rounds also replace an existing file.
            const std::string out = dir.path("out.bmp");
            const RunResult r = cli({"convert", dir.path(input), out, "--depth", std::to_string(depth)});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto file = ReadFile(out);
            // Offset 28 of a BMP holds its bits per pixel. The decoder returns 8-bit channels
            // whatever the depth, so this is the check that the option reached the file.
            EXPECT_EQ(Le16(file, 28), static_cast<unsigned>(depth));
            const Rgb rgb = DecodeWithImageMagick(out);
            ASSERT_EQ(rgb.width, kW);
            ASSERT_EQ(rgb.height, kH);
            // Five bits drop the low three of a channel, an error of up to 7 when they are filled
            // with zeros: 255 becomes 31 and then 248. The deeper formats must match exactly.
            const int tolerance = depth == 16 ? 8 : 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Color c = TestPictureColor(x, y, kW, kH);
                    ASSERT_NEAR(rgb.at(x, y)[0], c.r, tolerance) << x << "," << y;
                    ASSERT_NEAR(rgb.at(x, y)[1], c.g, tolerance) << x << "," << y;
                    ASSERT_NEAR(rgb.at(x, y)[2], c.b, tolerance) << x << "," << y;
                }
        }
}

// Lossless at every depth: the PNG holds the capture's pixels, a 5-6-5
// capture's channels widened by repeating their top bits.
TEST_F(CliProgram, PngAtEveryDepth)
{
    // Needs bits between 4 and 8, or a shift count goes negative. For v = 200 and 5 bits, top is
    // 25; 25 << 3 is 200, 25 >> 2 is 6, and together they give 206. Full scale stays full: 255
    // gives 248 | 7 = 255.
    const auto widen = [](std::uint8_t v, int bits) {
        const unsigned top = v >> (8 - bits);
        return static_cast<std::uint8_t>(top << (8 - bits) | top >> (2 * bits - 8));
    };
    for (const std::string input : {"in.ppm", "in.png"})
        for (const int depth : {32, 24, 16}) {
            SCOPED_TRACE(input + " at " + std::to_string(depth));
            // No --format is passed, so the name alone selects PNG; the upper-case spelling shows
            // that the ending is matched without regard to case.
            const std::string out = dir.path(depth == 16 ? "OUT.PNG" : "out.png");
            const RunResult r = cli({"convert", dir.path(input), out, "--depth", std::to_string(depth)});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const Rgb rgb = DecodeRgbPngWithPython(out);
            ASSERT_EQ(rgb.width, kW);
            ASSERT_EQ(rgb.height, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    Color c = TestPictureColor(x, y, kW, kH);
                    // The expected colour is reduced here rather than allowing a tolerance, so a
                    // 16-bit capture widened in another way fails.
                    if (depth == 16)
                        c = {widen(c.r, 5), widen(c.g, 6), widen(c.b, 5)};
                    ASSERT_EQ(rgb.at(x, y)[0], c.r) << x << "," << y;
                    ASSERT_EQ(rgb.at(x, y)[1], c.g) << x << "," << y;
                    ASSERT_EQ(rgb.at(x, y)[2], c.b) << x << "," << y;
                }
        }
}

TEST_F(CliProgram, JpegKeepsColoursAndTakesTheQuality)
{
    // Covers both endings and both letter cases; out.jpg from the first round is needed again
    // after the loop.
    for (const std::string out : {"out.jpg", "OUT.JPEG"}) {
        const RunResult r = cli({"convert", dir.path("in.png"), dir.path(out), "--quality", "100", "--depth", "24"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Rgb rgb = DecodeWithDjpeg(dir.path(out));
        ASSERT_EQ(rgb.width, kW);
        ASSERT_EQ(rgb.height, kH);
        // Inside the red and blue columns, away from their edges.
        EXPECT_NEAR(rgb.at(3, 10)[0], 255, 16);
        // JPEG loses a little even at quality 100, hence a margin of 16 instead of equality.
        EXPECT_NEAR(rgb.at(3, 10)[2], 0, 16);
        EXPECT_NEAR(rgb.at(14, 10)[0], 0, 16);
        EXPECT_NEAR(rgb.at(14, 10)[2], 255, 16);
    }
    // A lower quality gives a smaller file from the same picture.
    ASSERT_EQ(cli({"convert", dir.path("in.ppm"), dir.path("low.jpg"), "--quality", "5"}).exitCode, 0);
    // The quality 100 file came from in.png and this one from in.ppm, but both hold the same
    // pixels, so the difference in size comes from the compression.
    EXPECT_LT(std::filesystem::file_size(dir.path("low.jpg")), std::filesystem::file_size(dir.path("out.jpg")));
}

TEST_F(CliProgram, GifRoad)
{
    const std::string out = dir.path("out.gif");
    struct Case {
        std::vector<std::string> options;
        // Whether this choice of options is expected to drop the colours.
        bool grey;
    };
    // The first case gives no options and so covers the defaults. Palettes 2 and 3 are the grey
    // ones; the last case sets a reduction method with its bit count and must keep the colours.
    const Case cases[] = {{{}, false}, {{"--palette", "0"}, false}, {{"--palette", "1"}, false}, {{"--palette", "2"}, true},
        {{"--palette", "3"}, true}, {{"--reduction", "Optimized", "--reduction-bits", "4"}, false}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", dir.path("in.ppm"), out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto file = ReadFile(out);
        // Must stop the test on a shorter file, as the next line reads six bytes from the start.
        ASSERT_GE(file.size(), 6u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
        const Rgb rgb = DecodeWithImageMagick(out);
        ASSERT_EQ(rgb.width, kW);
        ASSERT_EQ(rgb.height, kH);
        const std::uint8_t* red = rgb.at(3, 10);
        const std::uint8_t* blue = rgb.at(14, 10);
        if (c.grey) { // red and blue differ in brightness only
            // In a grey picture the channels of a pixel are equal, whereas a red pixel that kept
            // its colour would have a high first and a low third channel.
            EXPECT_EQ(red[0], red[2]);
        } else {
            // A GIF picks from at most 256 colours, so pure red may land on a nearby entry; the
            // wide bounds accept that but not swapped channels.
            EXPECT_GT(red[0], 200) << "red";
            EXPECT_LT(red[2], 60) << "red";
            EXPECT_GT(blue[2], 200) << "blue";
            EXPECT_LT(blue[0], 60) << "blue";
        }
    }
}

// ImageMagick's 16-bit and plain PPMs of the test picture convert to the same BMP as the 8-bit one.
TEST_F(CliProgram, PpmOfEveryKindFromImageMagick)
{
    // The reference is made by the tool itself from the 8-bit file, so this test compares input
    // kinds with each other and leaves correct colours to the BMP test.
    ASSERT_EQ(cli({"convert", dir.path("in.ppm"), dir.path("expected.bmp"), "--depth", "24"}).exitCode, 0);
    const auto expected = ReadFile(dir.path("expected.bmp"));
    const std::vector<std::string> kinds[] = {{"-depth", "16"}, {"-compress", "none"}, {"-depth", "16", "-compress", "none"}};
    for (const auto& kind : kinds) {
        std::vector<std::string> argv = {"convert", dir.path("in.ppm")};
        // ImageMagick applies these settings to the file written afterwards, so they go between
        // the input and the output name.
        argv.insert(argv.end(), kind.begin(), kind.end());
        argv.push_back(dir.path("kind.ppm"));
        const RunResult made = RunProgram(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const RunResult r = cli({"convert", dir.path("kind.ppm"), dir.path("kind.bmp"), "--depth", "24"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Whole files can be compared because widening 8-bit samples to 16 bits and scaling them
        // back returns the same values, as 255 to 65535 to 255.
        EXPECT_TRUE(ReadFile(dir.path("kind.bmp")) == expected) << kind.back();
    }
}

TEST_F(CliProgram, EmptyPictureIsAnError)
{
    // The first number must stay a single digit, because the expected message below is cut from
    // this string by position: "0 3" becomes "(0 x 3)".
    for (const std::string size : {"0 3", "3 0", "0 0"}) {
        WriteFile(dir.path("empty.ppm"), [&] {
            // With no pixels the header is the complete file, so the refusal must come from the
            // size and not from missing data.
            const std::string header = "P6 " + size + " 255\n";
            return std::vector<std::uint8_t>(header.begin(), header.end());
        }());
        for (const std::string out : {"e.bmp", "e.jpg", "e.gif", "e.png"}) {
            SCOPED_TRACE(size + " to " + out);
            const RunResult r = cli({"convert", dir.path("empty.ppm"), dir.path(out)});
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find("picture is empty (" + size.substr(0, 1) + " x " + size.substr(2) + ")"), std::string::npos)
                << r.err;
            // The refusal must come before an output file is created, whichever format was asked
            // for.
            EXPECT_FALSE(std::filesystem::exists(dir.path(out)));
        }
    }
}

TEST_F(CliProgram, ExitStatusAndMessages)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message; // expected in standard error
    };
    // Halving 254 bytes leaves 127, so the 11-byte header is whole and the cut falls among the
    // pixels.
    WriteFile(dir.path("cut.ppm"), [] {
        auto ppm = testPpm(9, 9);
        ppm.resize(ppm.size() / 2);
        return ppm;
    }());
    auto png = ReadFile(dir.path("in.png"));
    // The closing IEND chunk takes 12 bytes, so removing 20 also damages the chunk before it.
    png.resize(png.size() - 20);
    WriteFile(dir.path("cut.png"), png);
    // Status 2 stands for a command line that cannot be accepted, status 1 for a conversion that
    // was started and failed. Messages are matched in part, except where the system's reason is
    // included.
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"convert", dir.path("in.ppm")}, 2, "INPUT and an OUTPUT"},
        {{"convert", dir.path("in.ppm"), dir.path("o.tif")}, 2, "OUTPUT must end in"},
        {{"capture", "--mode", "rect"}, 2, "--rect"},
        {{"convert", dir.path("in.ppm"), dir.path("o.jpg"), "--quality", "0"}, 2, "--quality"},
        {{"convert", dir.path("in.ppm"), dir.path("o.bmp"), "--depth", "8"}, 2, "--depth"},
        {{"convert", dir.path("missing.ppm"), dir.path("o.bmp")}, 1, "missing.ppm"},
        {{"convert", "/dev/zero", dir.path("o.bmp")}, 1, "neither a PPM"}, // not read to its (no) end
        {{"convert", dir.path("cut.ppm"), dir.path("o.bmp")}, 1, "truncated"},
        {{"convert", dir.path("cut.png"), dir.path("o.bmp")}, 1, "PNG"},
        {{"convert", dir.path("in.ppm"), dir.path("no/such/folder/o.bmp")}, 1,
            "cannot write \"" + dir.path("no/such/folder/o.bmp") + "\": No such file or directory"},
        {{"convert", dir.path("in.ppm"), dir.path("no/such/folder/o.jpg")}, 1,
            "cannot write \"" + dir.path("no/such/folder/o.jpg") + "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "stderr: " << r.err;
        // Errors belong on standard error alone, so that a caller who redirects standard output
        // never gets a message in its data.
        EXPECT_TRUE(r.out.empty()) << "stderr: " << r.err;
        if (c.exitCode == 2) { // the reason on one line, then where to look; never the whole usage
            const auto reasonEnd = r.err.find('\n');
            // Without a line break reasonEnd would be npos, and npos + 1 wraps to 0, so the
            // comparison below would look at the whole text.
            ASSERT_NE(reasonEnd, std::string::npos) << r.err;
            EXPECT_TRUE(r.err.starts_with("lentevisor-cli: ")) << r.err;
            EXPECT_EQ(r.err.substr(reasonEnd + 1), "Try 'lentevisor-cli --help' for more information.\n");
        } else {
            EXPECT_TRUE(r.err.starts_with("lentevisor-cli: ")) << r.err;
            // The one line break is the one that ends the message, so the reason fits on a single
            // line.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // One check after the loop covers the cases that share this output name.
    EXPECT_FALSE(std::filesystem::exists(dir.path("o.bmp"))) << "a failed read must not leave an output file";
}

// A file name may hold escape sequences, a line break or a C1 control: the
// messages that name it show "?" for each of those, on one line, so that a
// hostile name can neither drive the terminal nor forge a line of its own.
TEST_F(CliProgram, HostileFileNamesAreShownHarmlessInMessages)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string shown; // how the hostile part looks in the message
    };
    // The literal is split after \x07 and after \x9b because a hex escape takes in every hex digit
    // that follows: "\x07b" would be one character. The bytes C2 9B are the UTF-8 form of U+009B,
    // a control that opens a terminal sequence like ESC [ does.
    const std::string hostile = std::string("a\x1b[2J\x1b]0;owned\x07" "b\nlentevisor-cli: ok\xc2\x9b") + "1m";
    // One "?" per control character, not per byte: the two bytes C2 9B give a single "?". The
    // printable rest, such as "[2J", stays and is harmless without its escape.
    const std::string shown = "a?[2J?]0;owned?b?lentevisor-cli: ok?1m";
    const Case cases[] = {
        {"a missing input", {"convert", dir.path(hostile + ".ppm"), dir.path("o.bmp")}, 1, shown + ".ppm"},
        {"an output in a missing folder", {"convert", dir.path("in.ppm"), dir.path(hostile + "/o.bmp")}, 1,
            shown + "/o.bmp"},
        {"an input that is no picture", {"convert", dir.path(hostile + ".bin"), dir.path("o.bmp")}, 1,
            shown + ".bin"},
        {"an output of no known kind", {"convert", dir.path("in.ppm"), dir.path(hostile + ".tif")}, 2, ""},
    };
    // This file has to exist, or its case would fail as a missing input and never reach the check
    // of the contents. The folder of the second case is deliberately not created.
    WriteFile(dir.path(hostile + ".bin"), {'x', 'y', 'z'});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Looking in the first line alone also proves that the line break inside the name did not
        // split the message.
        const std::string reason = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(reason.find(c.shown), std::string::npos) << r.err;
        // The line break is left out here because a message properly ends with one; the forged
        // line is looked for separately below.
        for (const char control : {'\x1b', '\x07'})
            EXPECT_EQ(r.err.find(control), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos) << r.err;
        // A raw line break in the name would put this text at the start of a line, where it reads
        // like a message of the tool.
        EXPECT_EQ(r.err.find("\nlentevisor-cli: ok"), std::string::npos) << r.err;
    }
}

TEST_F(CliProgram, HelpOfEachCommand)
{
    struct Case {
        std::vector<std::string> args;
        std::string synopsis;              // the help starts with it
        std::vector<std::string> has, lacks; // options the help lists or leaves to the other command
    };
    // Help wins over mistakes elsewhere on the line: b.tif has an ending that convert otherwise
    // refuses with status 2, yet the status here must be 0.
    const Case cases[] = {
        {{"--help"}, "usage: lentevisor-cli convert INPUT OUTPUT", {"--depth", "--mode", "--version", "Exit status"}, {}},
        {{"-h"}, "usage: lentevisor-cli convert INPUT OUTPUT", {"--depth", "--mode"}, {}},
        {{"convert", "--help"}, "usage: lentevisor-cli convert INPUT OUTPUT", {"--depth", "--reduction-bits", "Exit status"},
            {"--mode", "--folder", "lentevisor-cli capture"}},
        {{"convert", "a.ppm", "b.tif", "-h"}, "usage: lentevisor-cli convert INPUT OUTPUT", {"--depth"}, {"--mode"}},
        {{"capture", "--format", "tif", "--help"}, "usage: lentevisor-cli capture", {"--mode", "--folder", "Exit status"},
            {"--depth", "--reduction", "lentevisor-cli convert"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Help that was asked for is a result, so it goes to standard output and leaves standard
        // error empty.
        EXPECT_EQ(r.err, "");
        const std::string out(r.out.begin(), r.out.end());
        EXPECT_TRUE(out.starts_with(c.synopsis)) << out;
        for (const auto& word : c.has)
            EXPECT_NE(out.find(word), std::string::npos) << word;
        for (const auto& word : c.lacks)
            EXPECT_EQ(out.find(word), std::string::npos) << word;
    }
}

TEST_F(CliProgram, VersionGoesToStandardOutput)
{
    // "capture --mode rect" by itself is refused for its missing --rect; with --version added it
    // must succeed.
    const std::vector<std::string> cases[] = {{"--version"}, {"convert", "--version"},
        {"capture", "--mode", "rect", "--version"}};
    for (const auto& args : cases) {
        const RunResult r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << args.back();
        EXPECT_EQ(std::string(r.out.begin(), r.out.end()), std::string("lentevisor-cli ") + LV_VERSION + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// A full disk fails the conversion and leaves the file it was to replace as
// it was, with nothing else beside it.
TEST_F(CliProgram, FullDiskIsAFailure)
{
    // The disk holds 65536 bytes, and the old file put on it takes a quarter, leaving at most 48
    // KB for new data.
    SmallTmpfs disk(64 * 1024);
    // Mounting may not be permitted where the tests run, so the test is skipped instead of failed.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // 400 × 300 of noise: larger than the whole disk in every format (a
    // JPEG of it near 90 KB, the others far more).
    std::vector<std::uint8_t> noise = testPpm(400, 300);
    unsigned seed = 1;
    // Starts at 15 to spare the header: "P6\n" is 3 bytes, "400 300\n" 8 and "255\n" 4. Another
    // picture size may need another start.
    for (std::size_t i = 15; i < noise.size(); ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same noise on each run, so the
        // compressed sizes do not vary.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the low bits of such a generator repeat after very few steps.
        // The first seed becomes 1103527590, which gives the byte 198.
        noise[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    WriteFile(dir.path("big.ppm"), noise);
    std::vector<std::uint8_t> old(16 * 1024);
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::string> outputs = {"o.bmp", "o.jpg", "o.gif", "o.png"};
    for (const auto& out : outputs) {
        SCOPED_TRACE(out);
        WriteFile(disk.path(out), old);
        const RunResult r = cli({"convert", dir.path("big.ppm"), disk.path(out), "--depth", "24"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Stream write error"), std::string::npos) << r.err;
        // The old contents can survive only if the new data is not written over them in place.
        EXPECT_TRUE(ReadFile(disk.path(out)) == old) << "the old file was touched";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path("")))
            left.push_back(entry.path().filename().string());
        // Comparing the whole listing catches a partly written file under any name. With one
        // expected entry, the unspecified order of the listing does not matter.
        EXPECT_EQ(left, std::vector<std::string>{out});
        // Gives the space back and keeps this name out of the next round's listing.
        std::filesystem::remove(disk.path(out));
    }
}

namespace {

// The command line through a shell, for redirections: $0 is lentevisor-cli,
// $1.. are `args`; TMPDIR is `tmp`, so that nothing is left behind there unseen.
RunResult shell(const std::string& script, const std::string& tmp, std::vector<std::string> args = {})
{
    // env changes TMPDIR for this child alone. Paths arrive as positional parameters instead of
    // being pasted into the script, so quoting "$1" is enough for unusual names.
    std::vector<std::string> argv = {"env", "TMPDIR=" + tmp, "sh", "-c", script, LV_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

} // namespace

// "-" as INPUT reads standard input, whatever it is: a pipe, a redirected
// file, or a file that the shell has read partly already.
TEST_F(CliProgram, ConvertReadsStandardInput)
{
    const std::string tmp = dir.path("tmp");
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(cli({"convert", dir.path("in.ppm"), dir.path("expected.bmp")}).exitCode, 0);
    const auto expected = ReadFile(dir.path("expected.bmp"));
    // A line of five bytes before the picture. The shell's read leaves the shared file offset just
    // after it, so the tool must read on from there; starting again at offset 0 it would meet
    // "skip" instead of "P6".
    auto headed = std::vector<std::uint8_t>{'s', 'k', 'i', 'p', '\n'};
    const auto ppm = ReadFile(dir.path("in.ppm"));
    headed.insert(headed.end(), ppm.begin(), ppm.end());
    WriteFile(dir.path("headed.ppm"), headed);
    const std::pair<std::string, std::string> ways[] = {
        {"pipe of PPM", "cat \"$1\" | \"$0\" convert - \"$2\""},
        {"pipe of PNG", "cat \"$3\" | \"$0\" convert - \"$2\""},
        {"redirected PPM", "\"$0\" convert - \"$2\" < \"$1\""},
        {"redirected PNG", "\"$0\" convert - \"$2\" < \"$3\""},
        {"file read past a line", "{ read -r line; \"$0\" convert - \"$2\"; } < \"$4\""},
    };
    for (const auto& [name, script] : ways) {
        SCOPED_TRACE(name);
        // Without this, the result of the previous round could pass for the output of this one.
        std::filesystem::remove(dir.path("out.bmp"));
        // The order fixes the numbers in the scripts: $1 the PPM, $2 the output, $3 the PNG, $4
        // the file with the extra line.
        const RunResult r =
            shell(script, tmp, {dir.path("in.ppm"), dir.path("out.bmp"), dir.path("in.png"), dir.path("headed.ppm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(ReadFile(dir.path("out.bmp")) == expected);
    }
}

// "-" as OUTPUT writes exactly the file convert would write, and nothing else,
// to standard output.
TEST_F(CliProgram, ConvertWritesStandardOutput)
{
    const std::string tmp = dir.path("tmp");
    std::filesystem::create_directory(tmp);
    for (const std::string format : {"bmp", "jpg", "gif", "png"}) {
        SCOPED_TRACE(format);
        const std::string file = dir.path("file." + format);
        ASSERT_EQ(cli({"convert", dir.path("in.ppm"), file}).exitCode, 0);
        // Standard output has no name to take a format from, hence --format. The status of a
        // pipeline is that of its last command, so it is the tool's and not cat's.
        const RunResult r = shell("cat \"$1\" | \"$0\" convert - - --format \"$2\"", tmp, {dir.path("in.ppm"), format});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Also shows that no message or extra byte is mixed into the picture data.
        EXPECT_TRUE(r.out == ReadFile(file));
        WriteFile(dir.path("stdout." + format), r.out);
        const Rgb rgb = format == "jpg" ? DecodeWithDjpeg(dir.path("stdout.jpg")) : DecodeWithImageMagick(r.out, "." + format);
        EXPECT_EQ(rgb.width, kW);
        EXPECT_EQ(rgb.height, kH);
        EXPECT_GT(rgb.at(3, 10)[0], 200) << "red column";
        EXPECT_LT(rgb.at(3, 10)[2], 60) << "red column";
    }
    // Reads the GIF saved by the loop with a second decoder, besides ImageMagick.
    const DecodedGif gif = DecodeWithGiflib(ReadFile(dir.path("stdout.gif")));
    EXPECT_EQ(gif.width, kW);
    EXPECT_EQ(gif.height, kH);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the private folder was left in TMPDIR";
}

TEST_F(CliProgram, StandardStreamFailures)
{
    const std::string tmp = dir.path("tmp");
    std::filesystem::create_directory(tmp);
    auto cut = testPpm(9, 9);
    // Leaves 127 of 254 bytes: 11 of header and 116 of the 243 pixel bytes, the numbers in the
    // message expected below.
    cut.resize(cut.size() / 2);
    WriteFile(dir.path("cut.ppm"), cut);
    struct Case {
        std::string script;
        int exitCode;
        std::string err; // all of standard error
    };
    const std::string tryHelp = "Try 'lentevisor-cli --help' for more information.\n";
    // "<&-" and ">&-" start the tool with that stream closed, and /dev/full fails writes for lack
    // of space. /dev/zero has no end, so the refusal must come from the bytes first read. The last
    // script points TMPDIR at in.ppm, a regular file, so no folder can be made in it.
    const Case cases[] = {
        {"\"$0\" convert - \"$2\" < /dev/null", 1,
            "lentevisor-cli: standard input is neither a PPM (P6 or P3) nor a PNG file\n"},
        {"\"$0\" convert - \"$2\" < /dev/zero", 1,
            "lentevisor-cli: standard input is neither a PPM (P6 or P3) nor a PNG file\n"},
        {"cat \"$3\" | \"$0\" convert - \"$2\"", 1, "lentevisor-cli: standard input: PPM pixel data is truncated (116 of 243 bytes)\n"},
        {"\"$0\" convert - \"$2\" <&-", 1, "lentevisor-cli: cannot open standard input: Bad file descriptor\n"},
        {"\"$0\" convert \"$1\" - --format bmp >&-", 1,
            "lentevisor-cli: cannot write to standard output: Bad file descriptor\n"},
        {"\"$0\" convert \"$1\" - --format gif > /dev/full", 1,
            "lentevisor-cli: cannot write to standard output: No space left on device\n"},
        {"\"$0\" convert \"$1\" -", 2,
            "lentevisor-cli: OUTPUT \"-\" (standard output) needs --format jpg, gif, bmp or png\n" + tryHelp},
        {"TMPDIR=\"$1\" \"$0\" convert \"$1\" - --format bmp", 1,
            "lentevisor-cli: cannot make a temporary folder in \"" + dir.path("in.ppm") + "\": Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = shell(c.script, tmp, {dir.path("in.ppm"), dir.path("o.bmp"), dir.path("cut.ppm")});
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Compared whole, so an added second message or a changed system reason fails the case.
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("o.bmp")));
    // Failed runs must clear their temporary folder too; the case that sets its own TMPDIR has
    // nothing to leave here.
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the private folder was left in TMPDIR";
}
