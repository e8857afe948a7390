#pragma once
// What a capture takes, where it goes and the options' start values: the one
// place the window, its settings file and the command line read them from.
// No Qt, so that lentevisor-cli's converter can use it too.
#include "gif/GIFTypes.h"

#include <array>
#include <optional>
#include <string_view>

namespace lv {

// Which of the three mode buttons is down.
enum class CaptureMode { Frame, FullScreen, ActiveWindow };

// Which radio item of the format group is checked.
enum class OutputFormat { Jpg, Gif, Bmp, Png, Clipboard };

struct OutputFormatNames {
    OutputFormat format;
    std::string_view extension;    // of the saved file, with the dot; empty for the clipboard
    std::string_view settingsName; // "UltimoFormato" in the settings file
    std::string_view cliName;      // lentevisor-cli capture --format
};

inline constexpr std::array<OutputFormatNames, 5> kOutputFormats{{
    {OutputFormat::Jpg, ".jpg", "JPG", "jpg"},
    {OutputFormat::Gif, ".gif", "GIF", "gif"},
    {OutputFormat::Bmp, ".bmp", "BMP", "bmp"},
    {OutputFormat::Png, ".png", "PNG", "png"},
    {OutputFormat::Clipboard, "", "CLI", "clipboard"},
}};

constexpr const OutputFormatNames& NamesOf(OutputFormat format)
{
    for (const auto& names : kOutputFormats)
        if (names.format == format)
            return names;
    return kOutputFormats.back();
}

// What a recording is written as: the file's extension (the command line picks
// the format by it), its name in the settings file ("FormatoGrabacion") and
// in the options dialog's list, which lists them in this order.
enum class RecordingFormat { Gif, WebP };

struct RecordingFormatNames {
    RecordingFormat format;
    std::string_view extension;
    std::string_view settingsName;
    std::string_view label;
};

inline constexpr std::array<RecordingFormatNames, 2> kRecordingFormats{{
    {RecordingFormat::Gif, ".gif", "GIF", "GIF"},
    {RecordingFormat::WebP, ".webp", "WEBP", "WebP"},
}};

constexpr const RecordingFormatNames& NamesOf(RecordingFormat format)
{
    for (const auto& names : kRecordingFormats)
        if (names.format == format)
            return names;
    return kRecordingFormats.front();
}

// The format of a recording into `path`: WebP for a name ending in ".webp"
// in any case, else GIF (standard output, "-", too).
constexpr RecordingFormat RecordingFormatOfPath(std::string_view path)
{
    const std::string_view webp = NamesOf(RecordingFormat::WebP).extension;
    if (path.size() <= webp.size())
        return RecordingFormat::Gif;
    const std::string_view tail = path.substr(path.size() - webp.size());
    for (std::size_t i = 0; i < webp.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != webp[i])
            return RecordingFormat::Gif;
    }
    return RecordingFormat::WebP;
}

// Start values of the options, in the window and on the command line alike.
inline constexpr std::string_view kDefaultNamePattern = "%d-%m-%a %h.%m.%s %n";
inline constexpr int kDefaultJpegQuality = 80;
inline constexpr int kDefaultGifPaletteIndex = 0;
// Recording: frames a second (the window offers kMinRecordFps..kMaxRecordFps)
// and whether the pointer is drawn into the frames.
inline constexpr int kDefaultRecordFps = 15;
inline constexpr int kMinRecordFps = 5;
inline constexpr int kMaxRecordFps = 30;
inline constexpr bool kDefaultRecordPointer = true;
// Recording: the compact mode (a GIF of near colours, a lossy WebP: smaller
// files) rather than the exact one, and the format.
inline constexpr bool kDefaultRecordCompact = false;
inline constexpr RecordingFormat kDefaultRecordingFormat = RecordingFormat::Gif;

// The entries of the options dialog's palette list, in list order:
// "Optimizada", "256 colores", "4 grises", "Monocromo".
inline constexpr std::array<gif::TColorReduction, 4> kGifPaletteReductions{
    gif::TColorReduction::OptimizedWithSystemColors,
    gif::TColorReduction::Halftone256,
    gif::TColorReduction::SystemGray4,
    gif::TColorReduction::BlackWhite,
};

// The reduction of a palette list entry; nothing for an index outside the
// list, so that the GIF document keeps its own default.
constexpr std::optional<gif::TColorReduction> GifReductionForPaletteIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kGifPaletteReductions.size()))
        return std::nullopt;
    return kGifPaletteReductions[static_cast<std::size_t>(index)];
}

} // namespace lv
