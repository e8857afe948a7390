/*
 * Checks how colours are mapped to palette indices, and in which order the dither engine asks for
 * them. The fast lookup remembers answers by a key that several near colours share, so a result
 * can depend on what was asked before; many tests here therefore fix the order of the questions or
 * start from a fresh lookup. Rows hold blue, green, red, while MatchColor takes red, green, blue.
 * The dither tests drive an engine by hand, pixel by pixel and row by row, with a lookup that
 * records the calls.
 */
#include "gif/ColorLookup.h"
#include "gif/ColorReduction.h"
#include "gif/Dither.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace lv::gif;

namespace {

struct Expect {
    std::uint8_t red, green, blue;
    int index;
    TPaletteEntry color;
};

// The cases run in order against one lookup, so an earlier case may decide the answer of a later
// one that shares its key. The colour starts as {1, 2, 3}, which no case expects, so a lookup that
// leaves it unset is caught.
void checkAll(TColorLookup& lookup, std::initializer_list<Expect> cases)
{
    for (const Expect& c : cases) {
        TPaletteEntry color{1, 2, 3};
        EXPECT_EQ(lookup.MatchColor(c.red, c.green, c.blue, color), c.index)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue);
        EXPECT_EQ(color, c.color) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

constexpr TPaletteEntry kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Records the colours it is asked for, in order; answers index 0.
class RecordingLookup final : public TColorLookup {
public:
    RecordingLookup() : TColorLookup(1) {}
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t, std::uint8_t, TPaletteEntry& color) override
    {
        // Only red is kept, so a test that wants to recognise its pixels must put their identity
        // there.
        seen.push_back(red);
        color = {};
        return 0;
    }
    void IndexRow(const std::uint8_t* row, int width, bool leftward, std::uint8_t* out) override
    {
        for (int i = 0; i < width; ++i) {
            // Asks in the order of the walk but stores each answer at its pixel's own column, as
            // the real lookups are expected to do.
            const int x = leftward ? width - 1 - i : i;
            TPaletteEntry color;
            out[x] = MatchColor(row[3 * x + 2], row[3 * x + 1], row[3 * x], color);
        }
    }
    std::vector<int> seen;
};

} // namespace

TEST(FastColorLookup, CacheKeepsTheFirstAnswerOfAKey)
{
    TFastColorLookup lookup(BuildSystemGray4Palette());
    EXPECT_EQ(lookup.ColorCount(), 4);
    // (64,64,64) is 192 from black and from grey 128: the lower index wins.
    // (71,71,71) shares its key and gets the same answer though 128 is nearer.
    // (130,130,130) falls in grey 128's own key.
    checkAll(lookup, {{64, 64, 64, 0, kBlack}, {71, 71, 71, 0, kBlack}, {130, 130, 130, 1, {128, 128, 128}},
                         {250, 250, 250, 3, kWhite}, {200, 190, 185, 2, {192, 192, 192}}});
}

TEST(FastColorLookup, FirstColorOfAKeyDecides)
{
    // The same two colours as above, asked the other way round on a fresh lookup. (71,71,71) is
    // 213 from black and 171 from grey 128, so it answers 1, and (64,64,64) then takes that answer
    // from the cache instead of its own 0.
    TFastColorLookup lookup(BuildSystemGray4Palette());
    TPaletteEntry color;
    EXPECT_EQ(lookup.MatchColor(71, 71, 71, color), 1);
    EXPECT_EQ(lookup.MatchColor(64, 64, 64, color), 1);
}

TEST(FastColorLookup, DistanceIsSumOfAbsoluteDifferences)
{
    // (100,0,0) is 100 from black and 160 from grey 60 by the sum of
    // differences, though grey 60 is nearer by squared distance.
    const TPalette palette{{0, 0, 0}, {60, 60, 60}};
    // For (100,0,0) the squares would give 10000 for black and 8800 for grey 60, so a squared
    // distance fails the first case. The second has 120 against 60, and grey wins.
    TFastColorLookup lookup(palette);
    checkAll(lookup, {{100, 0, 0, 0, kBlack}, {40, 40, 40, 1, {60, 60, 60}}});
}

TEST(FastColorLookup, DuplicateEntriesAnswerWithTheLowestIndex)
{
    // (199,1,2) is 4 away from entries 1 and 2 alike and must answer 1. (60,60,60) is 150 from
    // entries 0 and 3 and 260 from the red ones, so it must answer 0.
    const TPalette palette{{10, 10, 10}, {200, 0, 0}, {200, 0, 0}, {10, 10, 10}};
    TFastColorLookup lookup(palette);
    checkAll(lookup, {{200, 0, 0, 1, {200, 0, 0}}, {199, 1, 2, 1, {200, 0, 0}}, {10, 10, 10, 0, {10, 10, 10}},
                         {60, 60, 60, 0, {10, 10, 10}}});
}

TEST(FastColorLookup, CopiesAtMost256Entries)
{
    TPalette palette(300, TPaletteEntry{});
    // White sits past the cut at 256, so asking for it finds only black entries, all equally far,
    // and the lowest index answers.
    palette[299] = kWhite;
    TFastColorLookup lookup(palette);
    EXPECT_EQ(lookup.ColorCount(), 256);
    TPaletteEntry color;
    EXPECT_EQ(lookup.MatchColor(255, 255, 255, color), 0);
    EXPECT_EQ(TFastColorLookup(TPalette{}).ColorCount(), 0);
}

// A whole row at once gives what Index() gives pixel by pixel in the same
// order, rightward and leftward, for widths around the 4-pixel steps. The
// colours crowd into few cache keys with different nearest entries, so that
// taking the pixels in another order would show in the result.
TEST(FastColorLookup, IndexRowGivesThePixelByPixelAnswersInWalkOrder)
{
    const TPalette palette = {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {255, 255, 255}, {250, 3, 9}};
    for (const bool leftward : {false, true})
        for (int width = 0; width <= 23; ++width) {
            SCOPED_TRACE(::testing::Message() << "width " << width << (leftward ? ", leftward" : ", rightward"));
            std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
            // Each width gets its own fixed sequence, so a failure repeats exactly.
            std::uint32_t state = 77u + static_cast<std::uint32_t>(width);
            for (auto& byte : row) {
                state = state * 1664525u + 1013904223u;
                // Gives a byte of 0 to 7, or of 248 to 255 when the two tested bits are both zero.
                byte = static_cast<std::uint8_t>((state >> 24) % 8 + ((state >> 20) % 4 == 0 ? 248 : 0));
            }
            // Two lookups are needed: with a single one, the second pass would read answers cached
            // by the first and an error in the order would stay hidden.
            TFastColorLookup byRow(palette);
            TFastColorLookup byPixel(palette);
            // The palette has six entries, so a pixel left at 0xEE was never written.
            std::vector<std::uint8_t> got(static_cast<std::size_t>(width), 0xEE);
            std::vector<std::uint8_t> expected(static_cast<std::size_t>(width));
            byRow.IndexRow(row.data(), width, leftward, got.data());
            for (int i = 0; i < width; ++i) {
                const int x = leftward ? width - 1 - i : i;
                const std::uint8_t* p = &row[3 * static_cast<std::size_t>(x)];
                expected[static_cast<std::size_t>(x)] = byPixel.Index(p[2], p[1], p[0]);
            }
            EXPECT_EQ(got, expected);
        }
}

// Every kind the reductions use answers a row, taken through the common
// interface, as it answers its pixels one by one in the walk's order.
TEST(ColorLookup, EveryKindsIndexRowAgreesWithMatchColorInWalkOrder)
{
    const TColorReduction reductions[] = {TColorReduction::BlackWhite, TColorReduction::GrayScale256,
        TColorReduction::Netscape216, TColorReduction::SystemGray4, TColorReduction::Halftone256};
    // Odd width, red beside blue, then greys that crowd into few cache keys.
    std::vector<std::uint8_t> row = {0, 0, 255, 255, 0, 0}; // blue, green, red: red, then blue
    for (int i = 0; i < 15; ++i) {
        // Greys from 60 to 75, with green up to 2 above and red up to 1 below. With the two pixels
        // before them the row is 17 wide, one more than a multiple of four.
        const auto v = static_cast<std::uint8_t>(60 + (i * 5) % 16);
        row.insert(row.end(), {v, static_cast<std::uint8_t>(v + i % 3), static_cast<std::uint8_t>(v - i % 2)});
    }
    const int width = static_cast<int>(row.size() / 3);
    for (const TColorReduction reduction : reductions)
        for (const bool leftward : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "reduction " << static_cast<int>(reduction)
                                              << (leftward ? ", leftward" : ", rightward"));
            TPalette palette;
            // The other reductions are handed an empty palette.
            switch (reduction) {
            case TColorReduction::SystemGray4: palette = BuildSystemGray4Palette(); break;
            case TColorReduction::Halftone256: palette = BuildHalftonePalette(); break;
            default: break;
            }
            const std::unique_ptr<TColorLookup> byRow = CreateColorLookup(reduction, palette);
            const std::unique_ptr<TColorLookup> byPixel = CreateColorLookup(reduction, palette);
            // One byte more than the row, filled alike in both vectors, so that writing past the
            // last pixel makes them differ.
            std::vector<std::uint8_t> got(static_cast<std::size_t>(width) + 1, 0xEE);
            byRow->IndexRow(row.data(), width, leftward, got.data());
            std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) + 1, 0xEE);
            for (int i = 0; i < width; ++i) {
                const int x = leftward ? width - 1 - i : i;
                const std::uint8_t* p = &row[3 * static_cast<std::size_t>(x)];
                TPaletteEntry color;
                expected[static_cast<std::size_t>(x)] = byPixel->MatchColor(p[2], p[1], p[0], color);
            }
            EXPECT_EQ(got, expected);
        }
}

TEST(NetscapeColorLookup, LevelsOfTheCube)
{
    // An index is 36 × red level + 6 × green level + blue level, and the levels are 51 apart. The
    // cases step up 3 below a multiple of 51: 47 gives level 0 and 48 level 1, 98 gives 1 and 99
    // gives 2, 251 gives 4 (index 144) and 252 gives 5 (index 180).
    TNetscapeColorLookup lookup;
    EXPECT_EQ(lookup.ColorCount(), 216);
    checkAll(lookup, {{47, 47, 47, 0, kBlack}, {48, 48, 48, 43, {51, 51, 51}}, {255, 255, 255, 215, kWhite},
                         {252, 0, 0, 180, {255, 0, 0}}, {251, 0, 0, 144, {204, 0, 0}}, {0, 0, 150, 3, {0, 0, 153}},
                         {98, 99, 149, 1 * 36 + 2 * 6 + 2, {51, 102, 102}}});
}

TEST(GrayScaleLookup, WeightedBrightness)
{
    // Each primary is cut down to a whole number, but white must still be 255. Cutting each
    // channel by itself before adding would give 76 + 149 + 28 = 253, so the fractions have to be
    // summed first.
    TGrayScaleLookup lookup;
    EXPECT_EQ(lookup.ColorCount(), 256);
    checkAll(lookup, {{255, 0, 0, 76, {76, 76, 76}}, {0, 255, 0, 149, {149, 149, 149}}, {0, 0, 255, 28, {28, 28, 28}},
                         {255, 255, 255, 255, kWhite}, {0, 0, 0, 0, kBlack}});
}

TEST(MonochromeLookup, ThresholdAtHalfBrightness)
{
    // The pure colours fall on the side their brightness above puts them: green at 149 is white,
    // red at 76 and blue at 28 are black.
    TMonochromeLookup lookup;
    EXPECT_EQ(lookup.ColorCount(), 2);
    checkAll(lookup, {{127, 127, 127, 0, kBlack}, {128, 128, 128, 1, kWhite}, {0, 255, 0, 1, kWhite},
                         {255, 0, 0, 0, kBlack}, {0, 0, 255, 0, kBlack}, {255, 255, 255, 1, kWhite}});
}

TEST(DitherEngine, WalksSerpentine)
{
    RecordingLookup lookup;
    TDitherEngine engine(3, lookup);
    std::vector<std::pair<int, int>> visited;
    for (int y = 0; y < 3; ++y) {
        // A row ends past the right edge when walking right and below 0 when walking left, so both
        // bounds are tested. NextRow() then has to turn the direction and put the column back
        // inside the row.
        while (engine.CurrentColumn() >= 0 && engine.CurrentColumn() < engine.RowWidth()) {
            const int x = engine.CurrentColumn();
            visited.emplace_back(x, y);
            engine.DitherPixel(static_cast<std::uint8_t>(10 * y + x), 0, 0);
        }
        engine.NextRow();
    }
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(visited, expected);
    // Red was 10 × row + column, so 12, 11, 10 is row 1 taken from the right. The values must also
    // arrive unchanged: this engine spreads no error, although the lookup answers black for
    // everything.
    EXPECT_EQ(lookup.seen, (std::vector<int>{0, 1, 2, 12, 11, 10, 20, 21, 22}));
}

TEST(DitherEngine, OnePixelRowsAreVisitedBothWays)
{
    // With one column the start and the end of a row coincide. Each row must still give exactly
    // one pixel and then leave column 0, to either side, and the direction must alternate all the
    // same.
    RecordingLookup lookup;
    TDitherEngine engine(1, lookup);
    for (int y = 0; y < 4; ++y) {
        int calls = 0;
        while (engine.CurrentColumn() == 0) {
            engine.DitherPixel(0, 0, 0);
            ++calls;
        }
        EXPECT_EQ(calls, 1) << y;
        EXPECT_EQ(engine.ScanDirection(), y % 2 == 0 ? 1 : -1);
        engine.NextRow();
    }
}

TEST(DitherEngine, FactoryCoversEveryMode)
{
    TMonochromeLookup lookup;
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_NE(CreateDitherEngine(static_cast<TDitherMode>(mode), 4, lookup), nullptr) << mode;
    // The first value past the known modes gives a null pointer, not an exception.
    EXPECT_EQ(CreateDitherEngine(static_cast<TDitherMode>(7), 4, lookup), nullptr);
}
