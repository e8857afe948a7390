#include "gif/ColorLookup.h"

#include "platform/CpuFeatures.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LV_COLOR_LOOKUP_SSSE3 1
#else
#define LV_COLOR_LOOKUP_SSSE3 0
#endif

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

void TFastColorLookup::IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out)
{
#if LV_COLOR_LOOKUP_SSSE3
    if (lv::HasSsse3()) {
        IndexRowSsse3(row, width, leftward, out);
        return;
    }
#endif
    IndexRowPlain(row, width, leftward, out);
}

void TFastColorLookup::IndexRowPlain(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out)
{
    if (!leftward) {
        for (int x = 0; x < width; ++x, row += 3)
            out[x] = Index(row[2], row[1], row[0]);
        return;
    }
    row += 3 * static_cast<std::ptrdiff_t>(width - 1);
    for (int x = width - 1; x >= 0; --x, row -= 3)
        out[x] = Index(row[2], row[1], row[0]);
}

#if LV_COLOR_LOOKUP_SSSE3
namespace {

// The cache keys of the four pixels x..x+3, computed side by side. The 16
// bytes are loaded so that they end where the fourth pixel ends, which needs
// x >= 2 (4 bytes before the first pixel belong to the row).
__attribute__((target("ssse3"), always_inline)) inline void KeysOfFour(const std::uint8_t* row, int x, std::uint32_t* keys)
{
    const __m128i order = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * static_cast<std::ptrdiff_t>(x) - 4));
    const __m128i pixels = _mm_shuffle_epi8(raw, order); // blue | green << 8 | red << 16
    // Key(): blue's top five bits at 10, green's at 5, red's at 0.
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(pixels, _mm_set1_epi32(0xF8)), 7);
    const __m128i green = _mm_srli_epi32(_mm_and_si128(pixels, _mm_set1_epi32(0xF800)), 6);
    const __m128i red = _mm_srli_epi32(_mm_and_si128(pixels, _mm_set1_epi32(0xF80000)), 19);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(keys), _mm_or_si128(_mm_or_si128(blue, green), red));
}

} // namespace

// The keys are worked out four at a time; the lookups stay one by one, in the
// walk's order, since a miss fills the cache for the pixels after it.
__attribute__((target("ssse3"))) void TFastColorLookup::IndexRowSsse3(
    const std::uint8_t* row, int width, bool leftward, std::uint8_t* out)
{
    std::uint32_t keys[4];
    auto take = [&](int x, std::uint32_t key) {
        const std::int16_t cached = IndexCache[key];
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        out[x] = cached >= 0 ? static_cast<std::uint8_t>(cached) : Search(p[2], p[1], p[0]);
    };
    auto single = [&](int x) {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        take(x, Key(p[2], p[1], p[0]));
    };
    if (!leftward) {
        int x = 0;
        for (; x < width && x < 2; ++x)
            single(x);
        for (; x + 4 <= width; x += 4) {
            KeysOfFour(row, x, keys);
            for (int lane = 0; lane < 4; ++lane)
                take(x + lane, keys[lane]);
        }
        for (; x < width; ++x)
            single(x);
        return;
    }
    int x = width; // pixels [0, x) are left
    for (; x - 4 >= 2; x -= 4) {
        KeysOfFour(row, x - 4, keys);
        for (int lane = 3; lane >= 0; --lane)
            take(x - 4 + lane, keys[lane]);
    }
    while (x > 0)
        single(--x);
}
#endif

std::uint8_t TFastColorLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const std::uint8_t index = Index(red, green, blue);
    color = Entries[index];
    return index;
}

namespace {

// The row walk of a kind whose answer is its Index() of the colour alone: the
// order of the walk changes nothing, so every row is taken from the left.
template <class Lookup>
void IndexRowByArithmetic(const std::uint8_t* row, int width, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x, row += 3)
        out[x] = Lookup::Index(row[2], row[1], row[0]);
}

} // namespace

void TNetscapeColorLookup::IndexRow(const std::uint8_t* row, int width, bool, std::uint8_t* out)
{
    IndexRowByArithmetic<TNetscapeColorLookup>(row, width, out);
}

void TGrayScaleLookup::IndexRow(const std::uint8_t* row, int width, bool, std::uint8_t* out)
{
    IndexRowByArithmetic<TGrayScaleLookup>(row, width, out);
}

void TMonochromeLookup::IndexRow(const std::uint8_t* row, int width, bool, std::uint8_t* out)
{
    IndexRowByArithmetic<TMonochromeLookup>(row, width, out);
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
