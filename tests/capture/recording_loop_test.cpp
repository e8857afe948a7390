// The grab loop of a recording against a clock of the test's own: how many
// grabs, when, and what the file says about them.
#include "capture/RecordingLoop.h"
#include "gif/GIFAnimationWriter.h"
#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/GatedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

constexpr int kW = 24, kH = 16;

// The encoder's writer: a GIF of the test's frame size into `target`.
std::unique_ptr<lv::IAnimationWriter> GifWriter(lv::Stream& target)
{
    return std::make_unique<lv::gif::TGIFAnimationWriter>(target, kW, kH);
}
// The fake clock lets grabs come faster than any encoder: with a slot for
// every grab none is skipped.
constexpr std::size_t kSlots = 64;

// Time moves only when the loop sleeps or a grab takes its time. A stalled
// disk, when there is one, is let go once the loop sleeps to `openDiskAtUs`.
class FakeClock final : public lv::IRecordingClock {
public:
    std::int64_t NowUs() override { return now; }
    void SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop) override
    {
        if (!stop.load())
            now = std::max(now, timeUs);
        if (stalledDisk != nullptr && now >= openDiskAtUs)
            stalledDisk->Open();
    }
    std::int64_t now = 5000000;
    lv::test::GatedStream* stalledDisk = nullptr;
    std::int64_t openDiskAtUs = 0;
};

struct Scene {
    FakeClock clock;
    std::int64_t grabCostUs = 1000;
    std::vector<std::int64_t> grabTimes;
    int throwAt = -1;         // the grab that fails
    int stopAfter = -1;       // the grab after which a stop is asked for
    std::set<int> unchangedAt; // grabs that say the area did not change
    std::set<int> spoiltAt;    // grabs that write the slot and then say it must not be shown
    std::atomic<bool> stop{false};

    lv::GrabOutcome Grab(lv::Bitmap& frame)
    {
        const int n = static_cast<int>(grabTimes.size());
        if (n == throwAt)
            throw lv::OutOfResourcesError();
        grabTimes.push_back(clock.now);
        clock.now += grabCostUs;
        if (unchangedAt.count(n) != 0)
            return lv::GrabOutcome::Repeat;
        if (spoiltAt.count(n) != 0) {
            std::memset(frame.bits(), 0xFF, frame.byteSize()); // white: no red bar at all
            return lv::GrabOutcome::Spoilt;
        }
        // The slot still holds an older frame: every byte is written.
        std::memset(frame.bits(), 0, frame.byteSize());
        for (int y = 0; y < kH; ++y)
            frame.row(y)[4 * (n % kW) + 2] = 0xFF; // a red bar that moves right
        if (n + 1 == stopAfter)
            stop = true;
        return lv::GrabOutcome::Fresh;
    }
    lv::GrabFunction Function()
    {
        return [this](lv::Bitmap& frame) { return Grab(frame); };
    }
};

TEST(RecordingLoop, GrabsOnTheTicksAndTheFileLastsTheDuration)
{
    struct Case {
        const char* name;
        int fps;
        std::int64_t grabCostUs;
        std::vector<std::int64_t> expectedOffsetsUs; // of each grab from the first
        std::size_t expectedSkipped;
    };
    const Case cases[] = {
        {"10 fps, quick grabs", 10, 1000, {0, 100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000},
            0},
        // A grab that takes 2.5 ticks: the loop goes on at the next tick
        // ahead, and the ticks that passed meanwhile are frames skipped.
        {"10 fps, slow grabs", 10, 250000, {0, 300000, 600000, 900000}, 6},
        {"4 fps", 4, 1000, {0, 250000, 500000, 750000}, 0},
        // Slower than the whole recording: the one frame, the rest skipped.
        {"10 fps, a grab of 1.5 s", 10, 1500000, {0}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.grabCostUs = c.grabCostUs;
        lv::MemoryStream file;
        lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
        const std::int64_t start = scene.clock.now;
        const lv::TRecordingResult r =
            lv::RecordFrames(scene.Function(), encoder, c.fps, 1000000, scene.stop, scene.clock);
        std::vector<std::int64_t> offsets;
        for (const std::int64_t t : scene.grabTimes)
            offsets.push_back(t - start);
        EXPECT_EQ(offsets, c.expectedOffsetsUs);
        // Every tick of the second was due; the ones not grabbed are skipped.
        EXPECT_EQ(r.frames, static_cast<std::size_t>(c.fps));
        EXPECT_EQ(r.skipped, c.expectedSkipped);
        EXPECT_EQ(r.frames - r.skipped, c.expectedOffsetsUs.size());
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

// A disk that takes nothing for the whole second: the slots fill up, and the
// ticks after that are skipped without a grab (none is made that could not
// be kept), counted, and the frames kept still last as the clock says.
TEST(RecordingLoop, TicksWithoutAFreeSlotAreSkippedUngrabbedAndTheDelaysStayTrue)
{
    for (const std::size_t slots : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        SCOPED_TRACE("slots " + std::to_string(slots));
        Scene scene;
        lv::test::GatedStream disk;
        scene.clock.stalledDisk = &disk;
        scene.clock.openDiskAtUs = scene.clock.now + 1000000;
        lv::TRecordingEncoder encoder(GifWriter(disk), slots);
        const lv::TRecordingResult r =
            lv::RecordFrames(scene.Function(), encoder, 10, 1000000, scene.stop, scene.clock);
        EXPECT_EQ(r.frames, 10u);
        EXPECT_EQ(r.skipped, 10 - slots);
        EXPECT_EQ(r.late, 0u);
        EXPECT_EQ(encoder.Skipped(), 10 - slots);
        EXPECT_EQ(scene.grabTimes.size(), slots);
        const auto gif = lv::test::DecodeAnimationWithGiflib(disk.Data());
        ASSERT_EQ(gif.pictures.size(), slots);
        std::vector<int> expected(slots, 10);
        expected.back() = 100 - 10 * static_cast<int>(slots - 1);
        EXPECT_EQ(gif.delays, expected);
    }
}

// The window holds its frames while a menu of ours covers the area: the
// frame before lasts over those ticks, whatever slot each of them is lent.
// A grab that wrote its slot and then learnt that our window moved over the
// area meanwhile is not shown either, even where its slot held the frame before.
TEST(RecordingLoop, AHeldOrSpoiltGrabLetsTheFrameBeforeLastOn)
{
    for (const bool spoilt : {false, true}) {
        SCOPED_TRACE(spoilt ? "spoilt grabs" : "unchanged grabs");
        Scene scene;
        (spoilt ? scene.spoiltAt : scene.unchangedAt) = {2, 3, 7};
        lv::MemoryStream file;
        lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
        const lv::TRecordingResult r =
            lv::RecordFrames(scene.Function(), encoder, 10, 1000000, scene.stop, scene.clock);
        EXPECT_EQ(r.frames, 10u);
        EXPECT_EQ(r.skipped, 0u);
        const auto gif = lv::test::DecodeAnimationWithGiflib(file.data());
        ASSERT_EQ(gif.pictures.size(), 7u);
        EXPECT_EQ(gif.delays, (std::vector<int>{10, 30, 10, 10, 20, 10, 10}));
        const int barOf[] = {0, 1, 4, 5, 6, 8, 9}; // the grab each picture comes from
        for (std::size_t k = 0; k < gif.pictures.size(); ++k) {
            SCOPED_TRACE("picture " + std::to_string(k));
            EXPECT_EQ(gif.pictures[k].at(barOf[k], 0)[0], 0xFF);
            EXPECT_EQ(gif.pictures[k].at((barOf[k] + 1) % kW, 0)[0], 0x00);
        }
    }
}

// A grab slower than a tick (a huge area): the ticks that passed during it
// are frames skipped, up to the stop and no further; they are told as they
// happen, for a caption that counts while the recording runs.
TEST(RecordingLoop, TicksPassedDuringASlowGrabAreSkippedUpToTheStop)
{
    Scene scene;
    scene.grabCostUs = 250000;
    scene.stopAfter = 2;
    lv::MemoryStream file;
    lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
    std::atomic<std::size_t> skippedSoFar{0};
    const lv::TRecordingResult r =
        lv::RecordFrames(scene.Function(), encoder, 10, 10000000, scene.stop, scene.clock, &skippedSoFar);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.durationUs, 550000); // the second grab, at 0.3 s, ended at 0.55 s
    EXPECT_EQ(r.frames, 6u);         // due at 0, 0.1, ... 0.5
    EXPECT_EQ(r.skipped, 4u);        // all but the grabs at 0 and 0.3
    EXPECT_EQ(r.late, 4u);
    EXPECT_EQ(skippedSoFar.load(), 4u);
    EXPECT_EQ(lv::test::DecodeAnimationWithGiflib(file.data()).pictures.size(), 2u);
}

TEST(RecordingLoop, AStopEndsTheFileAtTheStop)
{
    Scene scene;
    scene.stopAfter = 3;
    lv::MemoryStream file;
    lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
    const lv::TRecordingResult r =
        lv::RecordFrames(scene.Function(), encoder, 10, 10000000, scene.stop, scene.clock);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.frames, 3u);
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
    lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
    const lv::TRecordingResult r =
        lv::RecordFrames(scene.Function(), encoder, 10, 10000000, scene.stop, scene.clock);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.frames, 1u);
    EXPECT_EQ(lv::test::DecodeAnimationWithGiflib(file.data()).pictures.size(), 1u);
}

TEST(RecordingLoop, AFailedGrabStillLeavesAFileOfTheFramesBefore)
{
    Scene scene;
    scene.throwAt = 4;
    lv::MemoryStream file;
    lv::TRecordingEncoder encoder(GifWriter(file), kSlots);
    EXPECT_THROW(lv::RecordFrames(scene.Function(), encoder, 10, 10000000, scene.stop, scene.clock),
        lv::OutOfResourcesError);
    const auto gif = lv::test::DecodeAnimationWithGiflib(file.data());
    EXPECT_EQ(gif.pictures.size(), 4u);
}

} // namespace
