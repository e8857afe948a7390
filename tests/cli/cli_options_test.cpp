/*
 * Checks how a command line becomes a CliOptions: what convert, capture and record accept, which
 * defaults stay when an option is left out, and what is refused with UsageError. The tests hand
 * argument lists, without a program name in front, to parse and compare the fields that come back.
 * Tables of bad lines go through ExpectUsageErrors, which asks only that the refusal happens; the
 * last test also compares the message word for word. The tests share no fixture and create no
 * files, so the file names in them are just text.
 */
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lv::cli;
using lv::CaptureMode;
using lv::OutputFormat;
using lv::gif::TColorReduction;

namespace {

// The arguments are views, so the text behind them has to live at least until the parse returns.
// Literals do; a test that builds an argument at run time keeps it in a named string first.
CliOptions parse(std::vector<std::string_view> args)
{
    return ParseCliArguments(args);
}

// Each command line is refused as a usage error.
void ExpectUsageErrors(const std::vector<std::vector<std::string_view>>& cases)
{
    // EXPECT_THROW does not end the test, so one accepted line still lets the rest of the table
    // run. It passes on any UsageError, whatever the reason, so a new row should hold a single
    // mistake; otherwise the wrong check could be what refuses it.
    for (const auto& args : cases) {
        std::string joined;
        for (const auto a : args)
            joined += std::string(a) + ' ';
        // The failure message shows the whole command line, since the rows have no names. The
        // empty command line shows as an empty trace.
        SCOPED_TRACE(joined);
        EXPECT_THROW(parse(args), UsageError);
    }
}

} // namespace

TEST(CliOptions, ConvertArguments)
{
    // With only the two names given, the format comes from the output's extension and the rest
    // stays at its default. The two reduction fields stay empty rather than holding a default, so
    // an option not given can be told from one given.
    const CliOptions plain = parse({"convert", "in.ppm", "out.bmp"});
    EXPECT_EQ(plain.input, "in.ppm");
    EXPECT_EQ(plain.output, "out.bmp");
    EXPECT_EQ(plain.kind, OutputFormat::Bmp);
    EXPECT_EQ(plain.depth, 32);
    EXPECT_EQ(plain.quality, 80);
    EXPECT_FALSE(plain.colorReduction);
    EXPECT_FALSE(plain.reductionBits);

    // Options may stand before, between and after the file names, with the value as the next
    // argument or after an equals sign. The extension is matched without regard to case, and 1 is
    // the lowest JPEG quality, as 0 is refused further down.
    const CliOptions jpeg = parse({"convert", "--depth", "16", "in.png", "--quality=1", "OUT.JPEG"});
    EXPECT_EQ(jpeg.kind, OutputFormat::Jpg);
    EXPECT_EQ(jpeg.depth, 16);
    EXPECT_EQ(jpeg.quality, 1);
    EXPECT_EQ(jpeg.input, "in.png");

    // The directory has a dot of its own: the extension must come from the last one, giving gif
    // and not "x/b.gif".
    const CliOptions gif = parse({"convert", "a.ppm", "dir.x/b.gif", "--reduction", "Optimized", "--reduction-bits", "5"});
    EXPECT_EQ(gif.kind, OutputFormat::Gif);
    EXPECT_EQ(gif.colorReduction, TColorReduction::Optimized);
    EXPECT_EQ(gif.reductionBits, 5);

    const CliOptions png = parse({"convert", "a.ppm", "Shot.PNG", "--depth", "24"});
    EXPECT_EQ(png.kind, OutputFormat::Png);
    EXPECT_EQ(png.depth, 24);

    // After a bare "--" nothing is read as an option, which is how convert can take file names
    // that begin with dashes.
    const CliOptions dashed = parse({"convert", "--", "--in.ppm", "--out.bmp"});
    EXPECT_EQ(dashed.input, "--in.ppm");
    EXPECT_EQ(dashed.output, "--out.bmp");

    // Asking for help or the version wins over mistakes in the rest of the line. Here the output
    // name is absent, and below the refused format tif even stands before --version, so the parser
    // must not throw at the first bad value it meets.
    EXPECT_TRUE(parse({"convert", "x", "--help"}).help);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"capture", "--format", "tif", "--version"}).version);
}

TEST(CliOptions, PaletteIndexFollowsTheOptionsDialogList)
{
    // The position in this array is the number given to --palette: 0 means
    // OptimizedWithSystemColors and 3 means BlackWhite. Reordering it changes what existing
    // command lines mean. 4 and -1 are refused in the table of bad arguments.
    const TColorReduction expected[] = {TColorReduction::OptimizedWithSystemColors, TColorReduction::Halftone256,
        TColorReduction::SystemGray4, TColorReduction::BlackWhite};
    for (int i = 0; i < 4; ++i) {
        // Named so that the characters outlive the view that parse receives.
        const std::string index = std::to_string(i);
        EXPECT_EQ(parse({"convert", "a.ppm", "b.gif", "--palette", index}).colorReduction, expected[i]) << i;
    }
}

TEST(CliOptions, EveryReductionNameIsKnown)
{
    // The names are matched exactly, case included: "Optimized" is here, while "optimized" and
    // "CustomPalette" are among the refused lines below.
    const std::pair<const char*, TColorReduction> names[] = {{"NoReduction", TColorReduction::NoReduction},
        {"System20", TColorReduction::System20}, {"Halftone256", TColorReduction::Halftone256},
        {"SystemGray4", TColorReduction::SystemGray4}, {"BlackWhite", TColorReduction::BlackWhite},
        {"GrayScale256", TColorReduction::GrayScale256}, {"Netscape216", TColorReduction::Netscape216},
        {"Optimized", TColorReduction::Optimized}, {"OptimizedWithSystemColors", TColorReduction::OptimizedWithSystemColors}};
    for (const auto& [name, value] : names)
        EXPECT_EQ(parse({"convert", "a.ppm", "b.gif", "--reduction", name}).colorReduction, value) << name;
}

TEST(CliOptions, BadArgumentsAreUsageErrors)
{
    // Values are tried just outside their range (quality 0 and 101, palette 4 and -1) and with
    // trailing letters, as in 32x. Quality 80 for a PNG or BMP equals the default, so the parser
    // has to notice that the option was given, not that its value differs. A plain "bmp" has no
    // dot and so no extension, and --palette with --reduction is refused because both choose the
    // color reduction.
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"rotate", "a.ppm", "b.bmp"},
        {"convert", "a.ppm"},
        {"convert", "a.ppm", "b.bmp", "c.bmp"},
        {"convert", "a.ppm", "b.tif"},
        {"convert", "a.ppm", "b.png", "--quality", "80"},
        {"convert", "a.ppm", "b.png", "--palette", "1"},
        {"convert", "a.ppm", "bmp"},
        {"convert", "a.ppm", "b.bmp", "--depth", "8"},
        {"convert", "a.ppm", "b.bmp", "--depth", "32x"},
        {"convert", "a.ppm", "b.bmp", "--depth"},
        {"convert", "a.ppm", "b.jpg", "--quality", "0"},
        {"convert", "a.ppm", "b.jpg", "--quality", "101"},
        {"convert", "a.ppm", "b.jpg", "--quality", ""},
        {"convert", "a.ppm", "b.bmp", "--quality", "80"},
        {"convert", "a.ppm", "b.gif", "--palette", "4"},
        {"convert", "a.ppm", "b.gif", "--palette", "-1"},
        {"convert", "a.ppm", "b.gif", "--reduction", "optimized"},
        {"convert", "a.ppm", "b.gif", "--reduction", "CustomPalette"},
        {"convert", "a.ppm", "b.gif", "--palette", "0", "--reduction", "Optimized"},
        {"convert", "a.ppm", "b.gif", "--reduction-bits", "9"},
        {"convert", "a.ppm", "b.jpg", "--palette", "1"},
        {"convert", "a.ppm", "b.bmp", "--colour", "1"},
    };
    ExpectUsageErrors(cases);
}

TEST(CliOptions, CaptureArguments)
{
    // The bare command is complete: full screen, as a JPG of quality 80. The pattern is kept as
    // written, its percent codes not yet replaced.
    const CliOptions plain = parse({"capture"});
    EXPECT_EQ(plain.command, CliCommand::Capture);
    EXPECT_EQ(plain.capture.mode, CaptureMode::FullScreen);
    EXPECT_EQ(plain.capture.format, OutputFormat::Jpg);
    EXPECT_EQ(plain.capture.palette, 0);
    EXPECT_EQ(plain.capture.quality, 80);
    EXPECT_EQ(plain.capture.pattern, "%d-%m-%a %h.%m.%s %n");
    EXPECT_FALSE(plain.capture.folder);

    // The word rect maps to CaptureMode::Frame, and a negative left edge is valid. An empty
    // pattern is accepted and kept, unlike an empty folder, which is refused below.
    const CliOptions rect = parse({"capture", "--mode", "rect", "--rect=-5,7,31,1", "--format", "gif", "--palette",
        "3", "--pattern", "", "--folder", "out dir"});
    EXPECT_EQ(rect.capture.mode, CaptureMode::Frame);
    EXPECT_EQ(rect.capture.x, -5);
    EXPECT_EQ(rect.capture.y, 7);
    EXPECT_EQ(rect.capture.width, 31);
    EXPECT_EQ(rect.capture.height, 1);
    EXPECT_EQ(rect.capture.format, OutputFormat::Gif);
    EXPECT_EQ(rect.capture.palette, 3);
    EXPECT_EQ(rect.capture.pattern, "");
    EXPECT_EQ(rect.capture.folder, "out dir");

    EXPECT_EQ(parse({"capture", "--mode=window", "--format=clipboard"}).capture.mode, CaptureMode::ActiveWindow);
    EXPECT_EQ(parse({"capture", "--format", "bmp"}).capture.format, OutputFormat::Bmp);
    EXPECT_EQ(parse({"capture", "--format", "png"}).capture.format, OutputFormat::Png);
    EXPECT_EQ(parse({"capture", "--quality", "100"}).capture.quality, 100);
    // The unknown mode would be a usage error by itself; --help has to win although it comes after
    // it.
    EXPECT_TRUE(parse({"capture", "--mode", "nonsense", "--help"}).help);
}

TEST(CliOptions, BadCaptureArgumentsAreUsageErrors)
{
    // The position plus the size must still fit an int: 2147483600 + 48 is 2147483648, one more
    // than the largest. Quality and palette are checked against the format in force, so --palette
    // 1 alone fails because the default format is JPG.
    const std::vector<std::vector<std::string_view>> cases = {
        {"capture", "--mode", "rect"},                            // no rectangle
        {"capture", "--rect", "0,0,10,10"},                       // rectangle without rect mode
        {"capture", "--mode", "rect", "--rect", "0,0,0,10"},      // empty
        {"capture", "--mode", "rect", "--rect", "0,0,10"},        // three numbers
        {"capture", "--mode", "rect", "--rect", "0,0,10,10,5"},   // five numbers
        {"capture", "--mode", "rect", "--rect", "0,0,1x,10"},     // not a number
        {"capture", "--mode", "rect", "--rect", "2147483647,0,10,10"}, // right edge past the largest int
        {"capture", "--mode", "rect", "--rect", "0,2147483600,10,48"},  // bottom edge too
        {"capture", "--mode", "screen"},
        {"capture", "--format", "tif"},
        {"capture", "--format", "png", "--quality", "50"},        // quality for a PNG
        {"capture", "--format", "gif", "--palette", "4"},
        {"capture", "--palette", "1"},                            // palette for a JPG
        {"capture", "--format", "bmp", "--quality", "50"},        // quality for a BMP
        {"capture", "--quality", "0"},
        {"capture", "--folder", ""},
        {"capture", "--folder"},
        {"capture", "--depth", "24"},                             // convert's option
        {"capture", "shot.jpg"},
    };
    ExpectUsageErrors(cases);
}

TEST(CliOptions, RecordArguments)
{
    // Here --rect alone selects the Frame mode; capture refuses it without --mode rect. The value
    // "-3,4,640,480" begins with a dash and must still be taken as the value of --rect, not as an
    // option. Ten seconds are stored as 10000000 microseconds.
    const CliOptions rect = parse({"record", "--rect", "-3,4,640,480", "--duration", "10", "-o", "out.gif"});
    EXPECT_EQ(rect.command, CliCommand::Record);
    EXPECT_EQ(rect.record.mode, CaptureMode::Frame);
    EXPECT_EQ(rect.record.x, -3);
    EXPECT_EQ(rect.record.y, 4);
    EXPECT_EQ(rect.record.width, 640);
    EXPECT_EQ(rect.record.height, 480);
    EXPECT_EQ(rect.record.durationUs, 10000000);
    EXPECT_EQ(rect.record.fps, 15);
    EXPECT_TRUE(rect.record.pointer);
    EXPECT_EQ(rect.record.quality, lv::gif::TGIFQuality::Exact);
    EXPECT_EQ(rect.record.output, "out.gif");

    const CliOptions window =
        parse({"record", "--mode=window", "--duration=2.5", "--fps", "30", "--no-pointer", "--output", "a b.gif"});
    EXPECT_EQ(window.record.mode, CaptureMode::ActiveWindow);
    EXPECT_EQ(window.record.durationUs, 2500000);
    EXPECT_EQ(window.record.fps, 30);
    EXPECT_FALSE(window.record.pointer);
    EXPECT_EQ(window.record.output, "a b.gif");
    const std::pair<std::string_view, lv::gif::TGIFQuality> qualities[] = {
        {"exact", lv::gif::TGIFQuality::Exact}, {"compact", lv::gif::TGIFQuality::Compact}};
    for (const auto& [text, quality] : qualities) {
        EXPECT_EQ(parse({"record", "--mode", "full", "--duration", "1", "--quality", text, "-o", "x.gif"}).record.quality,
            quality)
            << text;
        // The same quality again in the equals form and after the output name, as neither form nor
        // place may matter. The string is named because the argument list holds only a view of it.
        const std::string joined = "--quality=" + std::string(text);
        EXPECT_EQ(parse({"record", "--mode", "full", "--duration", "1", "-o", "x.gif", joined}).record.quality, quality)
            << text;
    }

    struct Seconds {
        std::string_view text;
        std::int64_t us;
    };
    // Digits past the sixth decimal are cut, not rounded: 1.1234567 gives 1123456, where rounding
    // would give 1123457. Either side of the point may be left out, but not both. The longest
    // duration, 3600 seconds, is 3600000000 microseconds and does not fit a signed 32-bit integer.
    for (const Seconds& s : {Seconds{".5", 500000}, Seconds{"0.001", 1000}, Seconds{"3600", 3600000000},
             Seconds{"1.1234567", 1123456}, Seconds{"7.", 7000000}})
        EXPECT_EQ(parse({"record", "--mode", "full", "--duration", s.text, "-o", "x.gif"}).record.durationUs, s.us)
            << s.text;
    // The help remembers which command it was asked for, so HelpText can print that command's
    // options; with no command it gives the general text, which has to mention record.
    EXPECT_EQ(parse({"record", "--help"}).helpFor, CliCommand::Record);
    EXPECT_NE(HelpText(CliCommand::Record).find("--no-pointer"), std::string::npos);
    EXPECT_NE(HelpText(std::nullopt).find("lentevisor-cli record"), std::string::npos);
}

TEST(CliOptions, BadRecordArgumentsAreUsageErrors)
{
    // 0.0000001 seconds is cut to 0 microseconds and so refused like a plain 0. The rectangle's
    // right edge, 2147483640 + 8, is one past the largest int. Exponents are not read, so 1e3 is
    // no number here, and the output must come through -o or --output: a bare x.gif at the end is
    // refused.
    const std::vector<std::vector<std::string_view>> cases = {
        {"record", "--duration", "5", "-o", "x.gif"},                                  // no area
        {"record", "--rect", "0,0,9,9", "--mode", "full", "--duration", "5", "-o", "x.gif"}, // both
        {"record", "--mode", "rect", "--duration", "5", "-o", "x.gif"},
        {"record", "--rect", "0,0,0,9", "--duration", "5", "-o", "x.gif"},
        {"record", "--rect", "2147483640,0,8,9", "--duration", "5", "-o", "x.gif"}, // past the largest int
        {"record", "--mode", "full", "-o", "x.gif"},                                   // no duration
        {"record", "--mode", "full", "--duration", "5"},                               // no file
        {"record", "--mode", "full", "--duration", "5", "-o"},
        {"record", "--mode", "full", "--duration", "5", "-o", ""},
        {"record", "--mode", "full", "--duration", "0", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "0.0000001", "-o", "x.gif"},        // below a microsecond
        {"record", "--mode", "full", "--duration", "3600.5", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "-1", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "1e3", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", ".", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "5", "--fps", "0", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "5", "--fps", "51", "-o", "x.gif"},
        {"record", "--mode", "full", "--duration", "5", "--format", "gif", "-o", "x.gif"}, // capture's option
        {"record", "--mode", "full", "--duration", "5", "x.gif"},
    };
    ExpectUsageErrors(cases);
}

TEST(CliOptions, CaptureOutputTakesItsFormatFromTheExtensionUnlessToldOtherwise)
{
    struct Case {
        std::vector<std::string_view> args;
        std::string output;
        OutputFormat format;
    };
    // An explicit --format beats the extension, so shot.jpg with bmp is written as BMP under that
    // name. The output "-" has no extension and falls back to the default JPG, where convert
    // demands a --format. Whatever follows -o is its value, even "--weird.bmp", and the value may
    // also be joined to it.
    const Case cases[] = {
        {{"capture", "-o", "shot.gif"}, "shot.gif", OutputFormat::Gif},
        {{"capture", "-oshot.BMP"}, "shot.BMP", OutputFormat::Bmp},
        {{"capture", "--output", "dir.x/shot.jpeg"}, "dir.x/shot.jpeg", OutputFormat::Jpg},
        {{"capture", "--output=a.jpg"}, "a.jpg", OutputFormat::Jpg},
        {{"capture", "-o", "shot.jpg", "--format", "bmp"}, "shot.jpg", OutputFormat::Bmp},
        {{"capture", "--format=gif", "-o", "no-extension"}, "no-extension", OutputFormat::Gif},
        {{"capture", "-o", "-"}, "-", OutputFormat::Jpg},
        {{"capture", "-o", "-", "--format", "gif", "--palette", "2"}, "-", OutputFormat::Gif},
        {{"capture", "-o", "--weird.bmp"}, "--weird.bmp", OutputFormat::Bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const CliOptions options = parse(c.args);
        EXPECT_EQ(options.capture.output, c.output);
        EXPECT_EQ(options.capture.format, c.format);
    }
    // With no --output the field stays empty, which keeps it apart from any name.
    EXPECT_FALSE(parse({"capture"}).capture.output);
}

TEST(CliOptions, CaptureDelayTakesFractionsOfASecond)
{
    using std::chrono::microseconds;
    // A delay of 0 is allowed, unlike a duration of 0. The smallest step is one microsecond, and
    // the longest delay, 86400 seconds, is 86400000000 microseconds, beyond 32 bits.
    const std::pair<std::string_view, microseconds> cases[] = {
        {"0", microseconds(0)}, {"2", microseconds(2'000'000)}, {"0.5", microseconds(500'000)},
        {".25", microseconds(250'000)}, {"1.000001", microseconds(1'000'001)}, {"86400", microseconds(86'400'000'000)}};
    for (const auto& [text, delay] : cases)
        EXPECT_EQ(parse({"capture", "--delay", text}).capture.delay, delay) << text;
    EXPECT_EQ(parse({"capture"}).capture.delay, microseconds(0));
}

TEST(CliOptions, ConvertReadsAndWritesStandardStreams)
{
    // A lone "-" counts as a file name, not as an option. As output it has no extension to tell
    // the format from, so --format must name it.
    const CliOptions in = parse({"convert", "-", "out.gif"});
    EXPECT_EQ(in.input, "-");
    EXPECT_EQ(in.kind, OutputFormat::Gif);
    const CliOptions out = parse({"convert", "in.ppm", "-", "--format", "jpg", "--quality", "90"});
    EXPECT_EQ(out.output, "-");
    EXPECT_EQ(out.kind, OutputFormat::Jpg);
    EXPECT_EQ(out.quality, 90);
    // --format wins over the extension, for a file too.
    EXPECT_EQ(parse({"convert", "in.ppm", "out.jpg", "--format=bmp"}).kind, OutputFormat::Bmp);
}

// The new usage errors word exactly what is wrong, in one line.
TEST(CliOptions, OutputAndDelayErrorsSayWhatIsWrong)
{
    struct Case {
        std::vector<std::string_view> args;
        std::string message;
    };
    // The refused text follows in quotes, so "2s" ends the message with: not "2s". An empty value
    // shows as a pair of quotes.
    const std::string delayError = "--delay expects seconds from 0 to 86400, such as 2 or 0.5, not ";
    // An option with no value after it is named as it was typed, -o or --output, while "--output="
    // has a value that is empty and gets another message. Checks against the format use the final
    // one: a.gif with --format jpg refuses --palette. The texts nan, inf and 1e3 are listed
    // because common number parsers would accept them.
    const Case cases[] = {
        {{"capture", "-o", "shot.tif"},
            "cannot tell the format of \"shot.tif\" from its extension: name a .jpg, .jpeg, .gif, .bmp or .png file, or give "
            "--format"},
        {{"capture", "-o", "shot"},
            "cannot tell the format of \"shot\" from its extension: name a .jpg, .jpeg, .gif, .bmp or .png file, or give "
            "--format"},
        {{"capture", "-o", "a.jpg", "--folder", "x"},
            "--output names the file itself; it cannot be used with --folder or --pattern"},
        {{"capture", "--pattern", "%n", "-o", "-"},
            "--output names the file itself; it cannot be used with --folder or --pattern"},
        {{"capture", "-o", "-", "--format", "clipboard"}, "--output and --format clipboard cannot be used together"},
        {{"capture", "-o"}, "-o needs a value"},
        {{"capture", "--output"}, "--output needs a value"},
        {{"capture", "--output="}, "--output needs a file name"},
        {{"capture", "-o", "a.bmp", "--quality", "50"}, "--quality applies to JPEG output only"},
        {{"capture", "-o", "a.gif", "--format", "jpg", "--palette", "1"}, "--palette applies to GIF output only"},
        {{"capture", "--format", "tif"}, "--format expects jpg, gif, bmp, png or clipboard"},
        {{"capture", "--delay", "-1"}, delayError + "\"-1\""},
        {{"capture", "--delay", "nan"}, delayError + "\"nan\""},
        {{"capture", "--delay", "inf"}, delayError + "\"inf\""},
        {{"capture", "--delay", "1e3"}, delayError + "\"1e3\""},
        {{"capture", "--delay", "2s"}, delayError + "\"2s\""},
        {{"capture", "--delay", "86400.5"}, delayError + "\"86400.5\""},
        {{"capture", "--delay", ""}, delayError + "\"\""},
        {{"capture", "--delay"}, "--delay needs a value"},
        {{"record", "--mode", "full", "--duration", "5", "--quality", "lossy", "-o", "x.gif"},
            "--quality expects exact or compact"},
        {{"record", "--mode", "full", "--duration", "5", "--quality", "Compact", "-o", "x.gif"},
            "--quality expects exact or compact"},
        {{"record", "--mode", "full", "--duration", "5", "-o", "x.gif", "--quality"}, "--quality needs a value"},
        {{"convert", "in.ppm", "-"}, "OUTPUT \"-\" (standard output) needs --format jpg, gif, bmp or png"},
        {{"convert", "in.ppm", "out.tif"}, "OUTPUT must end in .jpg, .jpeg, .gif, .bmp or .png, or --format must name the format"},
        {{"convert", "in.ppm", "-", "--format", "clipboard"}, "--format expects jpg, gif, bmp or png"},
        {{"convert", "in.ppm", "out.bmp", "--delay", "1"}, "unknown option \"--delay\""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto a : c.args)
            joined += std::string(a) + ' ';
        SCOPED_TRACE(joined);
        // EXPECT_THROW would check only the type, so the exception is caught here to compare its
        // text. ADD_FAILURE records the failure without leaving the loop, but an exception of
        // another type would end the test at that row.
        try {
            parse(c.args);
            ADD_FAILURE() << "no usage error";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
