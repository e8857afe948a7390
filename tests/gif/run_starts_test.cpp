// The run finder's wide path against the pixel-by-pixel one, for every width
// around its 4-pixel steps, with runs that start, end and cross step
// boundaries, and a row that goes on from the pixel before it.
#include "gif/RunStarts.h"

#include <gtest/gtest.h>

#include <vector>

namespace lv::gif {
namespace {

// A row of three-byte pixels from a few colours that differ in one channel
// only (so a wrong channel shows), in runs of 1 to 6.
std::vector<std::uint8_t> rowOfRuns(int width, std::uint32_t seed)
{
    std::vector<std::uint8_t> row;
    std::uint32_t s = seed;
    auto next = [&s] { return s = s * 1664525u + 1013904223u, s >> 16; };
    while (row.size() < 3 * static_cast<std::size_t>(width)) {
        const std::uint32_t pick = next() % 4;
        const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(pick == 1 ? 7 : 0),
            static_cast<std::uint8_t>(pick == 2 ? 7 : 0), static_cast<std::uint8_t>(pick == 3 ? 7 : 0)};
        for (std::uint32_t n = 1 + next() % 6; n > 0 && row.size() < 3 * static_cast<std::size_t>(width); --n)
            row.insert(row.end(), pixel, pixel + 3);
    }
    return row;
}

TEST(RunStarts, WidePathFindsThePixelByPixelStarts)
{
    for (int width = 0; width <= 45; ++width)
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            const std::vector<std::uint8_t> row = rowOfRuns(width, seed);
            // Before the row: nothing, the colour of its first pixel (the run
            // goes on), or another colour.
            const std::uint32_t first = width > 0 ? (std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0] : 0;
            for (const std::uint32_t before : {kNoColor, first, first ^ 0x070000u}) {
                SCOPED_TRACE(::testing::Message() << "width " << width << ", seed " << seed << ", before " << before);
                const std::size_t room = static_cast<std::size_t>(width) + kRunStartsSlack;
                std::vector<std::uint32_t> starts(room, 0xDEAD), colors(room, 0xDEAD);
                std::vector<std::uint32_t> plainStarts(room), plainColors(room);
                const std::size_t n = FindRunStarts(row.data(), width, before, starts.data(), colors.data());
                const std::size_t plain = FindRunStartsPlain(row.data(), width, before, plainStarts.data(), plainColors.data());
                ASSERT_EQ(n, plain);
                for (std::size_t i = 0; i < n; ++i) {
                    ASSERT_EQ(starts[i], plainStarts[i]) << "start " << i;
                    ASSERT_EQ(colors[i], plainColors[i]) << "start " << i;
                }
            }
        }
}

TEST(RunStarts, PlainPathReadsColoursAsRedGreenBlue)
{
    // Blue, green, red in memory: (1,2,3) (1,2,3) (9,2,3) (9,2,3) (9,2,4).
    const std::uint8_t row[] = {1, 2, 3, 1, 2, 3, 9, 2, 3, 9, 2, 3, 9, 2, 4};
    std::uint32_t starts[5 + kRunStartsSlack], colors[5 + kRunStartsSlack];
    ASSERT_EQ(FindRunStartsPlain(row, 5, 0x030201u, starts, colors), 2u);
    EXPECT_EQ(starts[0], 2u);
    EXPECT_EQ(colors[0], 0x030209u);
    EXPECT_EQ(starts[1], 4u);
    EXPECT_EQ(colors[1], 0x040209u);
}

} // namespace
} // namespace lv::gif
