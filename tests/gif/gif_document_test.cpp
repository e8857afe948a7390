// The GIF document model: colour tables, the frame size rule with its
// warnings, the logical screen setters and the frame list.
#include "GifTestSupport.h"

#include "gif/GIFException.h"

#include <gtest/gtest.h>

namespace lv::gif::test {
namespace {

// Runs the action and returns the text of the GIFException it throws. Another exception type
// passes through and fails the test, and a call that throws nothing gives a text that no expected
// message equals.
std::string RaisedMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const GIFException& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(ColorMap, BitsForColorCount)
{
    // The result is the smallest depth whose table holds the count, so 17 needs 5 bits since 16
    // entries are too few. One colour still takes 1 bit, as the smallest GIF table has two
    // entries; only an empty table gives 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {16, 4}, {17, 5}, {128, 7}, {129, 8}, {256, 8}};
    for (auto [count, bits] : cases)
        EXPECT_EQ(BitsForColorCount(count), bits) << count;
}

TEST(ColorMap, CapacityGrowsIn16ThenSteps32UpTo256)
{
    // Up to 16 colours take 16 entries; beyond that the capacity is the count rounded up to a
    // multiple of 32, so 33 gives 64 and 200 gives 224. Both sides of a step are tried.
    const std::pair<int, int> cases[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {200, 224}, {255, 256}, {256, 256}};
    for (auto [n, capacity] : cases) {
        // A new image for each case, so that the capacity comes from this many appends alone.
        TGIFImage image;
        TGIFGlobalColorMap& map = image.GlobalColorMap();
        for (int i = 0; i < n; ++i)
            map.AppendColor(TestColor(i));
        EXPECT_EQ(map.Capacity(), capacity) << n;
        EXPECT_EQ(map.Count(), n);
        EXPECT_EQ(map.Color(n - 1), TestColor(n - 1));
    }
}

TEST(ColorMap, FullTableRefusesAColourAndKeepsItsEntries)
{
    TGIFImage image;
    TGIFColorMap& map = image.GlobalColorMap();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(map.AppendColor(TestColor(i)), i);
    // Both ways of adding must refuse, and the count below shows that neither refusal cost an
    // entry.
    EXPECT_EQ(RaisedMessage([&] { map.AppendColor(MakeGIFColor(1, 2, 3)); }), "Color table overflow");
    EXPECT_EQ(RaisedMessage([&] { map.FindOrAppendColor(MakeGIFColor(1, 2, 3)); }), "Color table overflow");
    EXPECT_EQ(map.Count(), 256);
    // A full table still answers for a colour it holds, because the search comes before the
    // append.
    EXPECT_EQ(map.FindOrAppendColor(TestColor(200)), 200);
}

TEST(ColorMap, FindColorReturnsTheHighestIndex)
{
    TGIFImage image;
    TGIFColorMap& map = image.GlobalColorMap();
    const TGIFColor twice = MakeGIFColor(9, 8, 7);
    // AppendColor does not look for duplicates: the same colour goes in at 3 and at 7, and the
    // search must report the later one.
    for (int i = 0; i < 10; ++i)
        map.AppendColor(i == 3 || i == 7 ? twice : TestColor(i));
    EXPECT_EQ(map.FindColor(twice), 7);
    EXPECT_EQ(map.FindColor(MakeGIFColor(7, 8, 9)), -1); // the same bytes the other way round
    // The colour is not found, so it is appended after entries 0 to 9 and gets index 10.
    EXPECT_EQ(map.FindOrAppendColor(MakeGIFColor(7, 8, 9)), 10);
}

TEST(ColorMap, LoadsQuadsAndPaletteEntriesAsRedGreenBlue)
{
    TGIFImage image;
    TGIFColorMap& map = image.GlobalColorMap();
    // This entry must be gone after the load, which replaces the table instead of adding to it:
    // the count is 3, not 4.
    map.AppendColor(1);
    // A quad is stored blue, green, red and a reserved byte, so {10, 20, 30, 99} is red 30, green
    // 20, blue 10 and the 99 is dropped. Palette entries further down are already in red, green,
    // blue order.
    const std::vector<lv::RGBQuad> quads = {{10, 20, 30, 99}, {0, 0, 255, 0}, {255, 0, 0, 0}};
    map.LoadColorQuads(quads);
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Color(0), MakeGIFColor(30, 20, 10));
    EXPECT_EQ(map.Color(1), MakeGIFColor(255, 0, 0));
    EXPECT_EQ(map.Color(2), MakeGIFColor(0, 0, 255));

    map.LoadPaletteEntries({{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Color(1), MakeGIFColor(4, 5, 6));
    // Loading an empty list releases the table as well: capacity and depth return to 0, not to the
    // first step of 16.
    map.LoadPaletteEntries({});
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Capacity(), 0);
    EXPECT_EQ(map.TableBits(), 0);
}

// An image whose observers record each warning text and count the change notices, so tests can
// check which messages came, in which order, and whether a call that should do nothing stayed
// silent.
class FrameRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image.WarningObserver = [this](const void*, int severity, const std::string& message) {
            EXPECT_EQ(severity, 1);
            warnings.push_back(message);
        };
        image.ChangeObserver = [this] { ++changes; };
    }
    // Places the frame before the image takes it. The reference is taken before the move, which
    // leaves the pointer null, and it is good only while the frame stays in the image's list.
    TGIFSubImage& Add(int left, int top, int width, int height)
    {
        auto frame = std::make_unique<TGIFSubImage>(image);
        frame->SetPlacement(left, top, width, height);
        TGIFSubImage& ref = *frame;
        image.AddFrame(std::move(frame));
        return ref;
    }
    TGIFImage image;
    std::vector<std::string> warnings;
    int changes = 0;
};

// Pins the defaults. Since reduction is on from the start, a test that needs exact colours has to
// switch it off itself.
TEST_F(FrameRuleTest, NewDocumentIsEmptyWithANullScreen)
{
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.ColorReduction, TColorReduction::Netscape216);
    EXPECT_EQ(image.ReductionBits, 8);
    EXPECT_EQ(image.DitherMode, TDitherMode::Nearest);
}

TEST_F(FrameRuleTest, FirstFrameSetsTheScreenWithoutWarnings)
{
    Add(0, 0, 120, 40);
    EXPECT_EQ(image.Width(), 120);
    EXPECT_EQ(image.Height(), 40);
    EXPECT_TRUE(warnings.empty());
    // Adopting the size of the first frame and adding it count as one change, not two.
    EXPECT_EQ(changes, 1);
}

TEST_F(FrameRuleTest, FrameBeyondTheScreenGrowsItWithWarnings)
{
    Add(0, 0, 100, 50);
    TGIFSubImage& frame = Add(0, 0, 10, 10);
    // The frame starts inside the screen, so only this move warns. Its right edge is 95 + 10 =
    // 105, and the screen widens to that instead of refusing.
    frame.SetPlacement(95, 0, 10, 10);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Image width too small for contained frames", "Image exceeds Logical Screen size"}));
    EXPECT_EQ(image.Width(), 105);
    // Cleared so that the next comparison sees the height warnings alone; the bottom edge is then
    // 45 + 10 = 55.
    warnings.clear();
    frame.SetTop(45);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Image height too small for contained frames", "Image exceeds Logical Screen size"}));
    EXPECT_EQ(image.Height(), 55);
}

TEST_F(FrameRuleTest, NewSizeReallocatesAndZeroesThePixels)
{
    TGIFSubImage& frame = Add(0, 0, 4, 3);
    std::fill(frame.PixelIndices().begin(), frame.PixelIndices().end(), 9);
    frame.SetLeft(2); // same size: pixels kept
    EXPECT_EQ(frame.PixelIndices(), Bytes(12, 9));
    // A changed size discards the content: 4×3 pixels of 9 become 5×3 zeroes, with nothing carried
    // over. Pixels therefore have to be written after the size is set.
    frame.SetWidth(5);
    EXPECT_EQ(frame.PixelIndices(), Bytes(15, 0));
    frame.SetHeight(0);
    EXPECT_TRUE(frame.PixelIndices().empty());
    EXPECT_TRUE(frame.Empty());
}

TEST_F(FrameRuleTest, ScreenCannotShrinkBelowAFrame)
{
    // The right edge, 10 + 90 = 100, is what limits the width, not the frame's own 90. The change
    // count restarts here, since adding the frame has already raised it.
    Add(10, 0, 90, 20);
    changes = 0;
    image.SetWidth(100);
    EXPECT_EQ(changes, 0); // equal value: nothing happens
    EXPECT_EQ(RaisedMessage([&] { image.SetWidth(99); }), "Image width too small for contained frames");
    EXPECT_EQ(RaisedMessage([&] { image.SetHeight(19); }), "Image height too small for contained frames");
    EXPECT_EQ(image.Width(), 100);
    image.SetWidth(300);
    image.SetHeight(20);
    EXPECT_EQ(image.Width(), 300);
    // Of the five setter calls only the one to 300 counts: two set the value already there, and
    // the two refused ones send no notice.
    EXPECT_EQ(changes, 1);
}

TEST_F(FrameRuleTest, SizesBeyondSixteenBitsAreRefused)
{
    TGIFSubImage& frame = Add(0, 0, 1, 1);
    EXPECT_THROW(frame.SetPlacement(0, 0, 65536, 1), GIFException);
    // The limit applies to offset plus size: 1 + 65535 is one too many, while the same width at
    // offset 0 is accepted below, on a frame that has just been refused three times.
    EXPECT_THROW(frame.SetPlacement(1, 0, 65535, 1), GIFException);
    EXPECT_THROW(frame.SetPlacement(0, 0, -1, 1), GIFException);
    EXPECT_THROW(image.SetWidth(70000), GIFException);
    frame.SetPlacement(0, 0, 65535, 1);
    EXPECT_EQ(image.Width(), 65535);
}

TEST_F(FrameRuleTest, ResetContentDropsFramesAndTheGlobalTable)
{
    Add(0, 0, 5, 5);
    Add(1, 1, 2, 2);
    // The global table is filled as well, to show that the reset clears more than the frame list.
    image.GlobalColorMap().AppendColor(5);
    EXPECT_EQ(image.Images().Count(), 2u);
    image.ResetContent();
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.GlobalColorMap().Count(), 0);
}

TEST_F(FrameRuleTest, AddFramePositionsAndOwnership)
{
    EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(image)), 0u);
    EXPECT_EQ(image.AddFrame(std::make_unique<TGIFSubImage>(image)), 1u);
    TGIFImage other;
    // A frame belongs to the image it was built for; another image refuses it, and its own list
    // keeps its two frames.
    EXPECT_THROW(image.AddFrame(std::make_unique<TGIFSubImage>(other)), GIFException);
    EXPECT_EQ(image.Images().Count(), 2u);
    // Extract takes the frame out of the list and gives it to the caller, so the count drops to 1.
    auto taken = image.Images().Extract(image.Images().Frame(0));
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(image.Images().Count(), 1u);
}

} // namespace
} // namespace lv::gif::test
