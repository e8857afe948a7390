// The row conversions against a pixel-by-pixel reading of what they must do,
// for every width around the 4-pixel steps of the wide path and odd widths
// that leave part of a byte or word over, with guard bytes on both sides of
// each row.
#include "platform/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace lv {
namespace {

// Output buffers are filled with this value before a conversion, so a byte outside the row that no
// longer holds it was written by mistake.
constexpr std::uint8_t kGuard = 0xA5;
// Bytes kept free before and after each row. Every guarded buffer is the row plus two margins
// long, and the row starts at this offset.
constexpr std::size_t kMargin = 16;

// Gives 3, 10, 17, 24 and so on, wrapping at 256. Since 7 is odd, all 256 values appear before the
// first repeats. A count of 0 gives an empty vector, whose data() may be null, so the conversions
// must not touch the pointer when the width is 0.
std::vector<std::uint8_t> distinctBytes(std::size_t count)
{
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3); // no two neighbours alike, never the guard pattern in a row
    return v;
}

// The buffer must be at least used + 2 * kMargin bytes long, because the second test in the loop
// reads up to that end. What lies inside the row is left to the caller to check.
bool guardsIntact(const std::vector<std::uint8_t>& buffer, std::size_t used)
{
    for (std::size_t i = 0; i < kMargin; ++i)
        if (buffer[i] != kGuard || buffer[kMargin + used + i] != kGuard)
            return false;
    return true;
}

TEST(PixelRows, ExpandRowTo32WritesBlueGreenRedZero)
{
    // In every conversion that takes it, swap means that the source holds red first. The result is
    // blue first either way: source bytes 3, 10, 17 must give 17, 10, 3, 0 with swap and 3, 10,
    // 17, 0 without.
    for (const bool swap : {true, false})
        for (int width = 0; width <= 41; ++width) {
            SCOPED_TRACE(testing::Message() << "width " << width << (swap ? ", red first" : ", blue first"));
            const auto w = static_cast<std::size_t>(width);
            const std::vector<std::uint8_t> src = distinctBytes(3 * w);
            std::vector<std::uint8_t> out(4 * w + 2 * kMargin, kGuard);
            ExpandRowTo32(src.data(), swap, width, out.data() + kMargin);
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* p = &src[3 * x];
                const std::uint8_t* q = &out[kMargin + 4 * x];
                ASSERT_EQ(q[0], swap ? p[2] : p[0]) << "blue of pixel " << x;
                ASSERT_EQ(q[1], p[1]) << "green of pixel " << x;
                ASSERT_EQ(q[2], swap ? p[0] : p[2]) << "red of pixel " << x;
                // The output starts out full of guard bytes, so a zero here has to have been
                // written.
                ASSERT_EQ(q[3], 0) << "fourth byte of pixel " << x;
            }
            EXPECT_TRUE(guardsIntact(out, 4 * w));
        }
}

TEST(PixelRows, PackRowTo24DropsTheFourthByteApartOrInPlace)
{
    for (const bool inPlace : {false, true})
        for (int width = 0; width <= 41; ++width) {
            SCOPED_TRACE(testing::Message() << "width " << width << (inPlace ? ", in place" : ", apart"));
            const auto w = static_cast<std::size_t>(width);
            const std::vector<std::uint8_t> src = distinctBytes(4 * w);
            std::vector<std::uint8_t> buffer(4 * w + 2 * kMargin, kGuard);
            // src stays untouched as the reference. In place, the conversion overwrites the very
            // bytes it reads, so the buffer could not serve for the comparison afterwards.
            std::copy(src.begin(), src.end(), buffer.begin() + kMargin);
            std::vector<std::uint8_t> apart(3 * w + 2 * kMargin, kGuard);
            std::vector<std::uint8_t>& out = inPlace ? buffer : apart;
            // In place, pixel x moves from 4 * x down to 3 * x. A step that stores more than it
            // has already read would destroy pixels still to come, and the comparison below would
            // find them changed.
            PackRowTo24(buffer.data() + kMargin, width, out.data() + kMargin);
            for (std::size_t x = 0; x < w; ++x)
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(out[kMargin + 3 * x + c], src[4 * x + c]) << "byte " << c << " of pixel " << x;
            // In place, the bytes between 3 * w and 4 * w belong to the source row and may end up
            // with any value: at width 5 that is bytes 15 to 19. Written apart, the margin begins
            // right at 3 * w, so even one byte too many is caught.
            if (inPlace) // nothing past the row's four-byte extent
                EXPECT_TRUE(guardsIntact(buffer, 4 * w));
            else
                EXPECT_TRUE(guardsIntact(apart, 3 * w));
        }
}

TEST(PixelRows, CopyRow32ZeroingFourthKeepsThreeBytesOfEachPixel)
{
    for (int width = 0; width <= 41; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const auto w = static_cast<std::size_t>(width);
        // The pattern first reaches 0 at index 219, and the widest row here has 164 bytes. No
        // fourth byte in the source is zero, so a plain copy cannot pass.
        const std::vector<std::uint8_t> src = distinctBytes(4 * w);
        std::vector<std::uint8_t> out(4 * w + 2 * kMargin, kGuard);
        CopyRow32ZeroingFourth(src.data(), width, out.data() + kMargin);
        for (std::size_t x = 0; x < w; ++x) {
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(out[kMargin + 4 * x + c], src[4 * x + c]) << "byte " << c << " of pixel " << x;
            ASSERT_EQ(out[kMargin + 4 * x + 3], 0) << "fourth byte of pixel " << x;
        }
        EXPECT_TRUE(guardsIntact(out, 4 * w));
    }
}

TEST(PixelRows, CopyRow24PutsBlueFirst)
{
    for (const bool swap : {true, false})
        for (int width = 0; width <= 41; ++width) {
            SCOPED_TRACE(testing::Message() << "width " << width << (swap ? ", red first" : ", blue first"));
            const auto w = static_cast<std::size_t>(width);
            const std::vector<std::uint8_t> src = distinctBytes(3 * w);
            // Leaves no slack after the last pixel: storing it as four bytes would already hit the
            // margin.
            std::vector<std::uint8_t> out(3 * w + 2 * kMargin, kGuard);
            CopyRow24(src.data(), swap, width, out.data() + kMargin);
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* p = &src[3 * x];
                const std::uint8_t* q = &out[kMargin + 3 * x];
                ASSERT_EQ(q[0], swap ? p[2] : p[0]) << "blue of pixel " << x;
                ASSERT_EQ(q[1], p[1]) << "green of pixel " << x;
                ASSERT_EQ(q[2], swap ? p[0] : p[2]) << "red of pixel " << x;
            }
            EXPECT_TRUE(guardsIntact(out, 3 * w));
        }
}

// An `n`-bit channel widened to 8 bits the way a display does it: its bit
// pattern repeated from the top until the byte is full (abcde -> abcdeabc).
std::uint8_t repeatBits(unsigned value, int n)
{
    // Bit n - 1 is the highest of the channel, and i % n returns to it once all n are used. With n
    // = 5, 10000b gives 10000100b, or 132; with n = 6, 100000b gives 10000010b, or 130. Bits of
    // value above the n lowest are ignored.
    unsigned out = 0;
    for (int i = 0; i < 8; ++i)
        out = (out << 1) | ((value >> (n - 1 - i % n)) & 1u);
    return static_cast<std::uint8_t>(out);
}

// What differs between the two 16-bit layouts. In both, blue takes the five lowest bits, green
// starts at bit 5 and red is five bits wide. A sixth green bit moves red up from bit 10 to bit 11.
struct WordLayout {
    PixelFormat format;
    int redShift, greenBits;
};
constexpr WordLayout kWordLayouts[] = {{PixelFormat::Bits16, 11, 6}, {PixelFormat::Bits15, 10, 5}};

TEST(PixelRows, ExpandWordRowTo24WidensEachChannelByRepeatingItsBits)
{
    // Hand-picked words first, red beside blue, then every word there is.
    struct Case {
        PixelFormat format;
        std::uint16_t word;
        std::uint8_t blue, green, red;
    };
    const Case cases[] = {
        {PixelFormat::Bits16, 0xF800, 0, 0, 255},   // full red
        {PixelFormat::Bits16, 0x001F, 255, 0, 0},   // full blue
        {PixelFormat::Bits16, 0x07E0, 0, 255, 0},   // full green, 6 bits
        {PixelFormat::Bits16, 0x0010, 132, 0, 0},   // 10000b -> 10000100b
        {PixelFormat::Bits16, 0x0400, 0, 130, 0},   // 100000b -> 10000010b
        {PixelFormat::Bits15, 0x7C00, 0, 0, 255},   // full red
        {PixelFormat::Bits15, 0x001F, 255, 0, 0},   // full blue
        {PixelFormat::Bits15, 0x0200, 0, 132, 0},   // green 10000b
        {PixelFormat::Bits15, 0x801F, 255, 0, 0},   // the unused top bit changes nothing
    };
    // The hand-picked words have results written out as numbers and so do not depend on
    // repeatBits. The full run after them does, but it reaches every value.
    for (const WordLayout& layout : kWordLayouts) {
        SCOPED_TRACE(layout.greenBits == 6 ? "5-6-5" : "5-5-5");
        std::vector<std::uint8_t> words;
        // Points into cases and keeps the expected result of each word at the position of its
        // pixel, since only the words of the current format go into the row.
        std::vector<const Case*> picked;
        for (const Case& c : cases)
            if (c.format == layout.format) {
                words.push_back(static_cast<std::uint8_t>(c.word));
                words.push_back(static_cast<std::uint8_t>(c.word >> 8));
                picked.push_back(&c);
            }
        std::vector<std::uint8_t> out(3 * picked.size() + 2 * kMargin, kGuard);
        ExpandWordRowTo24(words.data(), layout.format, static_cast<int>(picked.size()), out.data() + kMargin);
        for (std::size_t x = 0; x < picked.size(); ++x) {
            const std::uint8_t* q = &out[kMargin + 3 * x];
            EXPECT_EQ(q[0], picked[x]->blue) << std::hex << picked[x]->word;
            EXPECT_EQ(q[1], picked[x]->green) << std::hex << picked[x]->word;
            EXPECT_EQ(q[2], picked[x]->red) << std::hex << picked[x]->word;
        }
        EXPECT_TRUE(guardsIntact(out, 3 * picked.size()));

        constexpr int kAll = 65536;
        std::vector<std::uint8_t> all(2 * kAll);
        // The counter is wider than 16 bits, so it can reach 65536 and end the loop. Each word is
        // stored low byte first, and pixel v holds the word v.
        for (unsigned v = 0; v < kAll; ++v) {
            all[2 * v] = static_cast<std::uint8_t>(v);
            all[2 * v + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        std::vector<std::uint8_t> wide(3 * kAll + 2 * kMargin, kGuard);
        ExpandWordRowTo24(all.data(), layout.format, kAll, wide.data() + kMargin);
        // 63 for six green bits, 31 for five.
        const unsigned greenMask = (1u << layout.greenBits) - 1;
        for (unsigned v = 0; v < kAll; ++v) {
            const std::uint8_t* q = &wide[kMargin + 3 * v];
            ASSERT_EQ(q[0], repeatBits(v & 31u, 5)) << "blue of " << std::hex << v;
            ASSERT_EQ(q[1], repeatBits((v >> 5) & greenMask, layout.greenBits)) << "green of " << std::hex << v;
            // In 5-5-5 red lies in bits 10 to 14, and the mask drops bit 15. Words that differ
            // only in that bit must therefore give the same pixel.
            ASSERT_EQ(q[2], repeatBits((v >> layout.redShift) & 31u, 5)) << "red of " << std::hex << v;
        }
        EXPECT_TRUE(guardsIntact(wide, 3 * kAll));
    }
}

TEST(PixelRows, PackRowToWordsKeepsTheTopBitsOfEachChannel)
{
    for (const WordLayout& layout : kWordLayouts)
        for (const bool swap : {true, false})
            for (int width = 0; width <= 41; ++width) {
                SCOPED_TRACE(testing::Message() << (layout.greenBits == 6 ? "5-6-5" : "5-5-5") << ", width " << width
                                                << (swap ? ", red first" : ", blue first"));
                const auto w = static_cast<std::size_t>(width);
                const std::vector<std::uint8_t> src = distinctBytes(3 * w);
                std::vector<std::uint8_t> out(2 * w + 2 * kMargin, kGuard);
                PackRowToWords(src.data(), swap, layout.format, width, out.data() + kMargin);
                for (std::size_t x = 0; x < w; ++x) {
                    const std::uint8_t* p = &src[3 * x];
                    const unsigned red = swap ? p[0] : p[2], green = p[1], blue = swap ? p[2] : p[0];
                    // Low bits are cut off, not rounded. With red 3, green 10 and blue 17, 5-6-5
                    // gives 0, 2 << 5 and 2, which is 0x0042; in 5-5-5 green drops to 1 and the
                    // word is 0x0022. Bit 15 is never set in a 5-5-5 word, so the conversion has
                    // to leave it clear.
                    const unsigned want
                        = ((red >> 3) << layout.redShift) | ((green >> (8 - layout.greenBits)) << 5) | (blue >> 3);
                    const unsigned got = out[kMargin + 2 * x] | (out[kMargin + 2 * x + 1] << 8u);
                    ASSERT_EQ(got, want) << "pixel " << x;
                }
                EXPECT_TRUE(guardsIntact(out, 2 * w));
            }
}

// Widening keeps each channel's bits on top, so narrowing gives every word back.
TEST(PixelRows, WordsSurviveTheWayTo24BitsAndBack)
{
    for (const WordLayout& layout : kWordLayouts) {
        // With bit 15 set, a 5-5-5 word would come back without it, so only the lower half of the
        // words can make the round trip.
        const int count = layout.format == PixelFormat::Bits16 ? 65536 : 32768; // 5-5-5 leaves the top bit clear
        std::vector<std::uint8_t> words(2 * static_cast<std::size_t>(count));
        for (int v = 0; v < count; ++v) {
            words[2 * static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
            words[2 * static_cast<std::size_t>(v) + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        std::vector<std::uint8_t> wide(3 * static_cast<std::size_t>(count));
        std::vector<std::uint8_t> back(words.size());
        ExpandWordRowTo24(words.data(), layout.format, count, wide.data());
        // The widened row is already blue first, hence no swap. Blue 10000b, for example, widens
        // to 132, and 132 >> 3 is 16 again.
        PackRowToWords(wide.data(), false, layout.format, count, back.data());
        EXPECT_EQ(back, words) << (layout.greenBits == 6 ? "5-6-5" : "5-5-5");
    }
}

// Index rows against a bit-by-bit packing: pixel x's index occupies bits
// x·n .. x·n + n - 1 of the row, counted from the high bit of the first byte.
std::vector<std::uint8_t> packByBits(const std::vector<std::uint8_t>& indices, int n)
{
    // Rounds up to whole bytes: three 4-bit pixels are 12 bits and take 2 bytes. Starting from
    // zero also leaves the unused bits at the end clear, which the packed rows are expected to
    // match.
    std::vector<std::uint8_t> out((indices.size() * static_cast<std::size_t>(n) + 7) / 8, 0);
    for (std::size_t x = 0; x < indices.size(); ++x)
        for (int k = 0; k < n; ++k)
            if ((indices[x] >> (n - 1 - k)) & 1u) {
                // Pixel 2 with index 10 (1010b) at 4 bits covers bits 8 to 11 and sets 8 and 10,
                // so byte 1 becomes 0x80 | 0x20 = 0xA0.
                const std::size_t bit = x * static_cast<std::size_t>(n) + static_cast<std::size_t>(k);
                out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80u >> (bit % 8)));
            }
    return out;
}

// Pairs each palette format with its bits per pixel, which packByBits needs as a number.
struct IndexLayout {
    PixelFormat format;
    int bits;
};
constexpr IndexLayout kIndexLayouts[] = {{PixelFormat::Bits1, 1}, {PixelFormat::Bits4, 4}, {PixelFormat::Bits8, 8}};

TEST(PixelRows, IndexRowsHoldTheLeftmostPixelInTheHighBits)
{
    struct Case {
        PixelFormat format;
        std::vector<std::uint8_t> indices, packed;
    };
    // Rows written out by hand, so that an error shared with packByBits would still be noticed.
    // The nine one-bit pixels fill 10110001b, or 0xB1, and the last one goes to the top of a
    // second byte, 0x80.
    const Case cases[] = {
        {PixelFormat::Bits4, {1, 15, 10}, {0x1F, 0xA0}},
        {PixelFormat::Bits4, {9}, {0x90}},
        {PixelFormat::Bits4, {0, 12, 3, 5}, {0x0C, 0x35}},
        {PixelFormat::Bits1, {1, 0, 1, 1, 0, 0, 0, 1, 1}, {0xB1, 0x80}},
        {PixelFormat::Bits1, {0, 1}, {0x40}},
        {PixelFormat::Bits8, {7, 200, 0}, {7, 200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.format) << ", " << c.indices.size() << " pixels");
        const int width = static_cast<int>(c.indices.size());
        std::vector<std::uint8_t> packed(c.packed.size() + 2 * kMargin, kGuard);
        PackIndexRow(c.indices.data(), c.format, width, packed.data() + kMargin);
        EXPECT_EQ(std::vector<std::uint8_t>(packed.begin() + kMargin, packed.end() - kMargin), c.packed);
        EXPECT_TRUE(guardsIntact(packed, c.packed.size()));
        std::vector<std::uint8_t> unpacked(c.indices.size() + 2 * kMargin, kGuard);
        // The width has to be passed because the packed bytes do not tell it: 0x90 could be one
        // 4-bit pixel or two.
        UnpackIndexRow(c.packed.data(), c.format, width, unpacked.data() + kMargin);
        EXPECT_EQ(std::vector<std::uint8_t>(unpacked.begin() + kMargin, unpacked.end() - kMargin), c.indices);
        EXPECT_TRUE(guardsIntact(unpacked, c.indices.size()));
    }
}

TEST(PixelRows, IndexRowsPackAndUnpackBitForBit)
{
    // Widths up to 37 end on each of the eight bit positions in a byte at one bit per pixel, and
    // on both halves of a byte at four.
    for (const IndexLayout& layout : kIndexLayouts)
        for (int width = 0; width <= 37; ++width) {
            SCOPED_TRACE(testing::Message() << layout.bits << " bits, width " << width);
            const auto w = static_cast<std::size_t>(width);
            // Index bytes with bits above the format's: packing must drop them.
            const std::vector<std::uint8_t> raw = distinctBytes(w);
            std::vector<std::uint8_t> indices(raw);
            // The reference is packed from the masked values while the function below receives the
            // raw ones. At 4 bits the raw bytes 3, 10, 17 become 3, 10, 1, so the row must be
            // 0x3A, 0x10. An unmasked 17 would spill into the pixel beside it.
            for (auto& i : indices)
                i = static_cast<std::uint8_t>(i & ((1u << layout.bits) - 1));
            const std::vector<std::uint8_t> want = packByBits(indices, layout.bits);

            std::vector<std::uint8_t> packed(want.size() + 2 * kMargin, kGuard);
            PackIndexRow(raw.data(), layout.format, width, packed.data() + kMargin);
            ASSERT_EQ(std::vector<std::uint8_t>(packed.begin() + kMargin, packed.end() - kMargin), want);
            EXPECT_TRUE(guardsIntact(packed, want.size()));

            // Whatever the bits past the last pixel hold, unpacking reads only the row's own.
            std::vector<std::uint8_t> source(want);
            const std::size_t usedBits = w * static_cast<std::size_t>(layout.bits);
            // Sets every bit after the last pixel: three 4-bit pixels use 12 bits, so 0x0F is
            // added and 0x10 becomes 0x1F. The condition also covers width 0, where the vector is
            // empty and back() must not be called.
            if (usedBits % 8 != 0)
                source.back() = static_cast<std::uint8_t>(source.back() | (0xFFu >> (usedBits % 8)));
            std::vector<std::uint8_t> unpacked(w + 2 * kMargin, kGuard);
            UnpackIndexRow(source.data(), layout.format, width, unpacked.data() + kMargin);
            EXPECT_EQ(std::vector<std::uint8_t>(unpacked.begin() + kMargin, unpacked.end() - kMargin), indices);
            EXPECT_TRUE(guardsIntact(unpacked, w));
        }
}

} // namespace
} // namespace lv
