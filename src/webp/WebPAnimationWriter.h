#pragma once
// Writes an animated WebP frame by frame, as the frames come, straight into
// its target stream: the RIFF header with VP8X and ANIM, then an ANMF chunk
// per frame. The first frame covers the canvas; each later one only the
// rectangle that changed since the one before, with the unchanged pixels in
// it transparent and blended over what is shown, or given again opaque where
// that compresses better. In the lossy mode a frame of text (most pixels the
// same as their left neighbour) goes lossless, where VP8 would smear it and
// still take more bytes; a photograph goes lossy; a frame in between is
// tried both ways.
//
// The file on disk is a valid WebP at every moment: a frame is written behind
// the last one, and the RIFF size, which readers stop at, takes it in only
// once it is whole. A frame cut short by a full disk or a kill is bytes past
// the RIFF's end that no reader looks at.
//
// As in the GIF writer, a frame's duration is not known when it is written:
// it says how long the frame has lasted so far, brought up to date in place
// by each frame that shows nothing new, and made final by the next frame or
// Finish().
#include "platform/AnimationWriter.h"
#include "platform/Stream.h"
#include "webp/WebPFrameEncoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lv::webp {

class TWebPAnimationWriter final : public lv::IAnimationWriter {
public:
    // Nothing is written before the first frame. The size is that of every
    // frame (1 to kMaxSide each way, else "Invalid image dimensions").
    TWebPAnimationWriter(lv::Stream& target, int width, int height, TWebPCompression compression);
    // Finishes the file when Finish() was not called; errors are swallowed.
    ~TWebPAnimationWriter() override;
    TWebPAnimationWriter(const TWebPAnimationWriter&) = delete;
    TWebPAnimationWriter& operator=(const TWebPAnimationWriter&) = delete;

    void AddFrame(const TFrameRows& frame, std::int64_t timeUs) override;
    void Finish(std::int64_t endTimeUs) override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::size_t FramesWritten() const override { return framesWritten_; }
    std::size_t FramesUnchanged() const override { return framesUnchanged_; }
    // Milliseconds of all durations made final.
    std::int64_t TotalDuration() const { return writtenMs_; }

    // A VP8 frame is at most 16383 pixels a side (VP8L: 16384).
    static constexpr int kMaxSide = 16383;
    // The lossy mode's frames with at least kTextLike (per mille) of their
    // pixels the colour of their left neighbour go lossless, those below
    // kPhotoLike lossy; between the two, both are tried. Measured on frames
    // of a web page: lossless was smaller above 840, lossy below 795, and
    // either could win between.
    static constexpr int kTextLike = 900;
    static constexpr int kPhotoLike = 750;
    // A lossless frame of more pixels than this that is not text is
    // compressed with the quick effort: the recording must keep up with a
    // page scrolled, where text compresses fast at any size.
    static constexpr std::int64_t kLargeFrame = 256 * 1024;
    // The shortest duration browsers honour: they show shorter frames for 100 ms.
    static constexpr int kMinDurationMs = 20;

private:
    struct TRect {
        int left = 0, top = 0, width = 0, height = 0;
    };

    // The rectangle of pixels that differ from `previous_`, its left and top
    // made even (an ANMF places frames at even offsets); empty when none do.
    TRect ChangedRect(const TFrameRows& frame) const;
    // `rect` of the frame into `argb_`, pixels that did not change
    // transparent, and the frame kept in `previous_`.
    void TakeRect(const TFrameRows& frame, const TRect& rect);
    // The transparent pixels of `argb_` opaque again, as the frame before shows them.
    void FillTransparent(const TRect& rect);
    // Encodes `argb_` in each of `compressions` as it is and, where it has
    // transparent pixels, opaque; keeps the smallest in `best_`.
    void TryCompressions(
        std::span<const TWebPCompression> compressions, TWebPFrameEncoder::TEffort effort, const TRect& rect);
    void WriteFrame(const TRect& rect, std::span<const std::uint8_t> chunks, bool blend, std::int64_t timeUs);
    void WriteHeader();
    std::int64_t DurationUntil(std::int64_t untilUs) const;
    void SetNewestDuration(std::int64_t untilUs);
    void WriteAt(std::int64_t at, const void* data, std::size_t count);
    void CheckUsable() const;

    lv::Stream& target_;
    const int width_;
    const int height_;
    const TWebPCompression compression_;
    TWebPFrameEncoder encoder_;
    bool headerWritten_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::int64_t riffEnd_ = 0; // where the RIFF ends: the next frame goes there

    std::vector<std::uint32_t> previous_; // the last frame's pixels, alpha left as grabbed
    bool havePrevious_ = false;
    std::vector<std::uint32_t> argb_; // the rectangle handed to libwebp
    std::size_t sameAsLeft_ = 0; // pixels of the rectangle the colour of their left neighbour
    std::vector<std::uint8_t> best_;      // the smallest chunks so far
    bool bestBlends_ = false;

    // The newest frame in the file, whose duration may still change.
    bool haveNewest_ = false;
    std::int64_t newestDurationAt_ = 0;
    std::int64_t newestDuration_ = 0;

    std::int64_t firstTimeUs_ = 0;
    std::int64_t writtenMs_ = 0;
    std::size_t framesWritten_ = 0;
    std::size_t framesUnchanged_ = 0;
};

} // namespace lv::webp
