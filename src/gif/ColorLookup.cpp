#include "gif/ColorLookup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lv::gif {

TFastColorLookup::TFastColorLookup(const TPalette& palette)
    : TColorLookup(static_cast<int>(std::min<std::size_t>(palette.size(), 256)))
{
    std::copy_n(palette.begin(), ColorCount_, Entries.begin());
    for (int i = 0; i < ColorCount_; ++i) {
        ChannelRed[i] = Entries[i].red;
        ChannelGreen[i] = Entries[i].green;
        ChannelBlue[i] = Entries[i].blue;
    }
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
    // Two simple passes the compiler can vectorise: every distance, then the
    // first entry at the smallest one (the lowest index wins a tie).
    std::array<std::int16_t, 256> distance;
    std::int16_t smallest = INT16_MAX; // above any distance (at most 765)
    for (int i = 0; i < ColorCount_; ++i) {
        const int d = std::abs(red - ChannelRed[i]) + std::abs(green - ChannelGreen[i]) + std::abs(blue - ChannelBlue[i]);
        distance[i] = static_cast<std::int16_t>(d);
        smallest = std::min(smallest, static_cast<std::int16_t>(d));
    }
    int best = 0;
    while (distance[best] != smallest)
        ++best;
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
