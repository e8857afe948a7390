#include "gif/GIFAnimationWriter.h"

#include "gif/ColorQuantizer.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFFrameParts.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace lv::gif {

using namespace frame_parts;

namespace {

constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::int64_t kGlobalTableAt = 13; // right behind the logical screen descriptor
// Approximated pixels are sent again only while their colours fit in this
// many tables: a few frames' worth.
constexpr std::size_t kMostResentColours = 4 * kTableColours;
constexpr int kMaxDelayCs = 0xFFFF;

int CheckedSize(int width, int height)
{
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        RaiseGIFError(sInvalidImageDimensions);
    return width;
}

} // namespace

TGIFAnimationWriter::TGIFAnimationWriter(lv::Stream& target, int width, int height, TGIFQuality quality)
    : target_(target), quality_(quality), width_(width), height_(height), inexact_(CheckedSize(width, height), height)
{
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    previous_.resize(pixels);
    withHoles_.resize(pixels);
    withColours_.resize(pixels);
    if (quality_ == TGIFQuality::Compact) {
        slack_.resize(pixels);
        chosenColours_.resize(pixels);
        rowFirst_.resize(static_cast<std::size_t>(height));
        rowLast_.resize(static_cast<std::size_t>(height));
    }
    rowState_.resize(static_cast<std::size_t>(width));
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
    // Two parts each need the shortest delay; where grabs come faster the
    // delays would add up to more than the time between them.
    mayPart_ = quality_ == TGIFQuality::Compact && grabbed_
        && timeUs - lastGrabUs_ >= 2 * kMinDelayCs * std::int64_t{10000};
    lastGrabUs_ = timeUs;
    grabbed_ = true;
    AddPart(frame, timeUs);
    if (lowerPartDue_) {
        lowerPartDue_ = false;
        mayPart_ = false;
        AddPart(frame, timeUs + kMinDelayCs * std::int64_t{10000});
    }
}

void TGIFAnimationWriter::AddPart(const TFrameRows& frame, std::int64_t timeUs)
{
    if (!headerWritten_)
        firstTimeUs_ = timeUs;
    lastSeenUs_ = std::max(lastSeenUs_, timeUs);
    bool sends = false;
    if (quality_ == TGIFQuality::Compact) {
        sends = EncodeCompactFrame(frame);
    } else {
        const TRect rect = ChangedRect(frame);
        refining_ = false;
        sends = !(rect.Empty() && inexact_.Count() == 0) && EncodeFrame(frame, rect);
        // A change goes first; a still screen brings its approximated pixels closer.
        if (!sends && rect.Empty() && inexact_.Count() > 0)
            sends = refining_ = EncodeRefinement(frame);
    }
    if (!sends) {
        ++framesUnchanged_;
        // The frame before lasts until now at least: the file says so.
        if (haveNewest_)
            SetNewestDelay(timeUs);
        return;
    }
    if (!headerWritten_)
        WriteHeader();
    if (haveNewest_) {
        SetNewestDelay(timeUs);
        writtenCs_ += newestDelay_;
        haveNewest_ = false;
    }
    WriteFrame(timeUs);
    if (quality_ == TGIFQuality::Compact)
        KeepCompactFrame(frame);
    else
        KeepFrame(frame);
}

void TGIFAnimationWriter::Finish(std::int64_t endTimeUs)
{
    if (finished_ || failed_)
        return;
    if (!headerWritten_)
        WriteHeader();
    if (haveNewest_) {
        SetNewestDelay(std::max(endTimeUs, lastSeenUs_));
        writtenCs_ += newestDelay_;
        haveNewest_ = false;
    }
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

template <class Visit>
void TGIFAnimationWriter::ForEachSent(const TFrameRows& frame, const TRect& rect, Visit&& visit) const
{
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const std::uint32_t c = PixelAt(row, x);
            if (!havePrevious_ || c != before[x] || (anyResent_ && inexact_.Test(x, y) && resent_.Find(c) >= 0))
                visit(x, y, c);
        }
    }
}

void TGIFAnimationWriter::ChooseResent(const TFrameRows& frame, const TRect& changed)
{
    anyResent_ = false;
    resentCounts_.Clear();
    const TRect box{inexact_.Left(), inexact_.Top(), inexact_.Right() - inexact_.Left() + 1,
        inexact_.Bottom() - inexact_.Top() + 1};
    const auto forEachStale = [&](auto&& visit) {
        for (int y = box.top; y < box.top + box.height; ++y) {
            const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
            const std::uint32_t* before = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = box.left; x < box.left + box.width; ++x)
                if (inexact_.Test(x, y)) {
                    const std::uint32_t c = PixelAt(row, x);
                    if (c == before[x] && !visit(x, y, c)) // a changed pixel is sent anyway
                        return;
                }
        }
    };
    // A photograph has thousands of colours: sending its pixels again, a
    // table's worth at a time, would cost more than the picture itself.
    bool tooMany = false;
    forEachStale([&](int, int, std::uint32_t c) {
        resentCounts_.Add(c);
        tooMany = resentCounts_.Distinct() > kMostResentColours;
        return !tooMany;
    });
    if (tooMany)
        return;
    // The approximated colours the frame has room for, most pixels first;
    // those among the changed colours take no room.
    std::size_t room = kTableColours - counts_.Distinct();
    resent_ = TExactColorIndex();
    for (const std::uint32_t c : resentCounts_.ByCount()) {
        if (counts_.CountOf(c) == 0) {
            if (room == 0)
                continue;
            --room;
        }
        resent_.Put(c, 0);
        anyResent_ = true;
    }
    if (!anyResent_)
        return;
    TRect grown = changed;
    int right = changed.Empty() ? -1 : changed.left + changed.width - 1;
    int bottom = changed.Empty() ? -1 : changed.top + changed.height - 1;
    if (changed.Empty()) {
        grown.left = width_;
        grown.top = height_;
    }
    forEachStale([&](int x, int y, std::uint32_t c) {
        if (resent_.Find(c) >= 0) {
            counts_.Add(c);
            grown.left = std::min(grown.left, x);
            grown.top = std::min(grown.top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        return true;
    });
    grown.width = right - grown.left + 1;
    grown.height = bottom - grown.top + 1;
    frameRect_ = grown;
}

TPalette TGIFAnimationWriter::FramePalette(
    const TFrameRows& frame, const TRect& rect, const std::vector<std::uint32_t>& colours, int colorLimit)
{
    TPalette palette;
    if (!counts_.Overflowed() && colours.size() <= static_cast<std::size_t>(colorLimit)) {
        for (const std::uint32_t c : colours)
            palette.push_back(TExactColorIndex::Unpack(c));
        return palette;
    }
    // Exact: the colours that cover more pixels than a table slot's fair
    // share, up to half the table. A smooth gradient has none of them and
    // keeps the whole table for the octree.
    std::uint64_t sent = 0;
    for (const std::uint32_t c : colours)
        sent += counts_.CountOf(c);
    const std::uint64_t fairShare = std::max<std::uint64_t>(2, sent / static_cast<std::uint64_t>(colorLimit));
    const std::size_t mostExact = std::min(colours.size(), static_cast<std::size_t>(colorLimit) / 2);
    std::size_t exactCount = 0;
    while (exactCount < mostExact && counts_.CountOf(colours[exactCount]) > fairShare)
        palette.push_back(TExactColorIndex::Unpack(colours[exactCount++]));
    const TExactColorIndex exact(palette);
    TColorQuantizer quantizer(colorLimit - static_cast<int>(exactCount), 8);
    ForEachSent(frame, rect, [&](int, int, std::uint32_t c) {
        if (exact.Find(c) < 0)
            quantizer.AddColor(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                static_cast<std::uint8_t>(c));
    });
    for (const lv::RGBQuad& q : quantizer.ExtractColors())
        palette.push_back({q.red, q.green, q.blue});
    return palette;
}

void TGIFAnimationWriter::IndexRect(const TFrameRows& frame, const TRect& rect, const TExactColorIndex& exact,
    const TPalette& palette, int transparent, int indexLimit)
{
    const auto hole = static_cast<std::uint8_t>(transparent);
    std::uint8_t* holes = withHoles_.data();
    std::uint8_t* colours = withColours_.data();
    std::unique_ptr<TFastColorLookup> nearest; // made on the first colour the table lacks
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
            const bool sent =
                !havePrevious_ || c != before[x] || (anyResent_ && inexact_.Test(x, y) && resent_.Find(c) >= 0);
            if (!sent) {
                *holes++ = hole;
                *colours++ = lastIndex >= 0 && lastIndex < indexLimit ? static_cast<std::uint8_t>(lastIndex) : hole;
                continue;
            }
            int index = lastIndex;
            if (index < 0) {
                if (!nearest)
                    nearest = std::make_unique<TFastColorLookup>(palette);
                index = nearest->Index(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c));
            }
            *holes++ = static_cast<std::uint8_t>(index);
            *colours++ = static_cast<std::uint8_t>(index);
        }
    }
}

bool TGIFAnimationWriter::EncodeFrame(const TFrameRows& frame, const TRect& changed)
{
    counts_.Clear();
    anyResent_ = false;
    frameRect_ = changed;
    ForEachSent(frame, changed, [&](int, int, std::uint32_t c) { counts_.Add(c); });
    if (inexact_.Count() > 0 && !counts_.Overflowed() && counts_.Distinct() < kTableColours)
        ChooseResent(frame, changed);
    const TRect rect = frameRect_;
    if (rect.Empty())
        return false;

    // The global table when the colours are there or fit in its free entries;
    // the frequent colours get the low indices, and with them short codes.
    const std::vector<std::uint32_t> colours = counts_.ByCount(); // most pixels first
    frameExact_ = !counts_.Overflowed() && counts_.Distinct() <= kTableColours;
    frameIsLocal_ = !(frameExact_ && TakeGlobal(colours));
    int transparent = 0;
    int tableBits = 0;
    if (frameIsLocal_) {
        local_ = FramePalette(frame, rect, colours, kTableColours);
        transparent = static_cast<int>(local_.size());
        tableBits = BitsForColorCount(transparent + 1);
        IndexRect(frame, rect, TExactColorIndex(local_), local_, transparent, transparent);
    } else {
        transparent = GlobalTransparent(colours, tableBits);
        IndexRect(frame, rect, globalIndex_, global_, transparent, 1 << tableBits);
    }
    const int colorCount = 1 << tableBits;
    const std::size_t count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);

    const auto encoder = MakeEncoder(TGIFEncoding::LZW);
    const auto encode = [&](const std::uint8_t* indices, lv::MemoryStream& out) {
        BeginFrameBytes(out, rect, tableBits);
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
    frameIndices_ = chosen;
    nextTransparent_ = std::find(chosen, chosen + count, static_cast<std::uint8_t>(transparent)) != chosen + count;
    nextTransparentIndex_ = static_cast<std::uint8_t>(transparent);
    return true;
}

bool TGIFAnimationWriter::TakeGlobal(const std::vector<std::uint32_t>& colours)
{
    std::size_t missing = 0;
    for (const std::uint32_t c : colours)
        missing += globalIndex_.Find(c) < 0 ? 1 : 0;
    // A frame with many new colours would fill the table with colours
    // that may never come back: it gets a table of its own instead.
    if (missing > (kGlobalEntries - global_.size()) / 4)
        return false;
    for (const std::uint32_t c : colours)
        if (globalIndex_.Find(c) < 0) {
            globalIndex_.Put(c, static_cast<std::uint8_t>(global_.size()));
            global_.push_back(TExactColorIndex::Unpack(c));
        }
    return true;
}

int TGIFAnimationWriter::GlobalTransparent(const std::vector<std::uint32_t>& colours, int& tableBits) const
{
    // The transparent index is the first one the frame does not use;
    // the codes need only reach the highest index used.
    std::array<bool, kGlobalEntries> used{};
    int highest = 0;
    int transparent = 0;
    for (const std::uint32_t c : colours) {
        const int index = globalIndex_.Find(c);
        used[static_cast<std::size_t>(index)] = true;
        highest = std::max(highest, index);
    }
    while (used[static_cast<std::size_t>(transparent)])
        ++transparent;
    tableBits = std::max(2, BitsForColorCount(std::max(highest, transparent) + 1));
    return transparent;
}

void TGIFAnimationWriter::BeginFrameBytes(lv::MemoryStream& out, const TRect& rect, int tableBits) const
{
    out.data().clear();
    out.seek(0, lv::SeekOrigin::Begin);
    static constexpr std::uint8_t kControlRoom[kControlSize] = {};
    out.writeBuffer(kControlRoom, kControlSize);
    std::uint8_t descriptor[10] = {0x2C};
    PutWord(descriptor + 1, rect.left);
    PutWord(descriptor + 3, rect.top);
    PutWord(descriptor + 5, rect.width);
    PutWord(descriptor + 7, rect.height);
    descriptor[9] = frameIsLocal_ ? static_cast<std::uint8_t>(0x80 | (tableBits - 1)) : 0;
    out.writeBuffer(descriptor, sizeof descriptor);
    if (frameIsLocal_)
        WriteTable(out, local_, tableBits);
}

void TGIFAnimationWriter::KeepFrame(const TFrameRows& frame)
{
    const TRect& rect = frameRect_;
    // With every colour in the table, no pixel sent is approximated: only
    // marks of pixels sent again need clearing, and there may be none.
    const bool marks = !frameExact_ || inexact_.Count() > 0;
    std::array<std::uint32_t, 256> shown{}; // what each index shows, as the source's pixels hold it
    const TPalette& palette = frameIsLocal_ ? local_ : global_;
    for (std::size_t i = 0; i < palette.size(); ++i)
        shown[i] = TExactColorIndex::Pack(palette[i]);
    // Locals: through members, every store below would make the compiler
    // load them again.
    const std::uint8_t* index = frameIndices_;
    const int hole = nextTransparent_ ? nextTransparentIndex_ : -1;
    std::uint8_t* const states = rowState_.data();
    if (marks && shown_.empty()) {
        shown_.resize(previous_.size());
        rowSettled_.resize(static_cast<std::size_t>(height_));
    }
    // New approximations are worth refining again.
    if (!frameExact_ && !refining_) {
        settled_ = false;
        std::fill_n(rowSettled_.begin() + rect.top, rect.height, std::uint8_t{0});
    }
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        std::uint32_t* kept = previous_.data() + at;
        if (!marks) {
            for (int x = rect.left; x < rect.left + rect.width; ++x)
                kept[x] = PixelAt(row, x);
            continue;
        }
        std::uint32_t* viewer = shown_.data() + at;
        std::uint8_t* state = states;
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++index) {
            const std::uint32_t c = PixelAt(row, x);
            kept[x] = c;
            // 2: transparent, the viewer still shows what it showed.
            if (*index == hole) {
                *state++ = 2;
                continue;
            }
            viewer[x] = shown[*index];
            *state++ = shown[*index] != c ? 1 : 0;
        }
        inexact_.AssignRow(y, rect.left, rect.width, states);
    }
    havePrevious_ = true;
}

void TGIFAnimationWriter::WriteHeader()
{
    lv::MemoryStream header;
    std::uint8_t screen[13] = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(screen + 6, width_);
    PutWord(screen + 8, height_);
    screen[10] = 0xF7; // a global table of 256 entries, 8 bits of colour resolution
    header.writeBuffer(screen, sizeof screen);
    WriteTable(header, global_, 8);
    // The application extension that makes players loop: count 0, for ever.
    static constexpr std::uint8_t kLoopForever[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2',
        '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    header.writeBuffer(kLoopForever, sizeof kLoopForever);
    header.writeBuffer(&kTrailer, 1);
    try {
        const std::int64_t start = target_.position();
        target_.writeBuffer(header.data().data(), header.data().size());
        trailerAt_ = start + static_cast<std::int64_t>(header.data().size()) - 1;
    } catch (...) {
        failed_ = true;
        throw;
    }
    headerWritten_ = true;
    globalOnDisk_ = global_.size();
}

void TGIFAnimationWriter::WriteNewGlobalEntries()
{
    if (globalOnDisk_ == global_.size())
        return;
    std::array<std::uint8_t, 3 * kGlobalEntries> bytes{};
    std::size_t n = 0;
    for (std::size_t i = globalOnDisk_; i < global_.size(); ++i) {
        bytes[n++] = global_[i].red;
        bytes[n++] = global_[i].green;
        bytes[n++] = global_[i].blue;
    }
    // The entries are already in the file, black: this writes over them
    // and needs no room on the disk.
    try {
        target_.seek(kGlobalTableAt + 3 * static_cast<std::int64_t>(globalOnDisk_), lv::SeekOrigin::Begin);
        target_.writeBuffer(bytes.data(), n);
    } catch (...) {
        failed_ = true;
        throw;
    }
    globalOnDisk_ = global_.size();
}

std::int64_t TGIFAnimationWriter::DelayUntil(std::int64_t untilUs) const
{
    // The delays follow the clock, not each other: each frame ends at its
    // successor's time rounded to centiseconds, so rounding never adds up.
    const std::int64_t endCs = (untilUs - firstTimeUs_ + 5000) / 10000;
    return std::clamp<std::int64_t>(endCs - writtenCs_, kMinDelayCs, kMaxDelayCs);
}

void TGIFAnimationWriter::SetNewestDelay(std::int64_t untilUs)
{
    const std::int64_t delay = DelayUntil(untilUs);
    if (delay == newestDelay_)
        return;
    std::uint8_t bytes[2];
    PutWord(bytes, static_cast<int>(delay));
    try {
        target_.seek(newestControlAt_ + 4, lv::SeekOrigin::Begin);
        target_.writeBuffer(bytes, sizeof bytes);
    } catch (...) {
        failed_ = true;
        throw;
    }
    newestDelay_ = delay;
}

void TGIFAnimationWriter::WriteFrame(std::int64_t timeUs)
{
    const std::int64_t delay = DelayUntil(timeUs);
    std::uint8_t* control = scratch_.data().data();
    control[0] = 0x21;
    control[1] = 0xF9;
    control[2] = 0x04;
    // Disposal 1 (leave the frame in place): the next frame draws over it.
    control[3] = static_cast<std::uint8_t>((1 << 2) | (nextTransparent_ ? 1 : 0));
    PutWord(control + 4, static_cast<int>(delay));
    control[6] = nextTransparent_ ? nextTransparentIndex_ : 0;
    control[7] = 0;
    WriteNewGlobalEntries();
    const std::int64_t frameStart = trailerAt_;
    Append(scratch_.data().data(), scratch_.data().size());
    haveNewest_ = true;
    newestControlAt_ = frameStart;
    newestDelay_ = delay;
    ++framesWritten_;
}

void TGIFAnimationWriter::Append(const std::uint8_t* data, std::size_t count)
{
    // Everything but the first byte goes behind the trailer, with a new
    // trailer after it; the first byte, written over the old trailer, then
    // brings the frame in at once. Until then the file ends where it ended: a
    // write cut short by a full disk or a kill leaves only bytes behind the
    // trailer, which no reader looks at.
    try {
        target_.seek(trailerAt_ + 1, lv::SeekOrigin::Begin);
        target_.writeBuffer(data + 1, count - 1);
        target_.writeBuffer(&kTrailer, 1);
        target_.seek(trailerAt_, lv::SeekOrigin::Begin);
        target_.writeBuffer(data, 1);
    } catch (...) {
        failed_ = true;
        throw;
    }
    trailerAt_ += static_cast<std::int64_t>(count);
}

} // namespace lv::gif
