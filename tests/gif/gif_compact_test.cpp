// The animation writer's compact mode, checked through giflib: after every
// frame the picture a player shows stays within the tolerance of the frame,
// the sharp edges of text stay exact, noise adds no frame, and a target that
// fills up still holds a GIF of the frames written.
#include "gif/GIFAnimationWriter.h"
#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/FillingStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lv::gif::TFrameRows;
using lv::gif::TGIFAnimationWriter;
using lv::gif::TGIFQuality;

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(r) << 16);
}

// Red letters on a blue ground, each with shades within the tolerance of
// both beside it, so that a code stream taking near colours carelessly
// would blur the edge; an antialiasing shade between red and blue; and a
// gradient below, away from the ground by less than an edge, that flickers
// by a level or two, as a noisy grab does.
constexpr std::uint32_t kGround = Rgb(20, 40, 200);
constexpr std::uint32_t kNearGround = Rgb(30, 50, 188);
constexpr std::uint32_t kInk = Rgb(220, 30, 30);
constexpr std::uint32_t kNearInk = Rgb(206, 40, 44);
constexpr std::uint32_t kShade = Rgb(120, 35, 115);
constexpr int kW = 53, kH = 37; // odd, and not square

struct Frame {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kW) * kH, kGround);
    void Set(int x, int y, std::uint32_t c) { pixels[static_cast<std::size_t>(y) * kW + x] = c; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kW + x]; }
    TFrameRows Rows() const { return {reinterpret_cast<const std::uint8_t*>(pixels.data()), 4 * std::size_t{kW}}; }
};

// Letter k at its place: a 3×6 block with a notch, near-ink down its right
// side, near-ground under it, a shade at its left.
void Letter(Frame& f, int k)
{
    const int left = 2 + 6 * (k % 8), top = 2 + 9 * (k / 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x)
            if (!(x == 1 && y == 2 + k % 3))
                f.Set(left + x, top + y, kInk);
    for (int y = 1; y < 5; ++y)
        f.Set(left + 3, top + y, kNearInk);
    for (int x = 0; x < 3; ++x)
        f.Set(left + x, top + 6, kNearGround);
    f.Set(left - 1, top + 3, kShade);
}

std::vector<Frame> TypingOverNoise(int count)
{
    std::vector<Frame> frames;
    std::uint32_t seed = 5;
    int typed = 0;
    for (int i = 0; i < count; ++i) {
        Frame f;
        if (i % 3 != 2) // every third frame only the noise moves
            ++typed;
        for (int k = 0; k < typed; ++k)
            Letter(f, k);
        for (int y = 29; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) % 5) - 2;
                f.Set(x, y, Rgb(20 + x / 2 + noise, 40 + 2 * (y - 29), 200 - x / 2 - noise));
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

int ChannelError(const std::uint8_t* shown, std::uint32_t c)
{
    return std::max({std::abs(shown[0] - static_cast<int>((c >> 16) & 0xFF)),
        std::abs(shown[1] - static_cast<int>((c >> 8) & 0xFF)), std::abs(shown[2] - static_cast<int>(c & 0xFF))});
}

// Ink beside ground, or ground beside ink.
bool AtEdge(const Frame& f, int x, int y)
{
    const std::uint32_t c = f.At(x, y);
    if (c != kInk && c != kGround)
        return false;
    const std::uint32_t other = c == kInk ? kGround : kInk;
    return (x > 0 && f.At(x - 1, y) == other) || (x + 1 < kW && f.At(x + 1, y) == other)
        || (y > 0 && f.At(x, y - 1) == other) || (y + 1 < kH && f.At(x, y + 1) == other);
}

std::vector<std::int64_t> Times(std::size_t count)
{
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < count; ++i)
        times.push_back(1000000 + static_cast<std::int64_t>(i) * 66667);
    return times;
}

TEST(CompactAnimation, EveryPictureStaysWithinTheToleranceAndEdgesStayExact)
{
    const std::vector<Frame> frames = TypingOverNoise(24);
    const auto times = Times(frames.size());
    lv::MemoryStream out;
    TGIFAnimationWriter writer(out, kW, kH, TGIFQuality::Compact);
    int edges = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        writer.AddFrame(frames[i].Rows(), times[i]);
        // The file holds every frame so far: its last picture is what a player shows now.
        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_FALSE(gif.pictures.empty());
        const lv::test::Rgb& shown = gif.pictures.back();
        int worst = 0, edgeErrors = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int error = ChannelError(shown.at(x, y), frames[i].At(x, y));
                worst = std::max(worst, error);
                if (AtEdge(frames[i], x, y)) {
                    ++edges;
                    edgeErrors += error != 0 ? 1 : 0;
                }
            }
        EXPECT_LE(worst, TGIFAnimationWriter::kCompactTolerance);
        EXPECT_EQ(edgeErrors, 0);
    }
    EXPECT_GT(edges, 1000);
    writer.Finish(times.back() + 66667);

    // The noise makes every frame new to the exact mode; the compact one
    // leaves it out, so the frames where only the noise moved add nothing.
    lv::MemoryStream exact;
    TGIFAnimationWriter exactWriter(exact, kW, kH, TGIFQuality::Exact);
    for (std::size_t i = 0; i < frames.size(); ++i)
        exactWriter.AddFrame(frames[i].Rows(), times[i]);
    exactWriter.Finish(times.back() + 66667);
    EXPECT_EQ(exactWriter.FramesWritten(), frames.size());
    EXPECT_LT(writer.FramesWritten(), frames.size());
    EXPECT_LT(out.data().size(), exact.data().size() * 2 / 3);
}

TEST(CompactAnimation, AFullDiskLeavesAGifOfTheWholeFrames)
{
    const std::vector<Frame> frames = TypingOverNoise(16);
    const auto times = Times(frames.size());
    lv::MemoryStream whole;
    {
        TGIFAnimationWriter writer(whole, kW, kH, TGIFQuality::Compact);
        for (std::size_t i = 0; i < frames.size(); ++i)
            writer.AddFrame(frames[i].Rows(), times[i]);
        writer.Finish(times.back() + 66667);
    }
    const auto all = lv::test::DecodeAnimationWithGiflib(whole.data());
    const std::size_t size = whole.data().size();
    lv::MemoryStream one; // the room the first frame needs
    {
        TGIFAnimationWriter writer(one, kW, kH, TGIFQuality::Compact);
        writer.AddFrame(frames[0].Rows(), times[0]);
    }
    constexpr std::size_t header = 13 + 3 * 256 + 19; // screen, global table, loop extension
    for (std::size_t room : {std::size_t{0}, std::size_t{20}, header, header + 1, header + (size - header) / 3,
             header + (size - header) / 2, size - 40, size - 1}) {
        SCOPED_TRACE("room " + std::to_string(room));
        lv::test::FillingStream disk(room);
        bool refused = false;
        {
            TGIFAnimationWriter writer(disk, kW, kH, TGIFQuality::Compact);
            try {
                for (std::size_t i = 0; i < frames.size(); ++i)
                    writer.AddFrame(frames[i].Rows(), times[i]);
                writer.Finish(times.back() + 66667);
            } catch (const lv::StreamError& e) {
                refused = true;
                EXPECT_STREQ(e.what(), lv::kStreamWriteError);
                EXPECT_THROW(writer.AddFrame(frames[0].Rows(), times.back()), lv::StreamError)
                    << "a writer that failed takes no more frames";
            }
        }
        EXPECT_TRUE(refused);
        if (room < one.data().size())
            continue; // not even the header and a first frame fit
        // The frames that made it are the finished file's first ones, whole.
        const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
        ASSERT_LT(gif.pictures.size(), all.pictures.size());
        for (std::size_t k = 0; k < gif.pictures.size(); ++k)
            EXPECT_EQ(gif.pictures[k].pixels, all.pictures[k].pixels) << "picture " << k;
    }
}

} // namespace

// Two changes far apart, the typing at the top and a window at the bottom,
// between them rows that did not change: apart in time, the upper part
// first for the shortest delay, then the lower one for the rest of the
// frame's time; together where they lie close or grabs come too fast for
// two delays.
TEST(CompactAnimation, ChangesFarApartGoInTwoPartsWhenGrabsLeaveTimeForBoth)
{
    constexpr int w = 200, h = 160;
    struct Case {
        const char* name;
        int lowerTop;          // the first row of the lower change
        std::int64_t interval; // between grabs, microseconds
        bool parts;
    };
    const Case cases[] = {
        {"far apart, 15 a second", 130, 66667, true},
        {"far apart, 30 a second", 130, 33333, false},
        {"close together", 24, 66667, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> before(static_cast<std::size_t>(w) * h, kGround);
        std::vector<std::uint32_t> after = before;
        const auto block = [&](int left, int top, int width, int height) {
            for (int y = top; y < top + height; ++y)
                for (int x = left; x < left + width; ++x)
                    after[static_cast<std::size_t>(y) * w + x] = kInk;
        };
        block(10, 4, 20, 8);
        block(150, c.lowerTop, 40, 12);
        const std::int64_t t0 = 1000000, t1 = t0 + c.interval, end = t1 + c.interval;
        lv::MemoryStream out;
        TGIFAnimationWriter writer(out, w, h, TGIFQuality::Compact);
        writer.AddFrame({reinterpret_cast<const std::uint8_t*>(before.data()), 4 * std::size_t{w}}, t0);
        writer.AddFrame({reinterpret_cast<const std::uint8_t*>(after.data()), 4 * std::size_t{w}}, t1);
        writer.Finish(end);

        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_EQ(gif.pictures.size(), c.parts ? 3U : 2U);
        const auto shows = [&](const lv::test::Rgb& picture, const std::vector<std::uint32_t>& frame) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (ChannelError(picture.at(x, y), frame[static_cast<std::size_t>(y) * w + x]) != 0)
                        return false;
            return true;
        };
        EXPECT_TRUE(shows(gif.pictures.back(), after));
        int total = 0;
        for (const int delay : gif.delays)
            total += delay;
        EXPECT_EQ(total, (end - t0 + 5000) / 10000) << "the parts take no time of their own";
        if (!c.parts)
            continue;
        // The upper part alone: its rectangle holds the upper change only.
        EXPECT_EQ(gif.rects[1], (std::array<int, 4>{10, 4, 20, 8}));
        EXPECT_EQ(gif.rects[2], (std::array<int, 4>{150, c.lowerTop, 40, 12}));
        EXPECT_EQ(gif.delays[1], TGIFAnimationWriter::kMinDelayCs);
        std::vector<std::uint32_t> upperOnly = before;
        for (int y = 4; y < 12; ++y)
            for (int x = 10; x < 30; ++x)
                upperOnly[static_cast<std::size_t>(y) * w + x] = kInk;
        EXPECT_TRUE(shows(gif.pictures[1], upperOnly));
    }
}
