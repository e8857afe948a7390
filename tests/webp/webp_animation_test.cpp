// The animated WebP writer, read back by libwebp's own demuxer and decoder:
// the pictures a browser would show after each frame, and when.
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/FillingStream.h"
#include "support/WebPDecoder.h"
#include "webp/WebPAnimationWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using lv::webp::TWebPAnimationWriter;
using lv::webp::TWebPCompression;

// Odd on both sides, so that the frames' even offsets and padding show.
constexpr int kW = 53, kH = 37;

// Pixels as grabbed: blue, green, red and a fourth byte that is not alpha
// (junk here, so that a writer taking it for alpha shows).
struct Frame {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kW * kH);

    // Red beside blue, with a green ramp along the rows.
    static Frame Base()
    {
        Frame f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                f.Set(x, y, x < kW / 2 ? 0xE01010 : 0x1010E0, static_cast<std::uint8_t>(y * 6));
        return f;
    }
    void Set(int x, int y, std::uint32_t rgb, std::uint8_t green = 0)
    {
        pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] =
            0x5A000000u | (rgb & 0xFF00FFu) | (rgb & 0x00FF00u) | std::uint32_t{green} << 8;
    }
    Frame With(int left, int top, int width, int height, std::uint32_t rgb) const
    {
        Frame f = *this;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                f.Set(x, y, rgb);
        return f;
    }
    lv::TFrameRows Rows() const { return {reinterpret_cast<const std::uint8_t*>(pixels.data()), 4 * std::size_t{kW}}; }
};

// The red, green and blue the writer was given at (x, y).
void ExpectPicture(const lv::test::Rgb& picture, const Frame& frame, const std::string& what)
{
    ASSERT_EQ(picture.width, kW);
    ASSERT_EQ(picture.height, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t c = frame.pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
            const std::uint8_t* got = picture.at(x, y);
            if (got[0] != ((c >> 16) & 0xFF) || got[1] != ((c >> 8) & 0xFF) || got[2] != (c & 0xFF))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0) << what << ": pixels that differ from the frame";
}

double Psnr(const lv::test::Rgb& picture, const Frame& frame)
{
    double sum = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t c = frame.pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
            const std::uint8_t* got = picture.at(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const double d = double(got[ch]) - double((c >> (16 - 8 * ch)) & 0xFF);
                sum += d * d;
            }
        }
    const double mse = sum / (3.0 * kW * kH);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Timed {
    Frame frame;
    std::int64_t timeUs;
};

// Every frame that shows something new is in the file, exactly, and each
// lasts until the next one's grab, rounded to milliseconds against the clock;
// a frame that shows nothing new only makes the one before last longer.
TEST(WebPAnimation, LosslessFramesAreExactAndLastUntilTheNextGrab)
{
    const Frame base = Frame::Base();
    const Frame dot = base.With(7, 5, 1, 1, 0x00FF00);              // one pixel at odd x and y
    const Frame block = dot.With(31, 21, 9, 11, 0xFFFFFF);         // red and blue under it
    const Frame corners = block.With(0, 0, 1, 1, 0).With(kW - 1, kH - 1, 1, 1, 0);
    const Frame back = corners.With(7, 5, 1, 1, 0xE01010);         // the dot's pixel as it was
    struct Case {
        const char* name;
        std::vector<Timed> frames;
        std::int64_t endUs;
        std::vector<int> framesShown; // indices into `frames`
        std::vector<int> endsMs;
    };
    const std::vector<Case> cases = {
        {"one frame", {{base, 1000000}}, 1250000, {0}, {250}},
        {"a pixel, then nothing new, then a block",
            {{base, 0}, {dot, 66667}, {dot, 133333}, {block, 200000}}, 300000, {0, 1, 3}, {67, 200, 300}},
        {"the far corners and a pixel going back",
            {{base, 0}, {block, 33333}, {corners, 66667}, {back, 100000}}, 133333, {0, 1, 2, 3}, {33, 67, 100, 133}},
        {"grabs closer than browsers show", {{base, 0}, {dot, 5000}, {block, 9000}}, 100000, {0, 1, 2}, {20, 40, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lv::MemoryStream file;
        TWebPAnimationWriter writer(file, kW, kH, TWebPCompression::Lossless);
        for (const Timed& t : c.frames)
            writer.AddFrame(t.frame.Rows(), t.timeUs);
        writer.Finish(c.endUs);
        EXPECT_EQ(writer.FramesWritten(), c.framesShown.size());
        EXPECT_EQ(writer.FramesUnchanged(), c.frames.size() - c.framesShown.size());
        const auto webp = lv::test::DecodeAnimationWithLibwebp(file.data());
        EXPECT_EQ(webp.loopCount, 0) << "loops for ever";
        ASSERT_EQ(webp.pictures.size(), c.framesShown.size());
        for (std::size_t i = 0; i < webp.pictures.size(); ++i)
            ExpectPicture(webp.pictures[i], c.frames[static_cast<std::size_t>(c.framesShown[i])].frame,
                "frame " + std::to_string(i));
        EXPECT_EQ(webp.timestampsMs, c.endsMs);
        EXPECT_EQ(writer.TotalDuration(), c.endsMs.back());
    }
}

// Lossy frames stay near what was grabbed, and what did not change since the
// frame before is shown as it was, not encoded again.
TEST(WebPAnimation, LossyFramesStayCloseAndLeaveTheRestAsShown)
{
    const Frame base = Frame::Base();
    const Frame changed = base.With(40, 2, 9, 9, 0x30C030);
    lv::MemoryStream file;
    TWebPAnimationWriter writer(file, kW, kH, TWebPCompression::Lossy);
    writer.AddFrame(base.Rows(), 0);
    writer.AddFrame(changed.Rows(), 100000);
    writer.Finish(200000);
    const auto webp = lv::test::DecodeAnimationWithLibwebp(file.data());
    ASSERT_EQ(webp.pictures.size(), 2u);
    // VP8 halves the colour's resolution: red beside blue costs about 29 dB
    // here; swapped channels or a shifted frame cost far more.
    EXPECT_GE(Psnr(webp.pictures[0], base), 26.0);
    EXPECT_GE(Psnr(webp.pictures[1], changed), 26.0);
    int moved = 0;
    for (int y = 20; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int ch = 0; ch < 3; ++ch)
                moved += webp.pictures[1].at(x, y)[ch] != webp.pictures[0].at(x, y)[ch];
    EXPECT_EQ(moved, 0) << "rows far below the change are left as the first frame showed them";
}

// Whatever ends the program, the file holds every frame written whole: the
// RIFF takes a frame in only after its last byte, so a disk that fills up
// anywhere in a frame leaves the frames before it, readable.
TEST(WebPAnimation, AFullDiskLeavesAReadableFileOfTheFramesBefore)
{
    const Frame base = Frame::Base();
    const std::vector<Frame> frames = {base, base.With(3, 3, 20, 20, 0x00FF00), base.With(30, 9, 21, 25, 0xFFFF00)};
    // Where each frame ends in the file, from a disk with room for all.
    std::vector<std::size_t> ends;
    {
        lv::MemoryStream file;
        TWebPAnimationWriter writer(file, kW, kH, TWebPCompression::Lossless);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            writer.AddFrame(frames[i].Rows(), static_cast<std::int64_t>(i) * 100000);
            ends.push_back(file.data().size());
        }
    }
    for (const std::size_t room : {ends[0] - 1, ends[0], ends[0] + 8, ends[1] - 1, ends[1] + 30, ends[2] - 1}) {
        SCOPED_TRACE("room " + std::to_string(room));
        lv::test::FillingStream disk(room);
        TWebPAnimationWriter writer(disk, kW, kH, TWebPCompression::Lossless);
        std::size_t written = 0;
        bool failed = false;
        for (std::size_t i = 0; i < frames.size() && !failed; ++i) {
            try {
                writer.AddFrame(frames[i].Rows(), static_cast<std::int64_t>(i) * 100000);
                ++written;
            } catch (const lv::StreamError&) {
                failed = true;
            }
        }
        ASSERT_TRUE(failed);
        EXPECT_THROW(writer.AddFrame(frames[0].Rows(), 1000000), lv::StreamError) << "the writer stays failed";
        EXPECT_THROW(writer.Finish(1000000), lv::StreamError);
        if (written == 0) {
            EXPECT_THROW(lv::test::DecodeAnimationWithLibwebp(disk.data()), std::runtime_error);
            continue;
        }
        const auto webp = lv::test::DecodeAnimationWithLibwebp(disk.data());
        ASSERT_EQ(webp.pictures.size(), written);
        for (std::size_t i = 0; i < written; ++i)
            ExpectPicture(webp.pictures[i], frames[i], "frame " + std::to_string(i));
    }
}

TEST(WebPAnimation, SizesBeyondAWebPFrameAreRefused)
{
    lv::MemoryStream file;
    for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {16384, 10}, {10, 16384}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_THROW(TWebPAnimationWriter(file, w, h, TWebPCompression::Lossless), lv::InvalidGraphic);
    }
    EXPECT_TRUE(file.data().empty());
}

} // namespace
