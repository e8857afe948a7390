// The small mappings the capture and the settings file rely on.
#include "capture/CaptureTypes.h"
#include "capture/CaptureKinds.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(CaptureTypes, SettingsNamesReadBackExactly)
{
    for (OutputFormat f : {OutputFormat::Jpg, OutputFormat::Gif, OutputFormat::Bmp, OutputFormat::Clipboard})
        EXPECT_EQ(FormatFromSettingsName(SettingsNameFor(f)), f);
    for (const char* bad : {"gif", "Jpg", "", "PNG", " BMP"})
        EXPECT_EQ(FormatFromSettingsName(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(CaptureTypes, PaletteIndexChoosesTheReduction)
{
    using gif::TColorReduction;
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
