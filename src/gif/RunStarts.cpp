/*
 * Finds where the colour changes along a row of three-byte pixels and writes each such position
 * with its new colour. On x86 processors with SSSE3 a wide loop takes four pixels at a time and
 * stops short of the row's end; the plain loop then finishes from there, or does the whole row
 * elsewhere. The two share the count of entries written and the colour of the last pixel seen, so
 * a run that crosses the handover is not reported twice.
 */
#include "gif/RunStarts.h"

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LV_RUN_STARTS_SSSE3 1
#else
#define LV_RUN_STARTS_SSSE3 0
#endif

namespace lv::gif {

namespace {

std::uint32_t colorAt(const std::uint8_t* p)
{
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

std::size_t findPlain(const std::uint8_t* row, int from, int width, std::uint32_t before, std::uint32_t* starts,
    std::uint32_t* colors, std::size_t n)
{
    const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(from);
    for (int x = from; x < width; ++x, p += 3) {
        const std::uint32_t color = colorAt(p);
        if (color != before) {
            starts[n] = static_cast<std::uint32_t>(x);
            colors[n] = color;
            ++n;
            before = color;
        }
    }
    return n;
}

#if LV_RUN_STARTS_SSSE3
// For each 4-bit mask of lanes, the byte shuffle that moves those 32-bit
// lanes, in order, to the front.
struct LeftPack {
    // Mask 0b1010 keeps lanes 1 and 3: its control is bytes 4 to 7, 12 to 15, then eight of 0x80.
    // The alignment is what the aligned load in findSsse3 requires.
    alignas(16) std::uint8_t control[16][16];
    constexpr LeftPack() : control{}
    {
        for (int mask = 0; mask < 16; ++mask) {
            int out = 0;
            for (int lane = 0; lane < 4; ++lane)
                if (mask & (1 << lane)) {
                    for (int b = 0; b < 4; ++b)
                        control[mask][4 * out + b] = static_cast<std::uint8_t>(4 * lane + b);
                    ++out;
                }
            for (int b = 4 * out; b < 16; ++b)
                control[mask][b] = 0x80; // zero
        }
    }
};
constexpr LeftPack kLeftPack;
constexpr std::uint8_t kLanesSet[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Four pixels per step: 16 bytes are loaded for 12 bytes of pixels, so a step
// is taken only while 16 bytes of the row remain (x + 6 <= width). Each step
// stores four entries, of which the first popcount(mask) count.
__attribute__((target("ssse3"))) int findSsse3(const std::uint8_t* row, int width, std::uint32_t& before,
    std::uint32_t* starts, std::uint32_t* colors, std::size_t& n)
{
    // Spreads four pixels over 32-bit lanes with a zero top byte, the same value colorAt gives, so
    // both loops can compare with the same `before`.
    const __m128i toLanes = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    __m128i last = _mm_set1_epi32(static_cast<int>(before));
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    int x = 0;
    // With width 10 the steps run at x = 0 and 4, and pixels 8 and 9 are left to findPlain.
    for (; x + 6 <= width; x += 4) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * static_cast<std::ptrdiff_t>(x)));
        const __m128i pixels = _mm_shuffle_epi8(raw, toLanes);
        const __m128i left = _mm_alignr_epi8(pixels, last, 12); // each pixel's left neighbour
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(pixels, left)));
        const int mask = ~same & 0xF;
        const __m128i pack = _mm_load_si128(reinterpret_cast<const __m128i*>(kLeftPack.control[mask]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + n), _mm_shuffle_epi8(pixels, pack));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(starts + n), _mm_shuffle_epi8(index, pack));
        // Advancing by the starts found alone lets the next store overwrite the unused lanes of
        // this one.
        n += kLanesSet[mask];
        last = pixels;
        index = _mm_add_epi32(index, four);
    }
    // The top lane is pixel x - 1, the left neighbour findPlain needs for its first pixel.
    if (x > 0)
        before = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(last, 0xFF)));
    return x;
}
#endif

} // namespace

std::size_t FindRunStartsPlain(
    const std::uint8_t* row, int width, std::uint32_t before, std::uint32_t* starts, std::uint32_t* colors)
{
    return findPlain(row, 0, width, before, starts, colors, 0);
}

std::size_t FindRunStarts(
    const std::uint8_t* row, int width, std::uint32_t before, std::uint32_t* starts, std::uint32_t* colors)
{
    std::size_t n = 0;
    int done = 0;
#if LV_RUN_STARTS_SSSE3
    // The check must come first: findSsse3 is built for SSSE3 whatever the rest of the program
    // targets, and would fault on a processor without it.
    if (lv::HasSsse3())
        done = findSsse3(row, width, before, starts, colors, n);
#endif
    return findPlain(row, done, width, before, starts, colors, n);
}

} // namespace lv::gif
