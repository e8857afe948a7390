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
