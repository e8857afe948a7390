/*
 * Turns the words after the program name into a checked CliOptions and builds the help text.
 * ParseCliArguments looks for a help or version request first, then picks a parser by the first
 * word; convert is parsed in place. The parsers walk the arguments with an index that readOption
 * moves past a value taken from the next argument, and convert values through shared helpers.
 * Checks between options wait until the walk is over, because options may come in any order. Bad
 * input leaves as a UsageError, so a returned CliOptions has passed its command's checks.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lv::cli {

namespace {

// Each synopsis ends with its own newline and each help block below opens with an empty line, so
// HelpText can join the pieces without adding separators.
constexpr std::string_view kConvertSynopsis = "lentevisor-cli convert INPUT OUTPUT [options]\n";
constexpr std::string_view kCaptureSynopsis = "lentevisor-cli capture [capture options]\n";
constexpr std::string_view kRecordSynopsis =
    "lentevisor-cli record (--rect X,Y,W,H | --mode window|full) --duration SECONDS [--fps N] [--no-pointer]\n"
    "                      [--quality exact|compact] -o FILE\n";
constexpr std::string_view kOtherSynopsis = "lentevisor-cli --help | --version\n";

// The ranges and defaults quoted in the help blocks are plain text, not taken from the constants
// the parsers use. A limit changed in a parser, such as the 1..100 of --quality, has to be changed
// here as well.
constexpr std::string_view kConvertHelp =
    "\n"
    "Turns a picture into a capture bitmap and saves it as a capture would be saved.\n"
    "INPUT is a PPM (binary P6 or plain P3, maxval 1..65535) or a PNG file; a pipe\n"
    "or device is read no further than the picture; \"-\" is standard input.\n"
    "OUTPUT's extension picks the format: .bmp, .jpg/.jpeg, .gif or .png; \"-\"\n"
    "writes the file to standard output (give --format).\n"
    "\n"
    "options:\n"
    "  --depth 32|24|16      bits per pixel of the capture (16 is 5-6-5); default 32\n"
    "  --quality Q           JPEG quality 1..100; default 80\n"
    "  --palette 0|1|2|3     GIF palette as in the options dialog: 0 Optimizada,\n"
    "                        1 256 colores, 2 4 grises, 3 Monocromo\n"
    "  --reduction NAME      GIF colour reduction: NoReduction, System20, Halftone256,\n"
    "                        SystemGray4, BlackWhite, GrayScale256, Netscape216,\n"
    "                        Optimized, OptimizedWithSystemColors\n"
    "  --reduction-bits N    GIF palette size in bits for Optimized, 1..8\n"
    "  --format jpg|gif|bmp|png  the output format, whatever OUTPUT's extension\n"
    "\n"
    "Without --palette or --reduction a GIF keeps the default reduction (Netscape216).\n";

constexpr std::string_view kCaptureHelp =
    "\n"
    "capture takes the screen as the Lentevisor window does and saves it into the\n"
    "captures folder under a new name made from the pattern (X, X [2], X [2] [3]...),\n"
    "then prints the saved file's full path.\n"
    "\n"
    "capture options:\n"
    "  --mode full|window|rect  the whole desktop (every monitor), the foreground window\n"
    "                        with its frame, or the rectangle given by --rect (one\n"
    "                        monitor: its rectangle); default full\n"
    "  --rect X,Y,W,H        the rectangle in screen pixels (W and H at least 1)\n"
    "  --format jpg|gif|bmp|png|clipboard\n"
    "                        default jpg; with clipboard the program stays\n"
    "                        until another program takes the clipboard over\n"
    "  --palette 0|1|2|3     GIF palette as in the options dialog; default 0 (Optimizada)\n"
    "  --quality Q           JPEG quality 1..100; default 80\n"
    "  --pattern TEXT        file name pattern: %d day, %m month, %a year, %h hour,\n"
    "                        %s second, %titulo foreground window title, %n capture\n"
    "                        number (always 1); / \\ : * ? \" < > | become blanks;\n"
    "                        default \"%d-%m-%a %h.%m.%s %n\"\n"
    "  --folder DIR          captures folder; default the window's (carpetaCapturas in\n"
    "                        Lentevisor.ini, else its default folder)\n"
    "  -o, --output FILE     save to exactly FILE instead, replacing it if it exists\n"
    "                        (no path is printed); its extension picks the format\n"
    "                        unless --format is given; \"-\" writes the file to\n"
    "                        standard output (default format jpg)\n"
    "  --delay SECONDS       wait this long before the screen is read (0.5 too)\n";

// The 3600 seconds and the 1..50 frames repeat RecordOptions::kMaxRecordSeconds and kMaxRecordFps,
// the limits parseRecord enforces.
constexpr std::string_view kRecordHelp =
    "\n"
    "record grabs an area of the screen at a steady rate and writes it as an\n"
    "animated GIF that loops for ever (an animated WebP when FILE ends in .webp),\n"
    "encoding while it records. Ctrl+C stops the recording early and finishes the\n"
    "file. Prints the file's path.\n"
    "\n"
    "record options:\n"
    "  --rect X,Y,W,H        the area in screen pixels (W and H at least 1)\n"
    "  --mode window|full    instead of --rect: the foreground window with its frame\n"
    "                        at the start, or the whole desktop\n"
    "  --duration SECONDS    how long to record, above 0 and up to 3600 (a decimal\n"
    "                        number such as 2.5 is fine)\n"
    "  --fps N               frames per second, 1..50; default 15\n"
    "  --no-pointer          leave the mouse pointer out of the frames\n"
    "  --quality exact|compact  exact keeps every pixel as grabbed; compact lets\n"
    "                        pixels differ by up to 16 levels in a channel (sharp\n"
    "                        edges, such as those of text, stay exact) for a\n"
    "                        smaller file (a WebP: lossless or lossy); default exact\n"
    "  -o FILE, --output FILE  the GIF or WebP file to write (replaced when it exists)\n";

constexpr std::string_view kExitStatusHelp =
    "\n"
    "Exit status: 0 done, 1 the conversion, capture or recording failed (no X\n"
    "display, the file could not be saved), 2 bad arguments.\n";

} // namespace

// Stands outside the unnamed namespaces because the header declares it extern; inside one it would
// be a separate constant and the declared one would have no definition.
const char* const kTryHelp = "Try 'lentevisor-cli --help' for more information.\n";

// Joins the synopsis, the option text and the exit statuses. An empty `command` compares unequal
// to every CliCommand, so it falls through the three tests to the text that covers all commands.
std::string HelpText(std::optional<CliCommand> command)
{
    std::string text = "usage: ";
    if (command == CliCommand::Convert)
        return text.append(kConvertSynopsis).append(kConvertHelp).append(kExitStatusHelp);
    if (command == CliCommand::Capture)
        return text.append(kCaptureSynopsis).append(kCaptureHelp).append(kExitStatusHelp);
    if (command == CliCommand::Record)
        return text.append(kRecordSynopsis).append(kRecordHelp).append(kExitStatusHelp);
    // As wide as "usage: ", so the later synopses start in the same column as the first.
    constexpr std::string_view kIndent = "       ";
    return text.append(kConvertSynopsis)
        .append(kIndent).append(kCaptureSynopsis)
        .append(kIndent).append(kRecordSynopsis)
        .append(kIndent).append(kOtherSynopsis)
        .append(kConvertHelp)
        .append(kCaptureHelp)
        .append(kRecordHelp)
        .append(kExitStatusHelp);
}

namespace {

// Built from kOutputFormats at compile time, in the pair form lookUp takes, so that a format added
// to that table is known to --format without a second list to keep in step.
constexpr auto kFormatNames = [] {
    std::array<std::pair<std::string_view, OutputFormat>, kOutputFormats.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = {kOutputFormats[i].cliName, kOutputFormats[i].format};
    return names;
}();

// Extensions a file of a format may have besides its own (kOutputFormats).
constexpr std::array<std::pair<std::string_view, OutputFormat>, 1> kOtherExtensions{{{".jpeg", OutputFormat::Jpg}}};

// The file format an output name asks for by its extension (already lower case).
std::optional<OutputFormat> formatForExtension(std::string_view ext)
{
    // Entries with no extension are passed over. Without that test a file name lacking an
    // extension, for which lowerExtension returns an empty string, would match such an entry.
    for (const auto& names : kOutputFormats)
        if (!names.extension.empty() && ext == names.extension)
            return names.format;
    for (const auto& [other, format] : kOtherExtensions)
        if (ext == other)
            return format;
    return std::nullopt;
}

// "a, b or c".
std::string listed(const std::vector<std::string_view>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The separator goes before each word but the first, and the last one gets " or ": three
        // words give "a, b or c", two give "a or b", and one stands alone. An empty list gives an
        // empty text.
        if (i > 0)
            text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// The --format names: every format's, or the file formats' only.
std::string formatNameList(bool withClipboard)
{
    // Having an extension is what marks an entry as a file format here, the same test
    // formatForExtension and extensionList use.
    std::vector<std::string_view> words;
    for (const auto& names : kOutputFormats)
        if (withClipboard || !names.extension.empty())
            words.push_back(names.cliName);
    return listed(words);
}

// The extensions that pick a format, each format's own first.
std::string extensionList()
{
    std::vector<std::string_view> words;
    for (const auto& names : kOutputFormats) {
        if (names.extension.empty())
            continue;
        words.push_back(names.extension);
        for (const auto& [other, format] : kOtherExtensions)
            if (format == names.format)
                words.push_back(other);
    }
    return listed(words);
}

// The value a name stands for in one of the tables above; `refusal` is the
// usage error for a name that is not there.
template <class Value, std::size_t N>
Value lookUp(const std::array<std::pair<std::string_view, Value>, N>& names, std::string_view name,
    const std::string& refusal)
{
    // The match is exact and case counts: "full" is found among the mode names, "Full" is refused.
    // The search is linear, which is enough for tables this short.
    const auto it = std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == name; });
    if (it == names.end())
        throw UsageError(refusal);
    return it->second;
}

// An option and its value: "--name=value", or "--name" followed by the value
// as the next argument (then `i` moves past it). Raises a usage error for a
// name not in `known` or a missing value.
std::pair<std::string_view, std::string_view> readOption(std::span<const std::string_view> args, std::size_t& i,
    std::span<const std::string_view> known)
{
    // On return `i` stands on the last argument used, so the caller's own ++i reaches the next
    // unread one. The two views point into the argument text, not into copies; callers that keep a
    // value make a std::string of it.
    const std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Only the first '=' splits, so "--pattern=a=b" gives the name "--pattern" and the value
    // "a=b".
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
    }
    // Checked before a value is looked for, so a mistyped last option is reported as unknown
    // rather than as lacking a value.
    if (std::find(known.begin(), known.end(), name) == known.end())
        throw UsageError("unknown option \"" + std::string(name) + "\"");
    // "--name=" counts as having a value, an empty one, and it is left to the caller to refuse it.
    // A value taken from the next argument is used as it stands, even when it begins with dashes.
    if (!value) {
        if (i + 1 >= args.size())
            throw UsageError(std::string(name) + " needs a value");
        value = args[++i];
    }
    return {name, *value};
}

// Reads a decimal whole number within low..high, both included. The text must be used up to its
// end: for "80%" from_chars stops at the '%', so the value is refused although 80 was read. A
// leading '+' or blank is refused too, and a number too large for an int comes back as an error in
// `ec` instead of wrapping.
int parseInt(std::string_view option, std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string(option) + " expects a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not \"" + std::string(text) + "\"");
    return value;
}

// Returns the text from the last dot on, dot included, in lower case: "shot.old.PNG" gives ".png".
// A dot before the last slash belongs to a folder, so "pics.d/shot" gives an empty string, as does
// a name with no dot.
std::string lowerExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Seconds as a decimal number, fractions allowed ("2", "0.5", ".25"), to the
// microsecond: digits and one dot only, so no sign, exponent, "nan" or "inf",
// and no rounding through floating point.
enum class LeastSeconds { Zero, AboveZero };
// Works out the microseconds from the digits in integers. "2.5" splits into "2" and "5": 2 *
// 1000000 + 5 * 100000 = 2500000. `highest` is in whole seconds and is itself accepted.
std::int64_t parseSeconds(std::string_view option, std::string_view text, LeastSeconds least, int highest)
{
    // Throws each time; the declared return type only lets the checks below write `return
    // refuse()`.
    const auto refuse = [&]() -> std::int64_t {
        throw UsageError(std::string(option) + " expects seconds " + (least == LeastSeconds::Zero ? "from 0" : "above 0")
            + " to " + std::to_string(highest) + ", such as 2 or 0.5, not \"" + std::string(text) + "\"");
    };
    // With no dot, substr(0, npos) yields the entire text and the fraction stays empty. Either
    // side may be empty but not both: "2." and ".25" pass, "." does not. A second dot lands in the
    // fraction and fails the digit test.
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() && fraction.empty())
        return refuse();
    const auto digits = [](std::string_view t) { return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // Nine digits at most keep the arithmetic in range before the limit is checked: 999999999
    // seconds is just under 10^15 microseconds, far below what an int64 holds. Leading zeros count
    // towards the nine.
    if (!digits(whole) || !digits(fraction) || whole.size() > 9)
        return refuse();
    std::int64_t us = 0;
    for (const char c : whole)
        us = us * 10 + (c - '0');
    us *= 1000000;
    // The first fraction digit is worth 100000 microseconds and each next one a tenth of that:
    // ".25" adds 200000 + 50000. After six digits the scale reaches 0 and the loop ends, so
    // further digits are dropped, not rounded.
    std::int64_t scale = 100000;
    for (std::size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10)
        us += (fraction[i] - '0') * scale;
    // Tested on the finished microseconds rather than on the text, so "0.0000001" counts as zero
    // and is refused where the value must be above zero.
    if ((least == LeastSeconds::AboveZero && us <= 0) || us > std::int64_t{highest} * 1000000)
        return refuse();
    return us;
}

// The format `-o FILE` or convert's OUTPUT asks for: --format's when given,
// else FILE's extension's; standard output has no extension to go by.
std::optional<OutputFormat> outputFormat(const std::string& file, std::optional<OutputFormat> given)
{
    // Empty means no format could be told, either for standard output or for an unknown extension.
    // The callers tell the two apart by comparing the name with kStandardStream, since each needs
    // a different answer.
    if (given)
        return given;
    if (file == kStandardStream)
        return std::nullopt;
    return formatForExtension(lowerExtension(file));
}

// "X,Y,W,H": X and Y may be negative (a screen left or above the origin), W and H at least 1.
template <class Options>
void parseRect(std::string_view text, Options& capture)
{
    // A template because CaptureOptions and RecordOptions are unrelated types that share the four
    // field names. `start` is where the current number begins; the first three numbers end at the
    // next comma and the fourth at the end of the text.
    std::array<int, 4> v{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t comma = i + 1 < v.size() ? text.find(',', start) : text.size();
        if (comma == std::string_view::npos)
            throw UsageError("--rect expects X,Y,W,H, not \"" + std::string(text) + "\"");
        const std::string_view part = text.substr(start, comma - start);
        // A fifth number is caught here: in "1,2,3,4,5" the last part is "4,5", where from_chars
        // stops at the comma short of the end. An empty part, as in "1,,3,4", is refused as well,
        // and so is a number outside the int range.
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size())
            throw UsageError("--rect expects X,Y,W,H, not \"" + std::string(text) + "\"");
        start = comma + 1;
    }
    if (v[2] < 1 || v[3] < 1)
        throw UsageError("--rect needs a width and a height of at least 1");
    // The far edges are worked out as ints (x + width) wherever the area goes.
    if (std::int64_t{v[0]} + v[2] > std::numeric_limits<int>::max()
        || std::int64_t{v[1]} + v[3] > std::numeric_limits<int>::max())
        throw UsageError("--rect reaches past the largest coordinate, " + std::to_string(std::numeric_limits<int>::max()));
    // Added up as int64 above so that the test itself cannot overflow. X 2147483647 with a width
    // of 1 is refused; X 2147483646 with the same width just fits.
    capture.x = v[0];
    capture.y = v[1];
    capture.width = v[2];
    capture.height = v[3];
}

// capture's "-o FILE" and "-oFILE", read as "--output FILE"; anything else as readOption reads it.
std::pair<std::string_view, std::string_view> readCaptureOption(std::span<const std::string_view> args, std::size_t& i)
{
    // Both short forms return the name "--output", so parseCapture has one branch for the file.
    // The long "--output" does not begin with "-o" and goes through readOption.
    const std::string_view arg = args[i];
    if (!arg.starts_with(kShortOutputOptionName))
        return readOption(args, i, kCaptureOptionNames);
    if (arg.size() > kShortOutputOptionName.size())
        return {"--output", arg.substr(kShortOutputOptionName.size())};
    if (i + 1 >= args.size())
        throw UsageError(std::string(kShortOutputOptionName) + " needs a value");
    return {"--output", args[++i]};
}

// Parses what follows the word "capture". An option given twice keeps its last value. An empty
// argument list is valid and yields the CaptureOptions defaults.
CliOptions parseCapture(std::span<const std::string_view> args)
{
    CliOptions options;
    options.command = CliCommand::Capture;
    CaptureOptions& capture = options.capture;
    // These flags record that an option was typed. The fields cannot tell, because they start with
    // valid defaults: "--palette 0" must be refused for a JPEG even when 0 equals the default.
    bool rectGiven = false, paletteGiven = false, qualityGiven = false, patternGiven = false;
    std::optional<OutputFormat> formatGiven;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // capture has no positional arguments, so a word that is not an option is refused here,
        // before readOption could call it an unknown option.
        if (!arg.starts_with("--") && !arg.starts_with(kShortOutputOptionName))
            throw UsageError("capture takes no file names (\"" + std::string(arg) + "\"); -o FILE names the output");
        const auto [name, value] = readCaptureOption(args, i);
        if (name == "--mode") {
            capture.mode = lookUp(kModeNames, value, "--mode expects full, window or rect");
        } else if (name == "--rect") {
            parseRect(value, capture);
            rectGiven = true;
        } else if (name == "--format") {
            formatGiven = lookUp(kFormatNames, value, "--format expects " + formatNameList(true));
        } else if (name == "--palette") {
            capture.palette = parseInt(name, value, 0, 3);
            paletteGiven = true;
        } else if (name == "--quality") {
            capture.quality = parseInt(name, value, 1, 100);
            qualityGiven = true;
        } else if (name == "--pattern") {
            capture.pattern = std::string(value);
            patternGiven = true;
        } else if (name == "--folder") {
            if (value.empty())
                throw UsageError("--folder needs a folder name");
            capture.folder = std::string(value);
        } else if (name == "--output") {
            if (value.empty())
                throw UsageError("--output needs a file name");
            capture.output = std::string(value);
        } else { // --delay
            capture.delay = std::chrono::microseconds(parseSeconds(name, value, LeastSeconds::Zero, kMaxDelaySeconds));
        }
    }
    // The rectangle and --mode rect need each other. As the mode starts as FullScreen, --rect
    // alone is refused too; it does not switch the mode.
    if ((capture.mode == CaptureMode::Frame) != rectGiven)
        throw UsageError(rectGiven ? "--rect applies to --mode rect only" : "--mode rect needs --rect X,Y,W,H");
    if (capture.output) {
        // The user named the file itself: a folder or pattern beside it would
        // be ignored or would have to be guessed at; neither is what was asked.
        if (capture.folder || patternGiven)
            throw UsageError("--output names the file itself; it cannot be used with --folder or --pattern");
        if (formatGiven == OutputFormat::Clipboard)
            throw UsageError("--output and --format clipboard cannot be used together");
        // An explicit --format wins over the extension, so "-o shot.png --format gif" sets GIF.
        // Without one, "-o shot.png" sets PNG.
        const auto format = outputFormat(*capture.output, formatGiven);
        if (!format && *capture.output != kStandardStream)
            throw UsageError("cannot tell the format of \"" + *capture.output + "\" from its extension: name a "
                + extensionList() + " file, or give --format");
        // `format` is empty here only for standard output without --format; the format then stays
        // at its default, JPG.
        capture.format = format.value_or(capture.format);
    } else if (formatGiven) {
        capture.format = *formatGiven;
    }
    // Has to come after the format is settled: with "-o shot.gif --palette 2" it is the extension
    // that makes the output a GIF.
    if (paletteGiven && capture.format != OutputFormat::Gif)
        throw UsageError("--palette applies to GIF output only");
    if (qualityGiven && capture.format != OutputFormat::Jpg)
        throw UsageError("--quality applies to JPEG output only");
    return options;
}

// Parses what follows the word "record". Unlike capture it has no usable empty form: an area, a
// duration and a file are required, and the checks after the loop report the first one lacking.
CliOptions parseRecord(std::span<const std::string_view> args)
{
    CliOptions options;
    options.command = CliCommand::Record;
    RecordOptions& record = options.record;
    bool rectGiven = false, modeGiven = false, durationGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Handled before readOption, which would take the next argument as this flag's value.
        if (arg == "--no-pointer") {
            record.pointer = false;
            continue;
        }
        // Only the separate form "-o FILE" is taken; "-oFILE" falls through to the refusal below,
        // unlike in capture.
        if (arg == "-o") {
            if (i + 1 >= args.size())
                throw UsageError("-o needs a value");
            record.output = std::string(args[++i]);
            if (record.output.empty())
                throw UsageError("-o needs a file name");
            continue;
        }
        if (!arg.starts_with("--"))
            throw UsageError("record takes its file with -o (\"" + std::string(arg) + "\")");
        const auto [name, value] = readOption(args, i, kRecordOptionNames);
        if (name == "--rect") {
            parseRect(value, record);
            rectGiven = true;
        } else if (name == "--mode") {
            // kModeNames is shared with capture and contains "rect", so lookUp accepts that name
            // and the next test has to turn it away.
            record.mode = lookUp(kModeNames, value, "--mode expects window or full");
            if (record.mode == CaptureMode::Frame)
                throw UsageError("record takes the rectangle with --rect X,Y,W,H, not --mode rect");
            modeGiven = true;
        } else if (name == "--duration") {
            record.durationUs = parseSeconds(name, value, LeastSeconds::AboveZero, RecordOptions::kMaxRecordSeconds);
            durationGiven = true;
        } else if (name == "--fps") {
            record.fps = parseInt(name, value, 1, RecordOptions::kMaxRecordFps);
        } else if (name == "--quality") {
            record.quality = lookUp(kRecordQualityNames, value, "--quality expects exact or compact");
        } else { // --output
            if (value.empty())
                throw UsageError("--output needs a file name");
            record.output = std::string(value);
        }
    }
    // Equal flags mean neither or both were given, and exactly one is required. With --rect the
    // mode stays at its initial Frame, which tells that the rectangle fields hold the area.
    if (rectGiven == modeGiven)
        throw UsageError("record needs either --rect X,Y,W,H or --mode window|full");
    if (!durationGiven)
        throw UsageError("record needs --duration SECONDS");
    if (record.output.empty())
        throw UsageError("record needs -o FILE");
    return options;
}

} // namespace

// Expects the arguments without the program name, so args[0] is the command. For help or version
// it returns at once with the other fields at their defaults, so a caller has to look at those two
// flags before using the command.
CliOptions ParseCliArguments(std::span<const std::string_view> args)
{
    CliOptions options;
    // Runs ahead of the command's parser, so "capture --mode --help" gives help instead of a usage
    // error. The first match decides between help and version. Reading args[0] inside is valid
    // because the loop body runs only when there is an argument. "--help convert" leaves helpFor
    // unset, as the first word is not a command.
    for (const auto a : args) {
        if (a == "--help" || a == "-h") {
            options.help = true;
            if (args[0] == "convert")
                options.helpFor = CliCommand::Convert;
            else if (args[0] == "capture")
                options.helpFor = CliCommand::Capture;
            else if (args[0] == "record")
                options.helpFor = CliCommand::Record;
            return options;
        }
        if (a == "--version") {
            options.version = true;
            return options;
        }
    }
    // Must stay ahead of the tests below, which read args[0].
    if (args.empty())
        throw UsageError("no command given");
    if (args[0] == "capture")
        return parseCapture(args.subspan(1));
    if (args[0] == "record")
        return parseRecord(args.subspan(1));
    if (args[0] != "convert")
        throw UsageError("unknown command \"" + std::string(args[0]) + "\"");

    // From here on the command is convert, which CliOptions has as its default. Its values go into
    // the top-level fields, not into `capture` or `record`, and the loop starts at 1 to skip the
    // command word.
    std::vector<std::string_view> positional;
    std::optional<int> palette;
    std::optional<OutputFormat> formatGiven;
    bool qualityGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") { // what follows are file names, even when they start with "--"
            optionsEnded = true;
            continue;
        }
        // A lone "-" does not start with "--", so it lands among the file names and can stand for
        // standard input or output.
        if (optionsEnded || !arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        const auto [name, value] = readOption(args, i, kConvertOptionNames);
        if (name == "--format") {
            formatGiven = lookUp(kFormatNames, value, "--format expects " + formatNameList(false));
            // kFormatNames holds the clipboard as well, so the lookup alone would accept it;
            // convert has to refuse it with the same message as an unknown name.
            if (formatGiven == OutputFormat::Clipboard)
                throw UsageError("--format expects " + formatNameList(false));
        } else if (name == "--palette") {
            palette = parseInt(name, value, 0, 3);
        } else if (name == "--reduction") {
            options.colorReduction =
                lookUp(kReductionNames, value, "unknown colour reduction \"" + std::string(value) + "\"");
        } else if (name == "--reduction-bits") {
            options.reductionBits = parseInt(name, value, 1, 8);
        } else if (name == "--depth") {
            // parseInt only bounds the number; 20, for example, passes it and is refused by the
            // test that follows.
            options.depth = parseInt(name, value, 16, 32);
            if (options.depth != 16 && options.depth != 24 && options.depth != 32)
                throw UsageError("--depth expects 32, 24 or 16");
        } else { // --quality
            options.quality = parseInt(name, value, 1, 100);
            qualityGiven = true;
        }
    }
    // Counted after the loop because files and options may be mixed. The first name is the input,
    // the second the output.
    if (positional.size() != 2)
        throw UsageError("convert needs an INPUT and an OUTPUT file");
    options.input = positional[0];
    options.output = positional[1];

    // Unlike capture, convert has no fallback format: standard output without --format is an
    // error, with a message of its own.
    const auto kind = outputFormat(options.output, formatGiven);
    if (!kind && options.output == kStandardStream)
        throw UsageError("OUTPUT \"-\" (standard output) needs --format " + formatNameList(false));
    if (!kind)
        throw UsageError("OUTPUT must end in " + extensionList() + ", or --format must name the format");
    options.kind = *kind;

    // Must precede the next step, which stores the palette's reduction in the same field
    // --reduction fills and would silently replace it.
    if (palette && options.colorReduction)
        throw UsageError("--palette and --reduction cannot be used together");
    if (palette)
        options.colorReduction = GifReductionForPaletteIndex(*palette);
    // Comes after the palette has become a reduction, so testing colorReduction covers both
    // --palette and --reduction.
    if (options.kind != OutputFormat::Gif && (options.colorReduction || options.reductionBits))
        throw UsageError("--palette, --reduction and --reduction-bits apply to GIF output only");
    if (options.kind != OutputFormat::Jpg && qualityGiven)
        throw UsageError("--quality applies to JPEG output only");
    return options;
}

} // namespace lv::cli
