#pragma once
// The command line of lentevisor-cli:
//   lentevisor-cli convert INPUT OUTPUT [--palette 0|1|2|3] [--reduction NAME]
//                  [--reduction-bits N] [--depth 32|24|16] [--quality Q] [--format jpg|gif|bmp]
//   lentevisor-cli capture [--mode full|window|rect] [--rect X,Y,W,H] [--format jpg|gif|bmp|clipboard]
//                  [--palette 0..3] [--quality 1..100] [--pattern TEXT] [--folder DIR]
//                  [-o|--output FILE] [--delay SECONDS]
//   lentevisor-cli record (--rect X,Y,W,H | --mode window|full) --duration SECONDS [--fps N]
//                  [--no-pointer] [--quality exact|compact] -o FILE
//   lentevisor-cli --help | --version
// "-" as convert's INPUT is standard input; as convert's OUTPUT or capture's
// FILE it is standard output.
#include "gif/GIFTypes.h"
#include "kinds/CaptureKinds.h"
#include "platform/Errors.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lv::cli {

// Bad arguments: the program prints the text and kTryHelp and exits with 2.
class UsageError : public Error {
public:
    using Error::Error;
};

enum class CliCommand { Convert, Capture, Record };

// The file name that stands for standard input or output.
inline constexpr std::string_view kStandardStream = "-";

// The names the command line knows, each list in one place: the parser takes
// them from here and so does the bash completion file made at build time.
// Both take --format; convert's values are the file formats only.
inline constexpr std::array<std::string_view, 6> kConvertOptionNames{
    "--palette", "--reduction", "--reduction-bits", "--depth", "--quality", "--format"};
inline constexpr std::array<std::string_view, 9> kCaptureOptionNames{
    "--mode", "--rect", "--format", "--palette", "--quality", "--pattern", "--folder", "--output", "--delay"};
// record's options that take a value (--no-pointer takes none).
inline constexpr std::array<std::string_view, 6> kRecordOptionNames{
    "--rect", "--mode", "--duration", "--fps", "--quality", "--output"};
// capture's short name of --output, as scrot and maim users type it.
inline constexpr std::string_view kShortOutputOptionName = "-o";

inline constexpr std::array<std::pair<std::string_view, CaptureMode>, 3> kModeNames{{
    {"full", CaptureMode::FullScreen},
    {"window", CaptureMode::ActiveWindow},
    {"rect", CaptureMode::Frame},
}};

// record --quality: every pixel as grabbed, or within a small tolerance for a smaller file.
inline constexpr std::array<std::pair<std::string_view, gif::TGIFQuality>, 2> kRecordQualityNames{{
    {"exact", gif::TGIFQuality::Exact},
    {"compact", gif::TGIFQuality::Compact},
}};

inline constexpr std::array<std::pair<std::string_view, gif::TColorReduction>, 9> kReductionNames{{
    {"NoReduction", gif::TColorReduction::NoReduction},
    {"System20", gif::TColorReduction::System20},
    {"Halftone256", gif::TColorReduction::Halftone256},
    {"SystemGray4", gif::TColorReduction::SystemGray4},
    {"BlackWhite", gif::TColorReduction::BlackWhite},
    {"GrayScale256", gif::TColorReduction::GrayScale256},
    {"Netscape216", gif::TColorReduction::Netscape216},
    {"Optimized", gif::TColorReduction::Optimized},
    {"OptimizedWithSystemColors", gif::TColorReduction::OptimizedWithSystemColors},
}};

// Longest --delay taken, in seconds: far more than anyone waits for a
// capture, and far from overflowing the clock's arithmetic.
inline constexpr int kMaxDelaySeconds = 86400;

// What `capture` takes and where it goes; the defaults are the window's start values.
// --mode rect stands for the window's hole (CaptureMode::Frame).
struct CaptureOptions {
    CaptureMode mode = CaptureMode::FullScreen;
    int x = 0, y = 0, width = 0, height = 0; // --mode rect only; width and height at least 1
    OutputFormat format = OutputFormat::Jpg;
    int palette = kDefaultGifPaletteIndex; // GIF only, the options dialog's list: 0 Optimizada .. 3 Monocromo
    int quality = kDefaultJpegQuality;     // JPG only, 1..100
    std::string pattern{kDefaultNamePattern};
    std::optional<std::string> folder; // unset: the settings file's folder, else the default one
    // -o FILE: exactly this file (replaced when it exists) or kStandardStream;
    // unset: a new name in the captures folder. Never with folder or a pattern of the user's.
    std::optional<std::string> output;
    std::chrono::microseconds delay{0}; // waited before the screen is read
};

// What `record` takes: the area (the mode's, or the rectangle when the mode
// is CaptureMode::Frame), how long and how often, and the file.
struct RecordOptions {
    CaptureMode mode = CaptureMode::Frame;
    int x = 0, y = 0, width = 0, height = 0; // --rect only; width and height at least 1
    std::int64_t durationUs = 0;             // above 0
    int fps = lv::kDefaultRecordFps;
    bool pointer = true;
    gif::TGIFQuality quality = gif::TGIFQuality::Exact;
    std::string output;

    static constexpr int kMaxRecordFps = 50; // a GIF delay is whole centiseconds; players slow anything below 2
    static constexpr int kMaxRecordSeconds = 3600;
};

struct CliOptions {
    bool help = false;
    std::optional<CliCommand> helpFor; // with help: the command asked about; unset for the whole help
    bool version = false;
    CliCommand command = CliCommand::Convert;
    CaptureOptions capture; // CliCommand::Capture only
    RecordOptions record;   // CliCommand::Record only
    std::string input;
    std::string output; // kStandardStream: standard output
    OutputFormat kind = OutputFormat::Bmp; // never the clipboard
    int depth = 32;                        // bits per pixel of the capture bitmap: 32, 24 or 16 (5-6-5)
    int quality = kDefaultJpegQuality;     // JPEG only, 1..100
    std::optional<gif::TColorReduction> colorReduction; // GIF only; unset keeps the document default
    std::optional<int> reductionBits;                   // GIF only, 1..8
};

// What --help prints: one command's usage, or, for no command, every command's.
std::string HelpText(std::optional<CliCommand> command);
// The line after a usage error's one-line reason.
extern const char* const kTryHelp;

// Parses the arguments after the program name. Raises UsageError.
CliOptions ParseCliArguments(std::span<const std::string_view> args);

} // namespace lv::cli
