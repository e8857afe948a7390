// The small mappings the capture and the settings file rely on.
#include "capture/CaptureTypes.h"
#include "kinds/CaptureKinds.h"

#include <gtest/gtest.h>

#include <tuple>

namespace lv {
namespace {

TEST(CaptureTypes, SettingsNamesReadBackExactly)
{
    // The extension is its own column because it can't be derived from the name: Clipboard is
    // stored as CLI but has an empty extension.
    const std::tuple<OutputFormat, const char*, const char*> formats[] = {
        {OutputFormat::Jpg, "JPG", ".jpg"},
        {OutputFormat::Gif, "GIF", ".gif"},
        {OutputFormat::Bmp, "BMP", ".bmp"},
        {OutputFormat::Png, "PNG", ".png"},
        {OutputFormat::Clipboard, "CLI", ""},
    };
    for (const auto& [format, settingsName, extension] : formats) {
        EXPECT_EQ(SettingsNameFor(format), QLatin1String(settingsName));
        EXPECT_EQ(ExtensionFor(format), QLatin1String(extension));
        // Reading back needs distinct names: if two formats shared one, at least one of them would
        // fail here.
        EXPECT_EQ(FormatFromSettingsName(QLatin1String(settingsName)), format) << settingsName;
    }
    // Near misses give nullopt, without case folding or trimming: gif and Jpg differ from valid
    // names only in case, and the last entry only by its leading space.
    for (const char* bad : {"gif", "Jpg", "", "png", "TIF", " BMP"})
        EXPECT_EQ(FormatFromSettingsName(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(CaptureTypes, PaletteIndexChoosesTheReduction)
{
    using gif::TColorReduction;
    // The stored number is a position in a fixed order. Values just outside 0 to 3 give nullopt
    // and aren't clamped to the nearest entry.
    const std::pair<int, std::optional<TColorReduction>> cases[] = {
        {0, TColorReduction::OptimizedWithSystemColors},
        {1, TColorReduction::Halftone256},
        {2, TColorReduction::SystemGray4},
        {3, TColorReduction::BlackWhite},
        {4, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(GifReductionForPaletteIndex(index), expected) << index;
}

} // namespace
} // namespace lv
