// The animated GIF writer, checked through giflib: every frame drawn over the
// ones before must give back the source frame at that moment, the delays must
// follow the timestamps, and a target that fills up must still hold a GIF.
#include "gif/GIFAnimationWriter.h"
#include "platform/Errors.h"
#include "GifTestSupport.h"
#include "support/Decoders.h"
#include "support/FillingStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using lv::gif::TFrameRows;
using lv::gif::TGIFAnimationWriter;

// One source frame: 32-bit pixels, blue in the low byte; the top byte is
// filled with noise, as a grab may leave it, and must not count as a change.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Frame(int w, int h, std::uint32_t colour) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
    void Set(int x, int y, std::uint32_t colour) { pixels[static_cast<std::size_t>(y) * width + x] = colour; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
    void FillRect(int left, int top, int w, int h, std::uint32_t colour)
    {
        for (int y = std::max(top, 0); y < std::min(top + h, height); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, width); ++x)
                Set(x, y, colour);
    }
    bool SameAs(const Frame& other) const
    {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if ((pixels[i] & 0xFFFFFF) != (other.pixels[i] & 0xFFFFFF))
                return false;
        return true;
    }
    TFrameRows Rows() const
    {
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), 4 * static_cast<std::size_t>(width)};
    }
};

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(r) << 16);
}

std::uint32_t WithNoise(std::uint32_t colour, std::uint32_t seed)
{
    return colour | ((seed * 2654435761u) & 0xFF000000u);
}

// The scenes. Each makes `count` frames of w × h.
std::vector<Frame> MovingBox(int w, int h, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame f(w, h, Rgb(240, 240, 240));
        f.FillRect(3 * i, 2 * i + 5, 20, 15, Rgb(200, 30, 30));
        f.FillRect(3 * i + 4, 2 * i + 9, 6, 4, Rgb(20, 20, 90));
        frames.push_back(std::move(f));
    }
    return frames;
}

// Glyph-like blots appear one per frame on a line, in a few greys of
// antialiasing, and a cursor block moves along; every fourth frame is the
// same as the one before (nothing typed).
std::vector<Frame> Typing(int w, int h, int count)
{
    std::vector<Frame> frames;
    Frame page(w, h, Rgb(255, 255, 255));
    std::uint32_t seed = 7;
    int column = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 4 != 3) {
            const int left = 2 + 7 * (column % 9), top = 3 + 12 * (column / 9);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 6; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    const int level = static_cast<int>((seed >> 16) % 5); // 0 white .. 4 black
                    if (level > 0)
                        page.Set(left + x, top + y, Rgb(255 - 60 * level, 255 - 60 * level, 255 - 58 * level));
                }
            ++column;
        }
        frames.push_back(page);
        frames.back().FillRect(2 + 7 * (column % 9), 3 + 12 * (column / 9), 6, 10, Rgb(30, 160, 30));
    }
    return frames;
}

std::vector<Frame> Still(int w, int h, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame f(w, h, Rgb(10, 20, 30));
        f.FillRect(5, 5, 10, 10, Rgb(250, 200, 0));
        for (auto& p : f.pixels)
            p = WithNoise(p, static_cast<std::uint32_t>(i + 1)); // only the unused byte moves
        frames.push_back(std::move(f));
    }
    return frames;
}

// Every pixel changes every frame; each frame has its own 64 colours.
std::vector<Frame> AllChange(int w, int h, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame f(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int k = (x + 3 * y) % 64;
                f.Set(x, y, Rgb(4 * k, 255 - 4 * k, (50 * i + k) % 256));
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

// 4096 colours and more: a gradient that slides.
std::vector<Frame> ManyColours(int w, int h, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame f(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f.Set(x, y, Rgb((x * 255) / (w - 1), (y * 255) / (h - 1), ((x + y + 4 * i) * 3) % 256));
        frames.push_back(std::move(f));
    }
    return frames;
}

std::vector<std::uint8_t> Record(lv::Stream& out, const std::vector<Frame>& frames, const std::vector<std::int64_t>& times,
    std::int64_t endUs)
{
    TGIFAnimationWriter writer(out, frames[0].width, frames[0].height);
    for (std::size_t i = 0; i < frames.size(); ++i)
        writer.AddFrame(frames[i].Rows(), times[i]);
    writer.Finish(endUs);
    return {};
}

std::vector<std::int64_t> EvenTimes(std::size_t count, std::int64_t stepUs, std::int64_t startUs = 123456789)
{
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < count; ++i)
        times.push_back(startUs + static_cast<std::int64_t>(i) * stepUs);
    return times;
}

// The frames a player would show one after the other: a frame equal to the
// one before it shows nothing new.
std::vector<std::size_t> DistinctFrames(const std::vector<Frame>& frames)
{
    std::vector<std::size_t> shown{0};
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (!frames[i].SameAs(frames[i - 1]))
            shown.push_back(i);
    return shown;
}

// The largest difference of one channel between a decoded picture and the source.
int WorstChannelError(const lv::test::Rgb& picture, const Frame& source)
{
    int worst = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint32_t c = source.At(x, y);
            const std::uint8_t* p = picture.at(x, y);
            worst = std::max({worst, std::abs(p[0] - static_cast<int>((c >> 16) & 0xFF)),
                std::abs(p[1] - static_cast<int>((c >> 8) & 0xFF)), std::abs(p[2] - static_cast<int>(c & 0xFF))});
        }
    return worst;
}

struct SceneCase {
    const char* name;
    std::function<std::vector<Frame>(int, int, int)> make;
    int width, height, count;
    int tolerance; // 0: every frame exact (at most 255 colours changing at a time)
};

class AnimationScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(AnimationScenes, EveryFrameDecodesToItsSource)
{
    const SceneCase& c = GetParam();
    const std::vector<Frame> frames = c.make(c.width, c.height, c.count);
    const auto times = EvenTimes(frames.size(), 66667);
    lv::MemoryStream out;
    Record(out, frames, times, times.back() + 66667);

    const lv::test::DecodedAnimation gif = lv::test::DecodeAnimationWithGiflib(out.data());
    const std::vector<std::size_t> shown = DistinctFrames(frames);
    ASSERT_EQ(gif.pictures.size(), shown.size());
    EXPECT_EQ(gif.screenWidth, c.width);
    EXPECT_EQ(gif.screenHeight, c.height);
    EXPECT_EQ(gif.loopCount, 0) << "NETSCAPE2.0 must loop for ever";
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_LE(WorstChannelError(gif.pictures[k], frames[shown[k]]), c.tolerance)
            << c.name << ": picture " << k << " (source frame " << shown[k] << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenes, AnimationScenes,
    ::testing::Values(SceneCase{"moving box", MovingBox, 90, 70, 12, 0},
        SceneCase{"typing", Typing, 70, 40, 20, 0},
        SceneCase{"still", Still, 30, 30, 6, 0},
        SceneCase{"all change", AllChange, 64, 48, 5, 0},
        SceneCase{"many colours", ManyColours, 96, 64, 4, 32}),
    [](const auto& param) {
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(AnimationWriter, MovingBoxSendsOnlyTheChangedRectangleWithTheGlobalTable)
{
    const std::vector<Frame> frames = MovingBox(90, 70, 6);
    const auto times = EvenTimes(frames.size(), 50000);
    lv::MemoryStream out;
    Record(out, frames, times, times.back() + 50000);
    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_EQ(gif.rects.size(), frames.size());
    EXPECT_EQ(gif.rects[0], (std::array<int, 4>{0, 0, 90, 70}));
    for (std::size_t k = 1; k < gif.rects.size(); ++k) {
        // The box moves 3 right and 2 down: old and new place together.
        EXPECT_EQ(gif.rects[k], (std::array<int, 4>{3 * static_cast<int>(k) - 3, 2 * static_cast<int>(k) + 3, 23, 17}))
            << "frame " << k;
        EXPECT_FALSE(gif.localTable[k]) << "the first frame's colours serve frame " << k;
    }
}

// The global table hands out its free entries to a frame with a few new
// colours; a frame bringing many would fill it for good and gets a local
// table instead. Either way the colours are exact.
TEST(AnimationWriter, FewNewColoursJoinTheGlobalTableManyGetALocalOne)
{
    struct Case {
        int newColours;
        bool local;
    };
    for (const Case c : {Case{1, false}, Case{40, false}, Case{120, true}}) {
        SCOPED_TRACE(std::to_string(c.newColours) + " new colours");
        std::vector<Frame> frames = MovingBox(40, 30, 2);
        frames.push_back(frames.back());
        for (int i = 0; i < c.newColours; ++i)
            frames.back().Set(i % 40, 25 + i / 40, Rgb(1, 2, i)); // colours the first frames did not have
        frames.push_back(frames.back());
        frames.back().Set(0, 29, Rgb(1, 2, 0)); // one of them again, alone
        const auto times = EvenTimes(frames.size(), 100000);
        lv::MemoryStream out;
        Record(out, frames, times, times.back() + 100000);
        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_EQ(gif.localTable.size(), 4u);
        EXPECT_FALSE(gif.localTable[1]);
        EXPECT_EQ(gif.localTable[2], c.local);
        EXPECT_FALSE(gif.localTable[3]) << "a colour already there, or one alone, is served by the global table";
        for (std::size_t k = 0; k < frames.size(); ++k)
            EXPECT_EQ(WorstChannelError(gif.pictures[k], frames[k]), 0) << "picture " << k;
    }
}

// Text on a page brings hundreds of antialiasing shades, but the page and
// the ink cover most pixels: those two stay exact, the shades come close.
TEST(AnimationWriter, DominantColoursStayExactAmongManyShades)
{
    const std::uint32_t page = Rgb(255, 255, 255), ink = Rgb(20, 20, 20);
    std::vector<Frame> frames{Frame(120, 80, Rgb(0, 0, 60)), Frame(120, 80, page)};
    Frame& text = frames[1];
    int shade = 0;
    for (int y = 2; y < 78; y += 4)
        for (int x = 2; x < 118; x += 3) {
            text.Set(x, y, ink);
            text.Set(x + 1, y, ink);
            // Hundreds of shades, one pixel each, most of them close to the
            // page: the octree's deepest branches, folded first.
            text.Set(x, y + 1, Rgb(230 + shade % 25, 230 + (shade * 7) % 25, 230 + (shade * 13) % 25));
            text.Set(x + 1, y + 1, Rgb(100 + shade % 150, 90 + (shade * 7) % 160, 80 + (shade * 13) % 170));
            ++shade;
        }
    ASSERT_GT(shade, 600);
    lv::MemoryStream out;
    Record(out, frames, EvenTimes(2, 100000), 300000);
    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_EQ(gif.pictures.size(), 2u);
    int inexact = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t c = text.At(x, y);
            if (c != page && c != ink)
                continue;
            const std::uint8_t* p = gif.pictures[1].at(x, y);
            inexact += (p[0] != ((c >> 16) & 0xFF) || p[1] != ((c >> 8) & 0xFF) || p[2] != (c & 0xFF)) ? 1 : 0;
        }
    EXPECT_EQ(inexact, 0);
    EXPECT_LE(WorstChannelError(gif.pictures[1], text), 40);
}

// A still screen with more colours than a table holds: the first frame
// shows some approximated, the frames after it send those pixels again with
// their exact colours, a table's worth each, until the picture is exact. A
// photograph's thousands of colours would cost more than the picture sent
// again that way: it is brought closer instead (next test).
TEST(AnimationWriter, ApproximatedPixelsAreSentAgainUntilAStillScreenIsExact)
{
    struct Case {
        int colours;
        bool becomesExact;
    };
    for (const Case c : {Case{300, true}, Case{900, true}, Case{3000, false}}) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours");
        Frame still(80, 60, Rgb(250, 250, 250));
        for (int i = 0; i < c.colours; ++i)
            still.Set(i % 80, i / 80, Rgb(i % 7 * 30, (i / 7) % 16 * 16, i / 112 * 9));
        const std::vector<Frame> frames(8, still);
        const auto times = EvenTimes(frames.size(), 66667);
        lv::MemoryStream out;
        TGIFAnimationWriter writer(out, 80, 60);
        for (std::size_t i = 0; i < frames.size(); ++i)
            writer.AddFrame(frames[i].Rows(), times[i]);
        writer.Finish(times.back() + 66667);
        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_FALSE(gif.pictures.empty());
        EXPECT_GT(WorstChannelError(gif.pictures[0], still), 0) << "the first frame cannot be exact";
        if (c.becomesExact) {
            EXPECT_EQ(WorstChannelError(gif.pictures.back(), still), 0);
            EXPECT_LE(gif.pictures.size(), 1 + static_cast<std::size_t>(c.colours) / 200);
        } else {
            EXPECT_GT(gif.pictures.size(), 1u);
            EXPECT_LT(WorstChannelError(gif.pictures.back(), still), WorstChannelError(gif.pictures[0], still));
        }
        EXPECT_EQ(writer.FramesWritten() + writer.FramesUnchanged(), frames.size());
    }
}

// The squared error of each pixel of a decoded picture, summed over the channels.
std::vector<int> SquaredErrors(const lv::test::Rgb& picture, const Frame& source)
{
    std::vector<int> errors;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint32_t c = source.At(x, y);
            const std::uint8_t* p = picture.at(x, y);
            const int r = p[0] - static_cast<int>((c >> 16) & 0xFF), g = p[1] - static_cast<int>((c >> 8) & 0xFF),
                      b = p[2] - static_cast<int>(c & 0xFF);
            errors.push_back(r * r + g * g + b * b);
        }
    return errors;
}

double Psnr(const std::vector<int>& errors)
{
    double sum = 0;
    for (const int e : errors)
        sum += e;
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(errors.size()) / sum);
}

// A photograph on a page: thousands of colours, a noisy gradient red on the
// left beside blue on the right, and a line of ink above and below it.
constexpr std::uint32_t kPage = Rgb(255, 255, 255), kInk = Rgb(20, 20, 30);
Frame Photograph()
{
    constexpr int w = 161, h = 97;
    Frame still(w, h, kPage);
    std::uint32_t seed = 12345;
    for (int y = 8; y < 88; ++y)
        for (int x = 6; x < 150; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) % 7) - 3;
            const int red = x < 78 ? 150 + x + noise : 20 + y / 2 + noise;
            const int green = 40 + y + noise / 2;
            const int blue = x < 78 ? 30 + y / 3 - noise : 120 + x / 2 + noise;
            still.Set(x, y, Rgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)));
        }
    for (int x = 2; x < w - 2; x += 3)
        still.Set(x, 2, kInk), still.Set(x + 1, 94, kInk);
    return still;
}

// A photograph on a still screen, far too many colours to send again
// exactly: each still frame brings pixels closer with a table chosen for
// what is still off, never a pixel further off, until the picture is close;
// the page and the ink, few colours, stay exact throughout.
TEST(AnimationWriter, AStillPhotographComesCloserFrameAfterFrame)
{
    const std::uint32_t page = kPage, ink = kInk;
    const Frame still = Photograph();
    const std::vector<Frame> frames(12, still);
    const auto times = EvenTimes(frames.size(), 66667);
    lv::MemoryStream out;
    Record(out, frames, times, times.back() + 66667);

    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_GE(gif.pictures.size(), 3u) << "the still frames bring the photograph closer";
    std::vector<int> before = SquaredErrors(gif.pictures[0], still);
    EXPECT_LT(Psnr(before), 45.0) << "the first frame cannot be close";
    for (std::size_t k = 0; k < gif.pictures.size(); ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        const std::vector<int> now = SquaredErrors(gif.pictures[k], still);
        int risen = 0, plainOff = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            risen += now[i] > before[i] ? 1 : 0;
            const std::uint32_t c = still.pixels[i] & 0xFFFFFF;
            plainOff += (c == page || c == ink) && now[i] != 0 ? 1 : 0;
        }
        EXPECT_EQ(risen, 0) << "no pixel may go further off";
        EXPECT_EQ(plainOff, 0) << "the page and the ink stay exact";
        if (k > 0) {
            EXPECT_GT(Psnr(now), Psnr(before)) << "each frame must bring the picture closer";
        }
        before = now;
    }
    EXPECT_GE(Psnr(before), 45.0);
}

// A change while a photograph is being brought closer goes first, exact
// where its colours fit, and the refinement goes on after it from what the
// viewer shows, without a pixel going further off.
TEST(AnimationWriter, AChangeGoesBeforeTheRefinement)
{
    const Frame still = Photograph();
    Frame changed = still;
    changed.FillRect(40, 30, 50, 20, Rgb(200, 30, 30)); // over the photograph
    changed.FillRect(60, 35, 10, 10, Rgb(20, 20, 90));
    std::vector<Frame> frames{still, still, changed};
    for (int i = 0; i < 8; ++i)
        frames.push_back(changed);
    const auto times = EvenTimes(frames.size(), 66667);
    lv::MemoryStream out;
    Record(out, frames, times, times.back() + 66667);

    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_GE(gif.pictures.size(), 4u);
    const std::vector<int> refined = SquaredErrors(gif.pictures[1], still);
    EXPECT_GT(Psnr(refined), Psnr(SquaredErrors(gif.pictures[0], still))) << "the first still frame refines";
    std::vector<int> before = SquaredErrors(gif.pictures[2], changed);
    int blockOff = 0, risen = 0;
    for (int y = 0; y < changed.height; ++y)
        for (int x = 0; x < changed.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(changed.width) + x;
            const bool inBlock = x >= 40 && x < 90 && y >= 30 && y < 50;
            blockOff += inBlock && before[i] != 0 ? 1 : 0;
            risen += !inBlock && before[i] > refined[i] ? 1 : 0;
        }
    EXPECT_EQ(blockOff, 0) << "the change is shown exactly at once";
    EXPECT_EQ(risen, 0) << "the change leaves the rest as it was";
    for (std::size_t k = 3; k < gif.pictures.size(); ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        const std::vector<int> now = SquaredErrors(gif.pictures[k], changed);
        int worse = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            worse += now[i] > before[i] ? 1 : 0;
        EXPECT_EQ(worse, 0);
        EXPECT_GT(Psnr(now), Psnr(before));
        before = now;
    }
}

// Delays follow the clock: each frame lasts until the next frame that shows
// something new, rounded to centiseconds so that the rounding never adds up.
// Grabs closer than the shortest delay a player keeps get that delay, and
// the frames after them give the time back.
TEST(AnimationWriter, DelaysFollowTheTimestamps)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> offsetsUs; // from the first grab; the last one is the end
        bool onTheClock; // every frame ends exactly on its rounded clock time
    };
    const Case cases[] = {
        {"15 fps", {0, 66667, 133333, 200000, 266667, 333333, 400000, 466667, 533333}, true},
        {"30 fps, every third delay one longer", {0, 33333, 66667, 100000, 133333, 166667, 200000, 233333}, true},
        {"jitter and a late grab", {0, 61000, 140000, 199000, 480000, 541000, 605000}, true},
        {"grabs closer than the shortest delay", {0, 4000, 9000, 40000, 45000, 100000}, false},
        {"one grab close behind another, then regular", {0, 5000, 66667, 133333, 200000, 266667}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t count = c.offsetsUs.size() - 1;
        const std::vector<Frame> frames = MovingBox(50, 40, static_cast<int>(count));
        std::vector<std::int64_t> times;
        for (std::size_t i = 0; i < count; ++i)
            times.push_back(1000000 + c.offsetsUs[i]);
        lv::MemoryStream out;
        Record(out, frames, times, 1000000 + c.offsetsUs.back());
        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_EQ(gif.delays.size(), count);
        int sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_GE(gif.delays[i], TGIFAnimationWriter::kMinDelayCs) << "frame " << i;
            sum += gif.delays[i];
            const auto endCs = static_cast<int>((c.offsetsUs[i + 1] + 5000) / 10000);
            if (c.onTheClock) {
                EXPECT_EQ(sum, endCs) << "frame " << i;
            }
        }
        const auto totalCs = static_cast<int>((c.offsetsUs.back() + 5000) / 10000);
        EXPECT_EQ(sum, totalCs);
    }
}

TEST(AnimationWriter, UnchangedFramesLengthenTheFrameBefore)
{
    const std::vector<Frame> frames = Still(20, 20, 10);
    const auto times = EvenTimes(frames.size(), 100000);
    lv::MemoryStream out;
    TGIFAnimationWriter writer(out, 20, 20);
    for (std::size_t i = 0; i < frames.size(); ++i)
        writer.AddFrame(frames[i].Rows(), times[i]);
    writer.Finish(times.back() + 100000);
    EXPECT_EQ(writer.FramesWritten(), 1u);
    EXPECT_EQ(writer.FramesUnchanged(), 9u);
    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_EQ(gif.delays.size(), 1u);
    EXPECT_EQ(gif.delays[0], 100);
}

// Whatever ends the program, every frame added is in the file and the file
// is a whole GIF: read back after each frame, without Finish() or the
// destructor, it shows every frame so far, the newest last, and its delays
// cover the time up to the last frame added, a still screen's included.
TEST(AnimationWriter, TheFileHoldsEveryFrameAddedAtOnce)
{
    std::vector<Frame> frames = MovingBox(60, 40, 3);
    for (int i = 0; i < 4; ++i)
        frames.push_back(frames.back()); // a still screen for a while
    frames.push_back(MovingBox(60, 40, 4).back());
    const auto times = EvenTimes(frames.size(), 250000);
    lv::MemoryStream out;
    TGIFAnimationWriter writer(out, 60, 40);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("after frame " + std::to_string(i));
        writer.AddFrame(frames[i].Rows(), times[i]);
        if (i == 0 || !frames[i].SameAs(frames[i - 1]))
            ++shown;
        const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
        ASSERT_EQ(gif.pictures.size(), shown);
        EXPECT_EQ(WorstChannelError(gif.pictures.back(), frames[i]), 0);
        int sum = 0;
        for (const int d : gif.delays)
            sum += d;
        // The newest frame has lasted until this grab; one just come, the shortest delay.
        const int sinceFirst = static_cast<int>((times[i] - times[0]) / 10000);
        const bool justCome = i == 0 || !frames[i].SameAs(frames[i - 1]);
        EXPECT_EQ(sum, sinceFirst + (justCome ? TGIFAnimationWriter::kMinDelayCs : 0));
    }
    writer.Finish(times.back() + 250000);
    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    EXPECT_EQ(gif.delays, (std::vector<int>{25, 25, 125, 25}));
}

// Nothing to show: the header, the loop and the trailer (no decoder has
// anything to draw, giflib calls it a file without images).
TEST(AnimationWriter, AFileWithoutFramesIsHeaderLoopAndTrailer)
{
    lv::MemoryStream out;
    {
        TGIFAnimationWriter writer(out, 8, 8);
        writer.Finish(0);
    }
    // The global table is there from the start, all black: its entries are
    // filled in as colours come.
    std::vector<std::uint8_t> expected = {'G', 'I', 'F', '8', '9', 'a', 8, 0, 8, 0, 0xF7, 0, 0};
    expected.resize(expected.size() + 3 * 256, 0);
    const std::vector<std::uint8_t> loopAndTrailer = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.',
        '0', 3, 1, 0, 0, 0, 0x3B};
    expected.insert(expected.end(), loopAndTrailer.begin(), loopAndTrailer.end());
    EXPECT_EQ(out.data(), expected);
}

TEST(AnimationWriter, DestroyedUnfinishedTheFileEndsWithTheFramesGiven)
{
    const std::vector<Frame> frames = MovingBox(40, 30, 4);
    lv::MemoryStream out;
    {
        TGIFAnimationWriter writer(out, 40, 30);
        for (std::size_t i = 0; i < frames.size(); ++i)
            writer.AddFrame(frames[i].Rows(), static_cast<std::int64_t>(i) * 100000);
    }
    const auto gif = lv::test::DecodeAnimationWithGiflib(out.data());
    ASSERT_EQ(gif.pictures.size(), frames.size());
    EXPECT_EQ(WorstChannelError(gif.pictures.back(), frames.back()), 0);
}

// A disk that fills up at any point: the error comes out as the stream's
// write error, and what is on the disk is a GIF of the frames written whole.
TEST(AnimationWriter, AFullDiskLeavesAGifOfTheWholeFrames)
{
    const std::vector<Frame> frames = Typing(70, 40, 16);
    const auto times = EvenTimes(frames.size(), 66667);
    lv::MemoryStream whole;
    Record(whole, frames, times, times.back() + 66667);
    const std::size_t size = whole.data().size();
    const std::vector<std::size_t> shown = DistinctFrames(frames);

    constexpr std::size_t header = 13 + 3 * 256 + 19; // screen, global table, loop extension
    const std::size_t framesBytes = size - header;
    for (std::size_t room : {std::size_t{0}, std::size_t{5}, std::size_t{20}, header, header + 1, header + framesBytes / 3,
             header + framesBytes / 2, size - 40, size - 1}) {
        SCOPED_TRACE("room " + std::to_string(room));
        lv::test::FillingStream disk(room);
        bool refused = false;
        {
            TGIFAnimationWriter writer(disk, 70, 40);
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
        if (room <= header + 20)
            continue; // not even the header and a first frame fit
        const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
        EXPECT_LT(gif.pictures.size(), shown.size());
        for (std::size_t k = 0; k < gif.pictures.size(); ++k)
            EXPECT_EQ(WorstChannelError(gif.pictures[k], frames[shown[k]]), 0) << "picture " << k;
    }
}

// The bytes of finished recordings, to notice any change in what the writer
// writes: global entries handed out, local tables, frames sent again,
// transparency and delays on an uneven clock.
TEST(AnimationWriter, GoldenBytesOfFinishedRecordings)
{
    Frame approximated(80, 60, Rgb(250, 250, 250));
    for (int i = 0; i < 900; ++i)
        approximated.Set(i % 80, i / 80, Rgb(i % 7 * 30, (i / 7) % 16 * 16, i / 112 * 9));
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"typing", Typing(70, 40, 20), 0xf2fd56aa8c1ecfecull},
        {"moving box", MovingBox(90, 70, 12), 0x2561a2a76290ca0dull},
        {"all change", AllChange(64, 48, 5), 0x4fd86743345683e2ull},
        {"many colours", ManyColours(96, 64, 4), 0xb6ba352c3421beb2ull},
        {"approximated, then still", std::vector<Frame>(8, approximated), 0xe06318d1b1a6dc20ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> times;
        std::int64_t t = 5000000;
        for (std::size_t i = 0; i < c.frames.size(); ++i, t += 33333 + 17000 * static_cast<std::int64_t>(i % 3))
            times.push_back(t);
        lv::MemoryStream out;
        Record(out, c.frames, times, t + 4000);
        EXPECT_EQ(lv::gif::test::Fnv1a(out.data()), c.hash);
    }
}

TEST(AnimationWriter, RefusesSizesAGifCannotHold)
{
    lv::MemoryStream out;
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{70000, 5}, std::pair{-1, -1}})
        EXPECT_THROW(TGIFAnimationWriter(out, w, h), lv::InvalidGraphic) << w << " x " << h;
}

} // namespace
