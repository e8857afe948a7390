#include "gif/ColorLookup.h"

#include <algorithm>
#include <cstdlib>

namespace lv::gif {

TFastColorLookup::TFastColorLookup(const TPalette& palette)
    : TColorLookup(static_cast<int>(std::min<std::size_t>(palette.size(), 256)))
{
    std::copy_n(palette.begin(), ColorCount_, Entries.begin());
    IndexCache.fill(-1);
    // Each key that holds palette colours starts out answered by the lowest of them.
    for (int i = 0; i < ColorCount_; ++i) {
        std::int16_t& slot = IndexCache[Key(Entries[i].red, Entries[i].green, Entries[i].blue)];
        if (slot < 0)
            slot = static_cast<std::int16_t>(i);
    }
}

std::uint8_t TFastColorLookup::Search(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    int best = 0;
    int bestDistance = 196608; // above any distance
    for (int i = 0; i < ColorCount_; ++i) {
        const int distance = std::abs(red - Entries[i].red) + std::abs(green - Entries[i].green)
            + std::abs(blue - Entries[i].blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    IndexCache[Key(red, green, blue)] = static_cast<std::int16_t>(best);
    return static_cast<std::uint8_t>(best);
}

std::uint8_t TFastColorLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const std::uint8_t index = Index(red, green, blue);
    color = Entries[index];
    return index;
}

std::uint8_t TNetscapeColorLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    color = {static_cast<std::uint8_t>(51 * Level(red)), static_cast<std::uint8_t>(51 * Level(green)),
        static_cast<std::uint8_t>(51 * Level(blue))};
    return Index(red, green, blue);
}

std::uint8_t TGrayScaleLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const std::uint8_t v = Index(red, green, blue);
    color = {v, v, v};
    return v;
}

std::uint8_t TMonochromeLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const std::uint8_t index = Index(red, green, blue);
    const std::uint8_t v = index ? 255 : 0;
    color = {v, v, v};
    return index;
}

std::unique_ptr<TColorLookup> CreateColorLookup(TColorReduction reduction, const TPalette& palette)
{
    switch (reduction) {
    case TColorReduction::BlackWhite: return std::make_unique<TMonochromeLookup>();
    case TColorReduction::GrayScale256: return std::make_unique<TGrayScaleLookup>();
    case TColorReduction::Netscape216: return std::make_unique<TNetscapeColorLookup>();
    default: return std::make_unique<TFastColorLookup>(palette);
    }
}

} // namespace lv::gif
