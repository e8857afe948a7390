// The recording encoder's queue: a bounded number of frames wait for the
// encoding thread, the rest are skipped and counted, and what is encoded
// still lasts as long as the clock says.
#include "gif/GIFRecordingEncoder.h"
#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/FillingStream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

using lv::gif::TFrameRows;
using lv::gif::TGIFRecordingEncoder;

// A memory stream whose writes wait until the test opens the gate: an
// encoder that cannot keep up.
class GatedStream : public lv::Stream {
public:
    std::size_t write(const void* data, std::size_t count) override
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
        return inner_.write(data, count);
    }
    std::size_t read(void* data, std::size_t count) override { return inner_.read(data, count); }
    std::int64_t seek(std::int64_t offset, lv::SeekOrigin origin) override { return inner_.seek(offset, origin); }
    void Open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    const std::vector<std::uint8_t>& Data() const { return inner_.data(); }

private:
    lv::MemoryStream inner_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

constexpr int kW = 32, kH = 24;

// Frame i: a grey background with a bar at column i, so every frame differs.
std::vector<std::uint32_t> BarFrame(int i)
{
    std::vector<std::uint32_t> pixels(kW * kH, 0x808080);
    for (int y = 0; y < kH; ++y)
        pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(i % kW)] = 0x1020F0;
    return pixels;
}

TFrameRows Rows(const std::vector<std::uint32_t>& pixels)
{
    return {reinterpret_cast<const std::uint8_t*>(pixels.data()), 4 * kW};
}

TEST(RecordingEncoder, FramesBeyondTheSlotsAreSkippedAndTheDelaysStayTrue)
{
    for (const std::size_t slots : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("slots " + std::to_string(slots));
        GatedStream disk;
        TGIFRecordingEncoder encoder(disk, kW, kH, slots);
        std::vector<std::vector<std::uint32_t>> frames;
        std::vector<bool> taken;
        for (int i = 0; i < 10; ++i) {
            frames.push_back(BarFrame(i));
            taken.push_back(encoder.Offer(Rows(frames.back()), 100000 * i));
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

TEST(RecordingEncoder, KeepsUpWhenTheDiskDoes)
{
    lv::MemoryStream disk;
    TGIFRecordingEncoder encoder(disk, kW, kH);
    std::size_t taken = 0;
    for (int i = 0; i < 30; ++i) {
        const auto frame = BarFrame(i);
        // Wait for a free slot as a grabber at a steady rate would.
        while (!encoder.Offer(Rows(frame), 50000 * i))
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
    TGIFRecordingEncoder encoder(disk, kW, kH);
    int i = 0;
    for (; i < 500 && !encoder.Failed(); ++i) {
        const auto frame = BarFrame(i);
        while (!encoder.Offer(Rows(frame), 50000 * i) && !encoder.Failed())
            std::this_thread::yield();
    }
    EXPECT_TRUE(encoder.Failed());
    EXPECT_FALSE(encoder.Offer(Rows(BarFrame(0)), 50000 * i)) << "a failed encoder takes nothing";
    EXPECT_THROW(encoder.Finish(50000 * i), lv::StreamError);
    const auto gif = lv::test::DecodeAnimationWithGiflib(disk.data());
    EXPECT_GT(gif.pictures.size(), 1u);
    EXPECT_EQ(gif.loopCount, 0);
}

} // namespace
