#include "gif/GIFAnimationWriter.h"

#include "gif/ColorQuantizer.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace lv::gif {

namespace {

constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint32_t kColourMask = 0x00FFFFFF;
// Colours of a frame's table: one slot stays free for the transparent index.
constexpr int kTableColours = 255;
constexpr int kMaxDelayCs = 0xFFFF;
constexpr std::size_t kControlSize = 8; // a graphic control extension

std::uint32_t PixelAt(const std::uint8_t* row, int x)
{
    std::uint32_t value;
    std::memcpy(&value, row + 4 * static_cast<std::size_t>(x), 4);
    return value & kColourMask; // blue in the low byte, then green, then red
}

void PutWord(std::uint8_t* p, int value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The table as the file holds it: red, green, blue per entry, then black up
// to the table's power of two (the transparent slot among them).
void WriteTable(lv::Stream& out, const TPalette& palette, int tableBits)
{
    std::array<std::uint8_t, 3 * 256> bytes{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        bytes[3 * i] = palette[i].red;
        bytes[3 * i + 1] = palette[i].green;
        bytes[3 * i + 2] = palette[i].blue;
    }
    out.writeBuffer(bytes.data(), 3 * (std::size_t{1} << tableBits));
}

} // namespace

// Exact colour to palette index: an open-addressed table of 1024 slots for
// at most 256 colours, so a probe rarely goes past its first slot.
class TExactColorIndex {
public:
    explicit TExactColorIndex(const TPalette& palette)
    {
        keys_.fill(kFree);
        // The first entry of a colour wins, as a table lookup by colour would.
        for (std::size_t i = palette.size(); i-- > 0;) {
            const TPaletteEntry& e = palette[i];
            const std::uint32_t colour = static_cast<std::uint32_t>(e.blue) | (static_cast<std::uint32_t>(e.green) << 8)
                | (static_cast<std::uint32_t>(e.red) << 16);
            std::uint32_t slot = Slot(colour);
            while (keys_[slot] != kFree && keys_[slot] != colour)
                slot = (slot + 1) & (kSlots - 1);
            keys_[slot] = colour;
            values_[slot] = static_cast<std::uint8_t>(i);
        }
    }

    // The index of the colour (blue in the low byte), or -1 when it is not in the table.
    int Find(std::uint32_t colour) const
    {
        for (std::uint32_t slot = Slot(colour);; slot = (slot + 1) & (kSlots - 1)) {
            if (keys_[slot] == colour)
                return values_[slot];
            if (keys_[slot] == kFree)
                return -1;
        }
    }

private:
    static constexpr std::uint32_t kSlots = 1024;
    static constexpr std::uint32_t kFree = 0xFFFFFFFF; // never a 24-bit colour
    static std::uint32_t Slot(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }

    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> values_{};
};

TGIFAnimationWriter::TGIFAnimationWriter(lv::Stream& target, int width, int height)
    : target_(target), width_(width), height_(height)
{
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        RaiseGIFError(sInvalidImageDimensions);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    previous_.resize(pixels);
    withHoles_.resize(pixels);
    withColours_.resize(pixels);
}

TGIFAnimationWriter::~TGIFAnimationWriter()
{
    if (finished_ || failed_)
        return;
    try {
        Finish(lastSeenUs_);
    } catch (...) {
        // A destructor has no one to tell; the file keeps its trailer.
    }
}

void TGIFAnimationWriter::CheckUsable() const
{
    if (failed_)
        throw lv::StreamError(lv::kStreamWriteError);
    if (finished_)
        RaiseGIFError("Animation already finished");
}

void TGIFAnimationWriter::AddFrame(const TFrameRows& frame, std::int64_t timeUs)
{
    CheckUsable();
    if (!headerWritten_ && !havePending_)
        firstTimeUs_ = timeUs;
    lastSeenUs_ = std::max(lastSeenUs_, timeUs);
    const TRect rect = ChangedRect(frame);
    if (rect.Empty()) {
        ++framesUnchanged_;
        return;
    }
    EncodeFrame(frame, rect);
    if (!headerWritten_)
        WriteHeader();
    if (havePending_)
        WritePending(timeUs);
    pending_.data().swap(scratch_.data());
    havePending_ = true;
    pendingTimeUs_ = timeUs;
    pendingTransparent_ = nextTransparent_;
    pendingTransparentIndex_ = nextTransparentIndex_;
    KeepFrame(frame, rect);
}

void TGIFAnimationWriter::Finish(std::int64_t endTimeUs)
{
    if (finished_ || failed_)
        return;
    if (!headerWritten_)
        WriteHeader();
    if (havePending_)
        WritePending(std::max(endTimeUs, pendingTimeUs_));
    finished_ = true;
}

TGIFAnimationWriter::TRect TGIFAnimationWriter::ChangedRect(const TFrameRows& frame) const
{
    if (!havePrevious_)
        return {0, 0, width_, height_};
    int left = width_, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        int x = 0;
        while (x < width_ && PixelAt(row, x) == before[x])
            ++x;
        if (x == width_)
            continue;
        int last = width_ - 1;
        while (PixelAt(row, last) == before[last])
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

TPalette TGIFAnimationWriter::FramePalette(const TFrameRows& frame, const TRect& rect, int colorLimit)
{
    constexpr std::uint32_t kSlots = 1u << 14;
    constexpr std::uint32_t kFree = 0xFFFFFFFF;
    constexpr std::size_t kMostDistinct = kSlots / 2; // past that, new colours are no longer counted
    countKeys_.assign(kSlots, kFree);
    counts_.assign(kSlots, 0);
    std::size_t distinct = 0;
    bool overflow = false;
    const auto forEachChanged = [&](auto&& visit) {
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
            const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const std::uint32_t c = PixelAt(row, x);
                if (!havePrevious_ || c != before[x]) // an unchanged pixel: the picture already shows it
                    visit(c);
            }
        }
    };
    std::uint32_t lastColour = kFree;
    std::uint32_t lastSlot = 0;
    forEachChanged([&](std::uint32_t c) {
        if (c == lastColour) { // runs of one colour: one probe
            ++counts_[lastSlot];
            return;
        }
        std::uint32_t slot = (c * 2654435761u) >> 18;
        while (countKeys_[slot] != kFree && countKeys_[slot] != c)
            slot = (slot + 1) & (kSlots - 1);
        if (countKeys_[slot] == kFree) {
            if (distinct == kMostDistinct) {
                overflow = true;
                return;
            }
            countKeys_[slot] = c;
            ++distinct;
        }
        ++counts_[slot];
        lastColour = c;
        lastSlot = slot;
    });

    std::vector<std::uint32_t> slots;
    slots.reserve(distinct);
    for (std::uint32_t i = 0; i < kSlots; ++i)
        if (countKeys_[i] != kFree)
            slots.push_back(i);
    const auto toEntry = [&](std::uint32_t colour) {
        return TPaletteEntry{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
    };
    const auto byCount = [&](std::uint32_t a, std::uint32_t b) {
        return counts_[a] != counts_[b] ? counts_[a] > counts_[b] : countKeys_[a] < countKeys_[b];
    };
    TPalette palette;
    if (!overflow && slots.size() <= static_cast<std::size_t>(colorLimit)) {
        std::sort(slots.begin(), slots.end(), byCount);
        for (const std::uint32_t i : slots)
            palette.push_back(toEntry(countKeys_[i]));
        return palette;
    }
    // Exact: the colours that cover more pixels than a table slot's fair
    // share, up to half the table. A smooth gradient has none of them and
    // keeps the whole table for the octree.
    std::uint64_t changed = 0;
    for (const std::uint32_t i : slots)
        changed += counts_[i];
    const std::uint64_t fairShare = std::max<std::uint64_t>(2, changed / static_cast<std::uint64_t>(colorLimit));
    const std::size_t mostExact = std::min(slots.size(), static_cast<std::size_t>(colorLimit) / 2);
    std::partial_sort(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(mostExact), slots.end(), byCount);
    std::size_t exactCount = 0;
    while (exactCount < mostExact && counts_[slots[exactCount]] > fairShare)
        palette.push_back(toEntry(countKeys_[slots[exactCount++]]));
    const TExactColorIndex exact(palette);
    TColorQuantizer quantizer(colorLimit - static_cast<int>(exactCount), 8);
    forEachChanged([&](std::uint32_t c) {
        if (exact.Find(c) < 0)
            quantizer.AddColor(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                static_cast<std::uint8_t>(c));
    });
    for (const lv::RGBQuad& q : quantizer.ExtractColors())
        palette.push_back({q.red, q.green, q.blue});
    return palette;
}

bool TGIFAnimationWriter::IndexRect(const TFrameRows& frame, const TRect& rect, const TExactColorIndex& exact,
    const TPalette& palette, std::unique_ptr<TFastColorLookup>& nearest, int transparent, bool exactOnly)
{
    const auto hole = static_cast<std::uint8_t>(transparent);
    std::uint8_t* holes = withHoles_.data();
    std::uint8_t* colours = withColours_.data();
    std::uint32_t lastColour = 0xFFFFFFFF; // neighbours mostly share their colour: one probe per run
    int lastIndex = -1;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const std::uint32_t c = PixelAt(row, x);
            if (c != lastColour) {
                lastColour = c;
                lastIndex = exact.Find(c);
            }
            const bool unchanged = havePrevious_ && c == before[x];
            if (unchanged) {
                *holes++ = hole;
                *colours++ = lastIndex >= 0 ? static_cast<std::uint8_t>(lastIndex) : hole;
                continue;
            }
            int index = lastIndex;
            if (index < 0) {
                if (exactOnly)
                    return false;
                if (!nearest)
                    nearest = std::make_unique<TFastColorLookup>(palette);
                index = nearest->Index(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c));
            }
            *holes++ = static_cast<std::uint8_t>(index);
            *colours++ = static_cast<std::uint8_t>(index);
        }
    }
    return true;
}

void TGIFAnimationWriter::EncodeFrame(const TFrameRows& frame, const TRect& rect)
{
    std::unique_ptr<TFastColorLookup> nearest;
    const TPalette* palette = &global_;
    TPalette local;
    if (!havePrevious_) {
        global_ = FramePalette(frame, rect, kTableColours);
        globalIndex_ = std::make_unique<TExactColorIndex>(global_);
        IndexRect(frame, rect, *globalIndex_, global_, nearest, static_cast<int>(global_.size()), false);
    } else if (!IndexRect(frame, rect, *globalIndex_, global_, nearest, static_cast<int>(global_.size()), true)) {
        local = FramePalette(frame, rect, kTableColours);
        palette = &local;
        const TExactColorIndex localIndex(local);
        IndexRect(frame, rect, localIndex, local, nearest, static_cast<int>(local.size()), false);
    }
    const bool isLocal = palette == &local;
    const int transparent = static_cast<int>(palette->size());
    const int colorCount = transparent + 1;
    const int tableBits = BitsForColorCount(colorCount);
    const std::size_t count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);

    const auto encoder = MakeEncoder(TGIFEncoding::LZW);
    const auto encode = [&](const std::uint8_t* indices, lv::MemoryStream& out) {
        out.data().clear();
        out.seek(0, lv::SeekOrigin::Begin);
        static constexpr std::uint8_t kControlRoom[kControlSize] = {};
        out.writeBuffer(kControlRoom, kControlSize);
        std::uint8_t descriptor[10] = {0x2C};
        PutWord(descriptor + 1, rect.left);
        PutWord(descriptor + 3, rect.top);
        PutWord(descriptor + 5, rect.width);
        PutWord(descriptor + 7, rect.height);
        descriptor[9] = isLocal ? static_cast<std::uint8_t>(0x80 | (tableBits - 1)) : 0;
        out.writeBuffer(descriptor, sizeof descriptor);
        if (isLocal)
            WriteTable(out, local, tableBits);
        encoder->EncodeRaster(out, tableBits, rect.width, rect.height, false, indices, colorCount);
    };
    const std::uint8_t* chosen = withHoles_.data();
    encode(chosen, scratch_);
    if (havePrevious_ && std::memcmp(withHoles_.data(), withColours_.data(), count) != 0) {
        encode(withColours_.data(), other_);
        if (other_.data().size() < scratch_.data().size()) {
            scratch_.data().swap(other_.data());
            chosen = withColours_.data();
        }
    }
    nextTransparent_ = std::find(chosen, chosen + count, static_cast<std::uint8_t>(transparent)) != chosen + count;
    nextTransparentIndex_ = static_cast<std::uint8_t>(transparent);
}

void TGIFAnimationWriter::KeepFrame(const TFrameRows& frame, const TRect& rect)
{
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        std::uint32_t* kept = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x)
            kept[x] = PixelAt(row, x);
    }
    havePrevious_ = true;
}

void TGIFAnimationWriter::WriteHeader()
{
    lv::MemoryStream header;
    std::uint8_t screen[13] = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(screen + 6, width_);
    PutWord(screen + 8, height_);
    const bool hasTable = !global_.empty();
    const int tableBits = hasTable ? BitsForColorCount(static_cast<int>(global_.size()) + 1) : 0;
    screen[10] = static_cast<std::uint8_t>(hasTable ? 0xF0 | (tableBits - 1) : 0x70);
    header.writeBuffer(screen, sizeof screen);
    if (hasTable)
        WriteTable(header, global_, tableBits);
    // The application extension that makes players loop: count 0, for ever.
    static constexpr std::uint8_t kLoopForever[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2',
        '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    header.writeBuffer(kLoopForever, sizeof kLoopForever);
    try {
        trailerAt_ = target_.position();
        Append(header.data().data(), header.data().size());
    } catch (...) {
        failed_ = true;
        throw;
    }
    headerWritten_ = true;
}

void TGIFAnimationWriter::WritePending(std::int64_t untilUs)
{
    // The delays follow the clock, not each other: each frame ends at its
    // successor's time rounded to centiseconds, so rounding never adds up.
    const std::int64_t endCs = (untilUs - firstTimeUs_ + 5000) / 10000;
    const std::int64_t delay = std::clamp<std::int64_t>(endCs - writtenCs_, kMinDelayCs, kMaxDelayCs);
    std::uint8_t* control = pending_.data().data();
    control[0] = 0x21;
    control[1] = 0xF9;
    control[2] = 0x04;
    // Disposal 1 (leave the frame in place): the next frame draws over it.
    control[3] = static_cast<std::uint8_t>((1 << 2) | (pendingTransparent_ ? 1 : 0));
    PutWord(control + 4, static_cast<int>(delay));
    control[6] = pendingTransparent_ ? pendingTransparentIndex_ : 0;
    control[7] = 0;
    const std::int64_t frameStart = trailerAt_;
    try {
        Append(pending_.data().data(), pending_.data().size());
    } catch (...) {
        failed_ = true;
        try {
            target_.seek(frameStart, lv::SeekOrigin::Begin);
            target_.writeBuffer(&kTrailer, 1);
        } catch (...) {
            // The trailer behind the last whole frame may still stand.
        }
        throw;
    }
    writtenCs_ += delay;
    ++framesWritten_;
    havePending_ = false;
}

void TGIFAnimationWriter::Append(const std::uint8_t* data, std::size_t count)
{
    target_.seek(trailerAt_, lv::SeekOrigin::Begin);
    target_.writeBuffer(data, count);
    target_.writeBuffer(&kTrailer, 1);
    trailerAt_ += static_cast<std::int64_t>(count);
}

} // namespace lv::gif
