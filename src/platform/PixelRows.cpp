/*
 * Converts single rows between pixel layouts; strides and row padding are the caller's business,
 * who supplies room for `width` pixels. Between 24 and 32 bits an SSSE3 loop goes first where
 * HasSsse3 allows it and returns the number of pixels done, and a plain loop finishes the row or
 * does all of it. The other conversions are plain loops, some of them templates so that channel
 * order and word layout are settled once per row. A width of zero or less writes nothing.
 */
#include "platform/PixelRows.h"

#include "platform/CpuFeatures.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LV_PIXEL_ROWS_SSSE3 1
#else
#define LV_PIXEL_ROWS_SSSE3 0
#endif

namespace lv {

namespace {

// Starts at pixel `from`, where the wide loop stopped. Green stays in the middle; `r` and `b` are
// the source offsets 0 and 2, exchanged by the swap.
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

// Works in place when run forwards: pixel x is written at 3x to 3x + 2, before the next one to be
// read at 4x + 4.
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
    // Entry i names the source byte for output byte i; -1 has its high bit set, which makes the
    // shuffle write the zero fourth byte.
    const __m128i order = swapRedBlue
        ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
        : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    // At width 10 the steps start at x = 0 and 4, the second loading bytes 12 to 27 of 30. The
    // loop returns 8, leaving two pixels to the plain loop.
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
    // Skips every fourth byte and gathers the twelve kept ones at the front; the four zeros behind
    // them are overwritten by the next step or by packPlain.
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * static_cast<std::ptrdiff_t>(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * static_cast<std::ptrdiff_t>(x)), _mm_shuffle_epi8(in, order));
    }
    return x;
}
#endif

// The plain loops below see their channel positions and layout as constants,
// so that the compiler can turn each into wide moves; the rows must not
// overlap, which __restrict tells it.
template <bool SwapRedBlue>
void copy24(const std::uint8_t* __restrict src, int width, std::uint8_t* __restrict dst)
{
    constexpr int r = SwapRedBlue ? 0 : 2;
    constexpr int b = 2 - r;
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[b];
        dst[1] = src[1];
        dst[2] = src[r];
    }
}

// The top bits are repeated below, so that the full range is reached: 31 becomes 248 | 7 = 255, 16
// becomes 128 | 4 = 132, and 0 stays 0.
std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
std::uint8_t widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Blue sits in the low five bits of both layouts; a sixth green bit moves red from bit 10 up to
// bit 11.
template <bool SixBitGreen>
void expandWords(const std::uint8_t* __restrict src, int width, std::uint8_t* __restrict dst)
{
    for (int x = 0; x < width; ++x, src += 2, dst += 3) {
        const unsigned v = static_cast<unsigned>(src[0] | (src[1] << 8));
        dst[0] = widen5(v & 31u);
        if constexpr (SixBitGreen) {
            dst[1] = widen6((v >> 5) & 63u);
            dst[2] = widen5((v >> 11) & 31u);
        } else {
            dst[1] = widen5((v >> 5) & 31u);
            dst[2] = widen5((v >> 10) & 31u);
        }
    }
}

template <bool SwapRedBlue, bool SixBitGreen>
void packWords(const std::uint8_t* __restrict src, int width, std::uint8_t* __restrict dst)
{
    constexpr int r = SwapRedBlue ? 0 : 2;
    constexpr int b = 2 - r;
    for (int x = 0; x < width; ++x, src += 3, dst += 2) {
        // Low bits are dropped, not rounded. Red 200, green 100, blue 50 become 25, 25, 6 and the
        // word 0xCB26 with six green bits, or 25, 12, 6 and 0x6586 with five.
        const auto v = static_cast<std::uint16_t>(SixBitGreen
                ? ((src[r] >> 3u) << 11) | ((src[1] >> 2u) << 5) | (src[b] >> 3u)
                : ((src[r] >> 3u) << 10) | ((src[1] >> 3u) << 5) | (src[b] >> 3u));
        // The word is little-endian: on such a machine one store writes it.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, &v, 2);
        } else {
            dst[0] = static_cast<std::uint8_t>(v);
            dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
}

} // namespace

void ExpandRowTo32(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst)
{
    int done = 0;
#if LV_PIXEL_ROWS_SSSE3
    if (HasSsse3())
        done = expandSsse3(src, swapRedBlue, width, dst);
#endif
    // `done` is 0 without SSSE3 and for rows under 6 pixels, so this loop then does the whole row.
    expandPlain(src, swapRedBlue, done, width, dst);
}

// `dst` may equal `src` or lie before it, which Bitmap::setPixelFormat relies on; both loops run
// forwards for that reason.
void PackRowTo24(const std::uint8_t* src, int width, std::uint8_t* dst)
{
    int done = 0;
#if LV_PIXEL_ROWS_SSSE3
    if (HasSsse3())
        done = packSsse3(src, width, dst);
#endif
    packPlain(src, done, width, dst);
}

void CopyRow32ZeroingFourth(const std::uint8_t* src, int width, std::uint8_t* dst)
{
    // Whole pixels as 32-bit words: the compiler turns this into vector
    // loads, a mask and stores, as fast as a copy.
    constexpr std::uint32_t keep = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
    // A negative width is turned into 0 first, as the cast to an unsigned type would make it
    // enormous.
    for (std::size_t x = 0; x < static_cast<std::size_t>(width > 0 ? width : 0); ++x) {
        std::uint32_t v;
        // Copied through memcpy because the row need not be aligned for 32-bit access.
        std::memcpy(&v, src + 4 * x, 4);
        v &= keep;
        std::memcpy(dst + 4 * x, &v, 4);
    }
}

void CopyRow24(const std::uint8_t* src, bool swapRedBlue, int width, std::uint8_t* dst)
{
    // Must come before the cast in the memcpy below, which would turn a negative width into a huge
    // length.
    if (width <= 0)
        return;
    if (swapRedBlue)
        copy24<true>(src, width, dst);
    else
        std::memcpy(dst, src, 3 * static_cast<std::size_t>(width));
}

void ExpandWordRowTo24(const std::uint8_t* src, PixelFormat format, int width, std::uint8_t* dst)
{
    // Any format but Bits16 is read as 5-5-5, so callers pass only the two word formats.
    if (format == PixelFormat::Bits16)
        expandWords<true>(src, width, dst);
    else
        expandWords<false>(src, width, dst);
}

void PackRowToWords(const std::uint8_t* src, bool swapRedBlue, PixelFormat format, int width, std::uint8_t* dst)
{
    if (format == PixelFormat::Bits16) {
        if (swapRedBlue)
            packWords<true, true>(src, width, dst);
        else
            packWords<false, true>(src, width, dst);
    } else {
        if (swapRedBlue)
            packWords<true, false>(src, width, dst);
        else
            packWords<false, false>(src, width, dst);
    }
}

void UnpackIndexRow(const std::uint8_t* src, PixelFormat format, int width, std::uint8_t* dst)
{
    if (width <= 0)
        return;
    switch (format) {
    case PixelFormat::Bits1:
        // Pixel 9 is in byte 1 (9 >> 3), shifted down by 7 - 1 = 6.
        for (int x = 0; x < width; ++x)
            dst[x] = static_cast<std::uint8_t>((src[x >> 3] >> (7 - (x & 7))) & 1u);
        break;
    case PixelFormat::Bits4:
        // Even pixels take the high nibble, odd ones the low: pixel 3 is the low half of byte 1.
        for (int x = 0; x < width; ++x)
            dst[x] = static_cast<std::uint8_t>((x & 1) ? (src[x >> 1] & 0x0Fu) : (src[x >> 1] >> 4));
        break;
    default:
        std::memcpy(dst, src, static_cast<std::size_t>(width));
        break;
    }
}

void PackIndexRow(const std::uint8_t* indices, PixelFormat format, int width, std::uint8_t* dst)
{
    if (width <= 0)
        return;
    const auto w = static_cast<std::size_t>(width);
    switch (format) {
    case PixelFormat::Bits1:
        // The loop only sets bits, so old content has to go first. Just the bytes in use are
        // cleared, 2 for 10 pixels; padding after them is untouched.
        std::memset(dst, 0, (w + 7) / 8);
        for (int x = 0; x < width; ++x)
            dst[x >> 3] |= static_cast<std::uint8_t>((indices[x] & 1u) << (7 - (x & 7)));
        break;
    case PixelFormat::Bits4:
        std::memset(dst, 0, (w + 1) / 2);
        // The mask keeps an index above 15 from spilling into the neighbouring pixel's nibble.
        for (int x = 0; x < width; ++x)
            dst[x >> 1] |= static_cast<std::uint8_t>((indices[x] & 15u) << ((x & 1) ? 0 : 4));
        break;
    default:
        std::memcpy(dst, indices, w);
        break;
    }
}

} // namespace lv
