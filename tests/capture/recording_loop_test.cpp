// The grab loop of a recording against a clock of the test's own: how many
// grabs, when, and what the file says about them.
#include "capture/RecordingLoop.h"
#include "platform/Errors.h"
#include "support/Decoders.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr int kW = 24, kH = 16;
// The fake clock lets grabs come faster than any encoder: with a slot for
// every grab none is skipped.
constexpr std::size_t kSlots = 64;

// Time moves only when the loop sleeps or a grab takes its time.
class FakeClock final : public lv::IRecordingClock {
public:
    std::int64_t NowUs() override { return now; }
    void SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop) override
    {
        if (!stop.load())
            now = std::max(now, timeUs);
    }
    std::int64_t now = 5000000;
};

struct Scene {
    FakeClock clock;
    std::int64_t grabCostUs = 1000;
    std::vector<std::int64_t> grabTimes;
    int throwAt = -1;         // the grab that fails
    int stopAfter = -1;       // the grab after which a stop is asked for
    std::atomic<bool> stop{false};

    lv::Bitmap Grab()
    {
        const int n = static_cast<int>(grabTimes.size());
        if (n == throwAt)
            throw lv::OutOfResourcesError();
        grabTimes.push_back(clock.now);
        clock.now += grabCostUs;
        // 24 bits, as a grab of another depth would come: the loop widens it.
        lv::Bitmap frame(kW, kH, lv::PixelFormat::Bits24);
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = frame.row(y);
            row[3 * (n % kW) + 2] = 0xFF; // a red dot that moves right
        }
        if (n + 1 == stopAfter)
            stop = true;
        return frame;
    }
};

TEST(RecordingLoop, GrabsOnTheTicksAndTheFileLastsTheDuration)
{
    struct Case {
        const char* name;
        int fps;
        std::int64_t grabCostUs;
        std::vector<std::int64_t> expectedOffsetsUs; // of each grab from the first
    };
    const Case cases[] = {
        {"10 fps, quick grabs", 10, 1000, {0, 100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000}},
        // A grab that takes 2.5 ticks: the loop goes on at the next tick ahead.
        {"10 fps, slow grabs", 10, 250000, {0, 300000, 600000, 900000}},
        {"4 fps", 4, 1000, {0, 250000, 500000, 750000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.grabCostUs = c.grabCostUs;
        lv::MemoryStream file;
        lv::gif::TGIFRecordingEncoder encoder(file, kW, kH, kSlots);
        const std::int64_t start = scene.clock.now;
        const lv::TRecordingResult r =
            lv::RecordFrames([&] { return scene.Grab(); }, encoder, c.fps, 1000000, scene.stop, scene.clock);
        std::vector<std::int64_t> offsets;
        for (const std::int64_t t : scene.grabTimes)
            offsets.push_back(t - start);
        EXPECT_EQ(offsets, c.expectedOffsetsUs);
        EXPECT_EQ(r.grabbed, c.expectedOffsetsUs.size());
        EXPECT_EQ(r.skipped, 0u);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.durationUs, 1000000);
        const auto gif = lv::test::DecodeAnimationWithGiflib(file.data());
        ASSERT_EQ(gif.pictures.size(), c.expectedOffsetsUs.size());
        int total = 0;
        for (const int d : gif.delays)
            total += d;
        EXPECT_EQ(total, 100);
        for (std::size_t k = 0; k < gif.pictures.size(); ++k)
            EXPECT_EQ(gif.pictures[k].at(static_cast<int>(k), 0)[0], 0xFF) << "picture " << k;
    }
}

TEST(RecordingLoop, AStopEndsTheFileAtTheStop)
{
    Scene scene;
    scene.stopAfter = 3;
    lv::MemoryStream file;
    lv::gif::TGIFRecordingEncoder encoder(file, kW, kH, kSlots);
    const lv::TRecordingResult r =
        lv::RecordFrames([&] { return scene.Grab(); }, encoder, 10, 10000000, scene.stop, scene.clock);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.grabbed, 3u);
    EXPECT_EQ(r.durationUs, 201000); // the third grab ended at 0.201 s
    const auto gif = lv::test::DecodeAnimationWithGiflib(file.data());
    ASSERT_EQ(gif.pictures.size(), 3u);
    EXPECT_EQ(gif.delays, (std::vector<int>{10, 10, 2}));
}

// A stop asked for before the loop began (Ctrl+C at once, the program closed
// while it waited) still leaves a GIF: one frame, which a decoder takes.
TEST(RecordingLoop, AStopBeforeTheFirstGrabStillGetsOneFrame)
{
    Scene scene;
    scene.stop = true;
    lv::MemoryStream file;
    lv::gif::TGIFRecordingEncoder encoder(file, kW, kH, kSlots);
    const lv::TRecordingResult r =
        lv::RecordFrames([&] { return scene.Grab(); }, encoder, 10, 10000000, scene.stop, scene.clock);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.grabbed, 1u);
    EXPECT_EQ(lv::test::DecodeAnimationWithGiflib(file.data()).pictures.size(), 1u);
}

TEST(RecordingLoop, AFailedGrabStillLeavesAFileOfTheFramesBefore)
{
    Scene scene;
    scene.throwAt = 4;
    lv::MemoryStream file;
    lv::gif::TGIFRecordingEncoder encoder(file, kW, kH, kSlots);
    EXPECT_THROW(lv::RecordFrames([&] { return scene.Grab(); }, encoder, 10, 10000000, scene.stop, scene.clock),
        lv::OutOfResourcesError);
    const auto gif = lv::test::DecodeAnimationWithGiflib(file.data());
    EXPECT_EQ(gif.pictures.size(), 4u);
}

} // namespace
