#pragma once
// Colour matchers: each maps a (red, green, blue) colour to the index of a
// palette entry and reports that entry's colour.
//
// Each kind also maps whole rows (IndexRow): one virtual call per row, whose
// loop calls the kind's own non-virtual Index() so that the per-pixel call is
// inlined. The reduction's plain walk goes through it.
#include "gif/GIFTypes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace lv::gif {

class TColorLookup {
public:
    explicit TColorLookup(int colorCount) : ColorCount_(colorCount) {}
    virtual ~TColorLookup() = default;
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;

    // How many palette entries the matcher can return.
    int ColorCount() const { return ColorCount_; }

    // The index of the entry chosen for the colour; `color` receives that
    // entry's colour. Needs ColorCount() >= 1.
    virtual std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) = 0;

    // The index of every pixel of a row of 24-bit pixels (blue, green, red),
    // matched in the order of the walk: from the left, or from the right when
    // `leftward`. `out` receives pixel x's index at out[x]. The order counts
    // for a matcher whose answers depend on the colours it met before.
    virtual void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) = 0;

protected:
    int ColorCount_;
};

// Nearest entry of any palette by the sum of absolute channel differences,
// lowest index on ties, remembered per 15-bit colour key (the top five bits of
// each channel). The cache is seeded with the palette's own colours, so the
// answer for a colour depends on which colour of its key was matched first.
class TFastColorLookup final : public TColorLookup {
public:
    explicit TFastColorLookup(const TPalette& palette); // copies at most 256 entries

    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) override;

    static constexpr unsigned Key(unsigned red, unsigned green, unsigned blue)
    {
        return ((blue >> 3) << 10) | ((green >> 3) << 5) | (red >> 3);
    }

    std::uint8_t Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        const std::int16_t cached = IndexCache[Key(red, green, blue)];
        if (cached >= 0)
            return static_cast<std::uint8_t>(cached);
        return Search(red, green, blue);
    }

    // Index() of each pixel, in the walk's order: a miss fills the cache for
    // the pixels after it.
    void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) override;

private:
    std::uint8_t Search(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void IndexRowPlain(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out);
    void IndexRowSsse3(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out);

    std::array<TPaletteEntry, 256> Entries{};
    // The entries again, one array per channel, for the search loop.
    std::array<std::int16_t, 256> ChannelRed{}, ChannelGreen{}, ChannelBlue{};
    std::array<std::int16_t, 32768> IndexCache{};
};

// The 216-entry colour cube of six levels per channel, red slowest.
class TNetscapeColorLookup final : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) override;
    void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) override;

    static constexpr unsigned Level(unsigned c) { return (c + 3) / 51; }
    static std::uint8_t Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return static_cast<std::uint8_t>(36 * Level(red) + 6 * Level(green) + Level(blue));
    }
};

// The 256-entry grey ramp: the weighted brightness is the index.
class TGrayScaleLookup final : public TColorLookup {
public:
    TGrayScaleLookup() : TColorLookup(256) {}
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) override;
    void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) override;

    static std::uint8_t Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return static_cast<std::uint8_t>((77u * red + 150u * green + 29u * blue) >> 8);
    }
};

// Black (0) and white (1), split at half the weighted brightness.
class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup() : TColorLookup(2) {}
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) override;
    void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) override;

    static std::uint8_t Index(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return (77u * red + 150u * green + 29u * blue) > 127u * 256u ? 1 : 0;
    }
};

// The matcher a reduction uses for its palette: the arithmetic kinds for black
// and white, the grey ramp and the colour cube, the cached search otherwise.
std::unique_ptr<TColorLookup> CreateColorLookup(TColorReduction reduction, const TPalette& palette);

} // namespace lv::gif
