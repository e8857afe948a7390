#include "platform/PixelRows.h"

#include "platform/CpuFeatures.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LV_PIXEL_ROWS_SSSE3 1
#else
#define LV_PIXEL_ROWS_SSSE3 0
#endif

namespace lv {

namespace {

void expandPlain(const std::uint8_t* src, bool swapRedBlue, int from, int width, std::uint8_t* dst)
{
    const int r = swapRedBlue ? 0 : 2;
    const int b = 2 - r;
    src += 3 * static_cast<std::ptrdiff_t>(from);
    dst += 4 * static_cast<std::ptrdiff_t>(from);
    for (int x = from; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[b];
        dst[1] = src[1];
        dst[2] = src[r];
        dst[3] = 0;
    }
}

void packPlain(const std::uint8_t* src, int from, int width, std::uint8_t* dst)
{
    src += 4 * static_cast<std::ptrdiff_t>(from);
    dst += 3 * static_cast<std::ptrdiff_t>(from);
    for (int x = from; x < width; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

#if LV_PIXEL_ROWS_SSSE3
// Four pixels per step: 16 bytes are loaded from 12 bytes of pixels, so a
// step is taken only while 16 bytes of the row remain (x + 6 <= width).
__attribute__((target("ssse3"))) int expandSsse3(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst)
{
    const __m128i order = swapRedBlue
        ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
        : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * static_cast<std::ptrdiff_t>(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * static_cast<std::ptrdiff_t>(x)), _mm_shuffle_epi8(in, order));
    }
    return x;
}

// Four pixels per step; the 16-byte store writes 4 bytes past the 12 it
// fills, so a step is taken only while 16 bytes of the packed row remain.
// Those bytes lie before the next 16 to be loaded, so in place is safe.
__attribute__((target("ssse3"))) int packSsse3(const std::uint8_t* src, int width, std::uint8_t* dst)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * static_cast<std::ptrdiff_t>(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * static_cast<std::ptrdiff_t>(x)), _mm_shuffle_epi8(in, order));
    }
    return x;
}
#endif

} // namespace

void ExpandRowTo32(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst)
{
    int done = 0;
#if LV_PIXEL_ROWS_SSSE3
    if (HasSsse3())
        done = expandSsse3(src, swapRedBlue, width, dst);
#endif
    expandPlain(src, swapRedBlue, done, width, dst);
}

void PackRowTo24(const std::uint8_t* src, int width, std::uint8_t* dst)
{
    int done = 0;
#if LV_PIXEL_ROWS_SSSE3
    if (HasSsse3())
        done = packSsse3(src, width, dst);
#endif
    packPlain(src, done, width, dst);
}

} // namespace lv
