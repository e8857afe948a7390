// The recording encoder's queue: a bounded number of frames wait for the
// encoding thread, the rest are skipped and counted, and what is encoded
// still lasts as long as the clock says.
#include "platform/RecordingEncoder.h"
#include "gif/GIFAnimationWriter.h"
#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/FillingStream.h"
#include "support/GatedStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using lv::TFrameLoan;
using lv::TRecordingEncoder;
using lv::test::GatedStream;

constexpr int kW = 32, kH = 24;

// The encoder's writer: a GIF of the test's frame size into `target`.
std::unique_ptr<lv::IAnimationWriter> GifWriter(lv::Stream& target)
{
    return std::make_unique<lv::gif::TGIFAnimationWriter>(target, kW, kH);
}

// Frame i: a grey background with a bar at column i, so every frame differs.
std::vector<std::uint32_t> BarFrame(int i)
{
    std::vector<std::uint32_t> pixels(kW * kH, 0x808080);
    for (int y = 0; y < kH; ++y)
        pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(i % kW)] = 0x1020F0;
    return pixels;
}

// What a grabber does with a frame: borrows a slot, writes the frame into
// it and queues it. False when the frame was skipped.
bool Offer(TRecordingEncoder& encoder, const std::vector<std::uint32_t>& pixels, std::int64_t timeUs)
{
    TFrameLoan slot = encoder.Lend();
    if (!slot)
        return false;
    std::memcpy(slot.Frame().bits(), pixels.data(), slot.Frame().byteSize());
    encoder.Queue(std::move(slot), timeUs);
    return true;
}

TEST(RecordingEncoder, FramesBeyondTheSlotsAreSkippedAndTheDelaysStayTrue)
{
    for (const std::size_t slots : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("slots " + std::to_string(slots));
        GatedStream disk;
        TRecordingEncoder encoder(GifWriter(disk), slots);
        std::vector<std::vector<std::uint32_t>> frames;
        std::vector<bool> taken;
        for (int i = 0; i < 10; ++i) {
            frames.push_back(BarFrame(i));
            taken.push_back(Offer(encoder, frames.back(), 100000 * i));
        }
        // The thread is stuck on the first write: only the slots hold frames.
        EXPECT_EQ(encoder.Skipped(), 10 - slots);
        EXPECT_EQ(encoder.Offered(), 10u);
        for (std::size_t i = 0; i < taken.size(); ++i)
            EXPECT_EQ(taken[i], i < slots) << "frame " << i;
        disk.Open();
        encoder.Finish(1000000);
        const auto gif = lv::test::DecodeAnimationWithGiflib(disk.Data());
        ASSERT_EQ(gif.pictures.size(), slots);
        int total = 0;
        for (int d : gif.delays)
            total += d;
        EXPECT_EQ(total, 100) << "a second of recording, whatever was skipped";
        EXPECT_EQ(gif.delays.back(), 100 - 10 * static_cast<int>(slots - 1));
        EXPECT_EQ(gif.pictures.back().at(static_cast<int>(slots) - 1, 0)[0], 0x10) << "the last frame taken shows last";
    }
}

// A grab that fails drops its loan: the slot must come back, or with one
// slot every frame after it would be skipped.
TEST(RecordingEncoder, ALoanDroppedUnqueuedGivesItsSlotBack)
{
    lv::MemoryStream disk;
    TRecordingEncoder encoder(GifWriter(disk), 1);
    {
        const TFrameLoan slot = encoder.Lend();
        ASSERT_TRUE(slot);
        EXPECT_FALSE(encoder.Lend()) << "the one slot is out";
    }
    EXPECT_EQ(encoder.Skipped(), 1u);
    ASSERT_TRUE(Offer(encoder, BarFrame(5), 0)) << "the slot came back";
    encoder.Finish(100000);
    const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
    ASSERT_EQ(gif.pictures.size(), 1u);
    EXPECT_EQ(gif.pictures[0].at(5, 0)[0], 0x10);
}

// A held recording repeats its last frame by queueing that frame's slot
// again untouched: a loan may say it holds that frame only while nothing
// else can have been written into it.
TEST(RecordingEncoder, ALoanHoldsTheNewestFrameOnlyWhileItIsIntact)
{
    lv::MemoryStream disk;
    TRecordingEncoder encoder(GifWriter(disk), 1);
    const auto lend = [&] {
        TFrameLoan slot;
        while (!(slot = encoder.Lend())) // the thread has the one slot for a moment
            std::this_thread::yield();
        return slot;
    };
    {
        const TFrameLoan slot = lend();
        EXPECT_FALSE(slot.HoldsNewest()) << "nothing was queued yet";
    }
    ASSERT_TRUE(Offer(encoder, BarFrame(3), 0));
    {
        TFrameLoan slot = lend();
        ASSERT_TRUE(slot.HoldsNewest());
        encoder.Queue(std::move(slot), 100000); // the same frame again
    }
    {
        const TFrameLoan slot = lend();
        EXPECT_TRUE(slot.HoldsNewest()) << "queued again untouched, it still holds it";
        // Dropped unqueued: a grab that failed halfway may have written into it.
    }
    EXPECT_FALSE(lend().HoldsNewest());
    encoder.Finish(300000);
    EXPECT_EQ(encoder.Writer().FramesWritten(), 1u);
    EXPECT_EQ(encoder.Writer().FramesUnchanged(), 1u);
    const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
    ASSERT_EQ(gif.pictures.size(), 1u);
    EXPECT_EQ(gif.delays, (std::vector<int>{30}));
    EXPECT_EQ(gif.pictures[0].at(3, 0)[0], 0x10);
}

// The thread reads a queued slot as a frame of the recording's size: a grab
// that put another bitmap into it must not get that far.
TEST(RecordingEncoder, RefusesAFrameThatIsNotTheRecordingsShape)
{
    struct Case {
        const char* name;
        int width, height;
        lv::PixelFormat format;
    };
    const Case cases[] = {
        {"narrower", kW - 1, kH, lv::PixelFormat::Bits32},
        {"shorter", kW, kH - 1, lv::PixelFormat::Bits32},
        {"24 bits", kW, kH, lv::PixelFormat::Bits24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lv::MemoryStream disk;
        TRecordingEncoder encoder(GifWriter(disk), 1);
        TFrameLoan slot = encoder.Lend();
        ASSERT_TRUE(slot);
        slot.Frame() = lv::Bitmap(c.width, c.height, c.format);
        EXPECT_THROW(encoder.Queue(std::move(slot), 0), lv::InvalidGraphic);
        encoder.Finish(100000);
        EXPECT_EQ(encoder.Writer().FramesWritten(), 0u);
    }
}

TEST(RecordingEncoder, KeepsUpWhenTheDiskDoes)
{
    lv::MemoryStream disk;
    TRecordingEncoder encoder(GifWriter(disk));
    std::size_t taken = 0;
    for (int i = 0; i < 30; ++i) {
        const auto frame = BarFrame(i);
        // Wait for a free slot as a grabber at a steady rate would.
        while (!Offer(encoder, frame, 50000 * i))
            std::this_thread::yield();
        ++taken;
    }
    encoder.Finish(1500000);
    const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
    EXPECT_EQ(gif.pictures.size(), taken);
}

TEST(RecordingEncoder, AFullDiskStopsItAndTheFileStaysAGif)
{
    lv::test::FillingStream disk(2000);
    TRecordingEncoder encoder(GifWriter(disk));
    int i = 0;
    for (; i < 500 && !encoder.Failed(); ++i) {
        const auto frame = BarFrame(i);
        while (!Offer(encoder, frame, 50000 * i) && !encoder.Failed())
            std::this_thread::yield();
    }
    EXPECT_TRUE(encoder.Failed());
    EXPECT_FALSE(Offer(encoder, BarFrame(0), 50000 * i)) << "a failed encoder takes nothing";
    EXPECT_THROW(encoder.Finish(50000 * i), lv::StreamError);
    const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
    EXPECT_GT(gif.pictures.size(), 1u);
    EXPECT_EQ(gif.loopCount, 0);
}

} // namespace
