// The row conversions against a pixel-by-pixel reading of what they must do,
// for every width around the 4-pixel steps of the wide path, with guard bytes
// on both sides of each row.
#include "platform/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lv {
namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kMargin = 16;

std::vector<std::uint8_t> distinctBytes(std::size_t count)
{
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3); // no two neighbours alike, never the guard pattern in a row
    return v;
}

bool guardsIntact(const std::vector<std::uint8_t>& buffer, std::size_t used)
{
    for (std::size_t i = 0; i < kMargin; ++i)
        if (buffer[i] != kGuard || buffer[kMargin + used + i] != kGuard)
            return false;
    return true;
}

TEST(PixelRows, ExpandRowTo32WritesBlueGreenRedZero)
{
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
            std::copy(src.begin(), src.end(), buffer.begin() + kMargin);
            std::vector<std::uint8_t> apart(3 * w + 2 * kMargin, kGuard);
            std::vector<std::uint8_t>& out = inPlace ? buffer : apart;
            PackRowTo24(buffer.data() + kMargin, width, out.data() + kMargin);
            for (std::size_t x = 0; x < w; ++x)
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(out[kMargin + 3 * x + c], src[4 * x + c]) << "byte " << c << " of pixel " << x;
            if (inPlace) // nothing past the row's four-byte extent
                EXPECT_TRUE(guardsIntact(buffer, 4 * w));
            else
                EXPECT_TRUE(guardsIntact(apart, 3 * w));
        }
}

} // namespace
} // namespace lv
