// lv_make_bash_completion TEMPLATE OUTPUT: writes lentevisor-cli's bash
// completion file, the template with the command line's own names filled in
// (options, formats, modes, reductions), so that what the completion offers
// is what the program takes, a format added to the table included.
#include "cli/CliOptions.h"
#include "kinds/CaptureKinds.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using lv::cli::kCaptureOptionNames;
using lv::cli::kConvertOptionNames;

// The space goes in front of a name once there is text before it: "a" and "b" give "a b", and an
// empty list gives an empty string.
template <class Names>
std::string joined(const Names& names)
{
    std::string text;
    for (const auto& name : names) {
        if (!text.empty())
            text += ' ';
        text += name;
    }
    return text;
}

// The views point into `pairs`, which outlives the call, and joined() copies their characters.
template <class Pairs>
std::string firsts(const Pairs& pairs)
{
    std::vector<std::string_view> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return joined(names);
}

// A format with an empty extension is listed only when `withClipboard` is true, so
// @CAPTURE_FORMATS@ can hold a name that @CONVERT_FORMATS@ lacks.
std::string formatNames(bool withClipboard)
{
    std::vector<std::string_view> names;
    for (const auto& format : lv::kOutputFormats)
        if (withClipboard || !format.extension.empty())
            names.push_back(format.cliName);
    return joined(names);
}

// Counts from 0 to one below the table's size: three reductions would give "0 1 2".
std::string paletteIndices()
{
    std::vector<std::string> indices;
    for (std::size_t i = 0; i < lv::kGifPaletteReductions.size(); ++i)
        indices.push_back(std::to_string(i));
    return joined(indices);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: lv_make_bash_completion TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "lv_make_bash_completion: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<std::string_view> captureOptions(kCaptureOptionNames.begin(), kCaptureOptionNames.end());
    // The short output option is not taken from kCaptureOptionNames but added to this copy of it.
    captureOptions.push_back(lv::cli::kShortOutputOptionName);
    const std::pair<std::string, std::string> fills[] = {
        {"@CONVERT_OPTIONS@", joined(kConvertOptionNames)},
        {"@CAPTURE_OPTIONS@", joined(captureOptions)},
        {"@RECORD_OPTIONS@", joined(lv::cli::kRecordOptionNames)},
        {"@CONVERT_FORMATS@", formatNames(false)},
        {"@CAPTURE_FORMATS@", formatNames(true)},
        {"@MODES@", firsts(lv::cli::kModeNames)},
        {"@RECORD_QUALITIES@", firsts(lv::cli::kRecordQualityNames)},
        {"@REDUCTIONS@", firsts(lv::cli::kReductionNames)},
        {"@PALETTES@", paletteIndices()},
    };
    // Every placeholder must occur at least once. A missing one ends the run before OUTPUT is
    // opened, so a file already there stays as it was.
    for (const auto& [placeholder, value] : fills) {
        std::size_t at = text.find(placeholder);
        if (at == std::string::npos) {
            std::fprintf(stderr, "lv_make_bash_completion: %s is not in the template\n", placeholder.c_str());
            return 1;
        }
        // The search goes on behind the inserted value, so the loop ends even if a value held its
        // own placeholder.
        for (; at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    // A placeholder the template has and this program does not know.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        // Only "@" with a capital letter after it counts as a placeholder left over; the "@" of
        // bash's own "$@" or "${words[@]}" passes. The filled-in values are searched too.
        if (at + 1 < text.size() && text[at + 1] >= 'A' && text[at + 1] <= 'Z') {
            std::fprintf(stderr, "lv_make_bash_completion: unknown placeholder at \"%.20s\"\n", text.c_str() + at);
            return 1;
        }
    }
    std::ofstream out(argv[2]);
    out << text;
    // Closing writes out what is still buffered, so a failure at that point also shows in the
    // check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "lv_make_bash_completion: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
