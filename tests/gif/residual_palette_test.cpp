// The table made for the pixels still off: exact where the colours fit,
// its colours where the error is, and a coarser step when the colours are
// too many to count.
#include "gif/ResidualPalette.h"
#include "gif/ExactColorIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using lv::gif::TExactColorIndex;
using lv::gif::TPalette;
using lv::gif::TResidualPalette;

TEST(ResidualPalette, ColoursThatFitComeOutExact)
{
    TResidualPalette residual;
    residual.Clear(0);
    std::set<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 255; ++i) {
        const std::uint32_t c = (i * 2654435761u) & 0xFFFFFF;
        colours.insert(c);
        for (std::uint32_t k = 0; k <= i % 5; ++k)
            ASSERT_TRUE(residual.Add(c, 1 + 37 * k));
    }
    TPalette palette;
    residual.Build(255, palette);
    ASSERT_EQ(palette.size(), colours.size());
    for (const std::uint32_t c : colours) {
        const int index = residual.IndexOf(c);
        ASSERT_GE(index, 0);
        EXPECT_EQ(TExactColorIndex::Pack(palette[static_cast<std::size_t>(index)]), c);
    }
    EXPECT_EQ(residual.IndexOf(0x123457 ^ 0xFFFFFF), -1) << "a colour never counted has no box";
}

// Two clusters of as many colours, one shown far off: the boxes go to it.
TEST(ResidualPalette, TheBoxesGoWhereTheErrorIs)
{
    TResidualPalette residual;
    residual.Clear(0);
    for (std::uint32_t i = 0; i < 64; ++i) {
        residual.Add((200u << 16) | (i << 8) | 10u, 1);        // red, nearly right
        residual.Add((10u << 16) | (i << 8) | 200u, 10000);    // blue, far off
    }
    TPalette palette;
    residual.Build(16, palette);
    int blue = 0;
    for (const auto& e : palette)
        blue += e.blue > e.red ? 1 : 0;
    EXPECT_GE(blue, 12) << "of 16 boxes";
}

TEST(ResidualPalette, TooManyColoursAreCountedAtACoarserStep)
{
    TResidualPalette residual;
    struct Case {
        int shift;
        bool fits;
    };
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE("shift " + std::to_string(c.shift));
        residual.Clear(c.shift);
        bool all = true;
        // 16384 colours, steps of 2 in red and green.
        for (std::uint32_t r = 0; r < 128; ++r)
            for (std::uint32_t g = 0; g < 128; ++g)
                all = residual.Add(((2 * r) << 16) | ((2 * g) << 8) | 77u, 1) && all;
        EXPECT_EQ(all, c.fits);
        EXPECT_LE(residual.Distinct(), TResidualPalette::kMostKeys);
        TPalette palette;
        residual.Build(255, palette);
        EXPECT_EQ(palette.size(), 255u);
        if (c.fits) {
            // Every colour counted finds its box, near it.
            const int index = residual.IndexOf((100u << 16) | (200u << 8) | 77u);
            ASSERT_GE(index, 0);
            EXPECT_LE(std::abs(palette[static_cast<std::size_t>(index)].red - 100), 24);
            EXPECT_LE(std::abs(palette[static_cast<std::size_t>(index)].green - 200), 24);
        }
    }
}

} // namespace
