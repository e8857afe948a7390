#include "webp/WebPAnimationWriter.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace lv::webp {

namespace {

constexpr std::uint32_t kColour = 0x00FFFFFF; // the grab's fourth byte is not alpha
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::int64_t kMaxDurationMs = 0xFFFFFF; // 24 bits
constexpr std::size_t kHeaderSize = 12 + 18 + 14; // RIFF, VP8X, ANIM
constexpr std::size_t kFrameHeaderSize = 8 + 16;  // ANMF's tag and size, then its fields
constexpr std::int64_t kRiffSizeAt = 4;
constexpr std::size_t kDurationInFrame = 8 + 12; // ANMF's duration, from the chunk's start

void Put24(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put24(p, v);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

const std::uint32_t* Row(const TFrameRows& frame, int y)
{
    return reinterpret_cast<const std::uint32_t*>(frame.pixels + static_cast<std::size_t>(y) * frame.stride);
}

} // namespace

TWebPAnimationWriter::TWebPAnimationWriter(lv::Stream& target, int width, int height, TWebPCompression compression)
    : target_(target), width_(width), height_(height), compression_(compression)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw InvalidGraphic("Invalid image dimensions");
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    previous_.resize(pixels);
    argb_.resize(pixels);
}

TWebPAnimationWriter::~TWebPAnimationWriter()
{
    try {
        if (!finished_ && !failed_)
            Finish(firstTimeUs_ + (writtenMs_ + newestDuration_) * 1000);
    } catch (...) {
        // Nobody to tell; the file ends with the last frame written.
    }
}

void TWebPAnimationWriter::CheckUsable() const
{
    if (failed_)
        throw StreamError("Stream write error");
    if (finished_)
        throw InvalidGraphicOperation("The animation is finished");
}

TWebPAnimationWriter::TRect TWebPAnimationWriter::ChangedRect(const TFrameRows& frame) const
{
    int top = -1, bottom = -1, left = width_, right = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = Row(frame, y);
        const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        int x = 0;
        while (x < width_ && (row[x] & kColour) == before[x])
            ++x;
        if (x == width_)
            continue;
        left = std::min(left, x);
        int last = width_ - 1;
        while (last > right && (row[last] & kColour) == before[last])
            --last;
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return {};
    left &= ~1;
    top &= ~1;
    return {left, top, right - left + 1, bottom - top + 1};
}

void TWebPAnimationWriter::TakeRect(const TFrameRows& frame, const TRect& rect)
{
    std::uint32_t* out = argb_.data();
    std::size_t same = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint32_t* row = Row(frame, y) + rect.left;
        std::uint32_t* before =
            previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + rect.left;
        std::uint32_t left = ~0u;
        for (int x = 0; x < rect.width; ++x) {
            const std::uint32_t c = row[x] & kColour;
            same += c == left;
            left = c;
            if (havePrevious_ && c == before[x]) {
                *out++ = 0; // shows through from the frame before
            } else {
                *out++ = c | kOpaque;
                before[x] = c;
            }
        }
    }
    havePrevious_ = true;
    sameAsLeft_ = same;
}

void TWebPAnimationWriter::FillTransparent(const TRect& rect)
{
    // libwebp may have changed the colour of the transparent pixels, never
    // their alpha: they are the unchanged ones, whose colour `previous_` holds.
    std::uint32_t* px = argb_.data();
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint32_t* before =
            previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + rect.left;
        for (int x = 0; x < rect.width; ++x, ++px)
            if ((*px & kOpaque) == 0)
                *px = before[x] | kOpaque;
    }
}

void TWebPAnimationWriter::TryCompressions(
    std::span<const TWebPCompression> compressions, TWebPFrameEncoder::TEffort effort, const TRect& rect)
{
    const auto keepIfSmaller = [this](std::span<const std::uint8_t> chunks, bool blends) {
        if (best_.empty() || chunks.size() < best_.size()) {
            best_.assign(chunks.begin(), chunks.end());
            bestBlends_ = blends;
        }
    };
    // libwebp may change the colour of a transparent pixel, never its alpha
    // nor an opaque pixel: the frame's transparency holds for each try.
    bool transparent = false;
    for (const TWebPCompression compression : compressions) {
        const std::span<const std::uint8_t> chunks =
            encoder_.Encode(compression, effort, argb_.data(), rect.width, rect.height, rect.width);
        transparent = encoder_.Transparent();
        keepIfSmaller(chunks, transparent);
    }
    if (!transparent)
        return;
    // The unchanged pixels given again instead: their alpha costs more than
    // their colour where they are few, or scattered among the changed ones,
    // as over a window dragged across.
    FillTransparent(rect);
    for (const TWebPCompression compression : compressions)
        keepIfSmaller(encoder_.Encode(compression, effort, argb_.data(), rect.width, rect.height, rect.width), false);
}

void TWebPAnimationWriter::WriteAt(std::int64_t at, const void* data, std::size_t count)
{
    try {
        target_.seek(at, lv::SeekOrigin::Begin);
        target_.writeBuffer(data, count);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void TWebPAnimationWriter::WriteHeader()
{
    std::uint8_t header[kHeaderSize] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    Put32(header + 4, static_cast<std::uint32_t>(kHeaderSize - 8));
    Put32(header + 16, 10);
    header[20] = 0x10 | 0x02; // alpha (the frames after the first) and animation
    Put24(header + 24, static_cast<std::uint32_t>(width_ - 1));
    Put24(header + 27, static_cast<std::uint32_t>(height_ - 1));
    std::memcpy(header + 30, "ANIM", 4);
    Put32(header + 34, 6);
    Put32(header + 38, 0xFFFFFFFF); // background: opaque white, a hint only
    // header[42..43]: loop count 0, for ever
    riffEnd_ = target_.position();
    WriteAt(riffEnd_, header, sizeof header);
    riffEnd_ += static_cast<std::int64_t>(sizeof header);
    headerWritten_ = true;
}

std::int64_t TWebPAnimationWriter::DurationUntil(std::int64_t untilUs) const
{
    // The durations follow the clock, not each other: each frame ends at its
    // successor's time rounded to milliseconds, so rounding never adds up.
    const std::int64_t endMs = (untilUs - firstTimeUs_ + 500) / 1000;
    return std::clamp<std::int64_t>(endMs - writtenMs_, kMinDurationMs, kMaxDurationMs);
}

void TWebPAnimationWriter::SetNewestDuration(std::int64_t untilUs)
{
    const std::int64_t duration = DurationUntil(untilUs);
    if (!haveNewest_ || duration == newestDuration_)
        return;
    std::uint8_t bytes[3];
    Put24(bytes, static_cast<std::uint32_t>(duration));
    WriteAt(newestDurationAt_, bytes, sizeof bytes);
    newestDuration_ = duration;
}

void TWebPAnimationWriter::WriteFrame(
    const TRect& rect, std::span<const std::uint8_t> chunks, bool blend, std::int64_t timeUs)
{
    const std::int64_t duration = DurationUntil(timeUs);
    std::uint8_t header[kFrameHeaderSize] = {'A', 'N', 'M', 'F'};
    Put32(header + 4, static_cast<std::uint32_t>(16 + chunks.size()));
    Put24(header + 8, static_cast<std::uint32_t>(rect.left / 2));
    Put24(header + 11, static_cast<std::uint32_t>(rect.top / 2));
    Put24(header + 14, static_cast<std::uint32_t>(rect.width - 1));
    Put24(header + 17, static_cast<std::uint32_t>(rect.height - 1));
    Put24(header + 20, static_cast<std::uint32_t>(duration));
    // Disposal none: the next frame draws over this one. A frame without
    // transparency replaces what it covers, which spares the reader a blend.
    header[23] = blend ? 0x00 : 0x02;
    const std::int64_t frameStart = riffEnd_;
    WriteAt(frameStart, header, sizeof header);
    WriteAt(frameStart + static_cast<std::int64_t>(sizeof header), chunks.data(), chunks.size());
    const std::int64_t end = frameStart + static_cast<std::int64_t>(sizeof header + chunks.size());
    // Only now is the frame in the RIFF, and so in the file.
    std::uint8_t riffSize[4];
    Put32(riffSize, static_cast<std::uint32_t>(end - 8));
    WriteAt(kRiffSizeAt, riffSize, sizeof riffSize);
    riffEnd_ = end;
    haveNewest_ = true;
    newestDurationAt_ = frameStart + static_cast<std::int64_t>(kDurationInFrame);
    newestDuration_ = duration;
    ++framesWritten_;
}

void TWebPAnimationWriter::AddFrame(const TFrameRows& frame, std::int64_t timeUs)
{
    CheckUsable();
    TRect rect{0, 0, width_, height_};
    if (!havePrevious_) {
        firstTimeUs_ = timeUs;
    } else {
        rect = ChangedRect(frame);
        if (rect.width <= 0) {
            ++framesUnchanged_;
            SetNewestDuration(timeUs);
            return;
        }
    }
    try {
        if (haveNewest_) {
            SetNewestDuration(timeUs);
            writtenMs_ += newestDuration_;
        }
        TakeRect(frame, rect);
        best_.clear();
        const std::size_t pixels = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
        const std::size_t perMille = sameAsLeft_ * 1000 / pixels;
        const bool text = perMille >= kTextLike;
        const auto effort = static_cast<std::int64_t>(pixels) > kLargeFrame && !text ? TWebPFrameEncoder::TEffort::Quick
                                                                                    : TWebPFrameEncoder::TEffort::Full;
        const bool lossless = compression_ == TWebPCompression::Lossless || text;
        static constexpr TWebPCompression kLossless[] = {TWebPCompression::Lossless};
        static constexpr TWebPCompression kLossy[] = {TWebPCompression::Lossy};
        static constexpr TWebPCompression kEither[] = {TWebPCompression::Lossy, TWebPCompression::Lossless};
        using Compressions = std::span<const TWebPCompression>;
        const Compressions tries = lossless  ? Compressions(kLossless)
            : perMille < kPhotoLike          ? Compressions(kLossy)
                                             : Compressions(kEither);
        TryCompressions(tries, effort, rect);
        if (!headerWritten_)
            WriteHeader();
        WriteFrame(rect, best_, bestBlends_, timeUs);
    } catch (...) {
        // What the file shows and what this writer thinks it shows now differ.
        failed_ = true;
        throw;
    }
}

void TWebPAnimationWriter::Finish(std::int64_t endTimeUs)
{
    CheckUsable();
    if (!headerWritten_)
        WriteHeader();
    if (haveNewest_) {
        SetNewestDuration(endTimeUs);
        writtenMs_ += newestDuration_;
        haveNewest_ = false;
    }
    finished_ = true;
}

} // namespace lv::webp
