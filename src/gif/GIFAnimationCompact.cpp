// The animation writer's compact frames: what the viewer shows is kept, a
// pixel is sent only when it has moved away from it by more than its
// tolerance, and the code stream may give a pixel a near colour.
#include "gif/GIFAnimationWriter.h"

#include "gif/ColorLookup.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFFrameParts.h"
#include "gif/LossyLZW.h"

#include <algorithm>
#include <cstdlib>

namespace lv::gif {

using namespace frame_parts;

namespace {

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    const int red = std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF));
    const int green = std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF));
    const int blue = std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
    return std::max({red, green, blue});
}

// Brightness, weighted roughly as the eye weighs the channels.
int Lightness(std::uint32_t c)
{
    return 2 * static_cast<int>((c >> 16) & 0xFF) + 5 * static_cast<int>((c >> 8) & 0xFF) + static_cast<int>(c & 0xFF);
}

} // namespace

int TGIFAnimationWriter::CompactTolerance(const TFrameRows& frame, int x, int y, std::uint32_t c) const
{
    // A pixel at an edge that is the lightest or darkest of its neighbours
    // is the stroke itself or the ground beside it: those stay exact, so
    // that text keeps its shape. The shades between them, and smooth areas,
    // may move by the tolerance.
    const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
    const int own = Lightness(c);
    int lowest = own, highest = own;
    bool edge = false;
    const auto look = [&](std::uint32_t n) {
        const int l = Lightness(n);
        lowest = std::min(lowest, l);
        highest = std::max(highest, l);
        edge = edge || ChannelDistance(c, n) > kCompactEdge;
    };
    if (x > 0)
        look(PixelAt(row, x - 1));
    if (x + 1 < width_)
        look(PixelAt(row, x + 1));
    if (y > 0)
        look(PixelAt(row - frame.stride, x));
    if (y + 1 < height_)
        look(PixelAt(row + frame.stride, x));
    return edge && (own == lowest || own == highest) ? 0 : kCompactTolerance;
}

void TGIFAnimationWriter::CompactOverflowPalette(const std::vector<std::uint32_t>& colours)
{
    // Each colour joins the first colour of the table within the tolerance,
    // most pixels first; what finds none once the table is full takes the
    // nearest entry, and the next frames send it again.
    std::vector<std::uint32_t> table;
    mergedIndex_.clear();
    for (const std::uint32_t c : colours) {
        std::size_t i = 0;
        while (i < table.size() && ChannelDistance(c, table[i]) > kCompactTolerance)
            ++i;
        if (i == table.size()) {
            if (table.size() == static_cast<std::size_t>(kTableColours))
                continue;
            table.push_back(c);
        }
        mergedIndex_.emplace_back(c, static_cast<std::uint8_t>(i));
    }
    std::sort(mergedIndex_.begin(), mergedIndex_.end());
    local_.clear();
    for (const std::uint32_t c : table)
        local_.push_back(TExactColorIndex::Unpack(c));
}

bool TGIFAnimationWriter::EncodeCompactFrame(const TFrameRows& frame)
{
    // The pixels to send: those the viewer shows further off than their tolerance.
    const auto sendsPixel = [&](const std::uint8_t* row, const std::uint32_t* shown, int x, int y) {
        if (!havePrevious_)
            return true;
        const std::uint32_t c = PixelAt(row, x);
        if (c == shown[x])
            return false;
        const int distance = ChannelDistance(c, shown[x]);
        return distance > kCompactTolerance || distance > CompactTolerance(frame, x, y, c);
    };
    int left = width_, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* shown = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        int x = 0;
        while (x < width_ && !sendsPixel(row, shown, x, y))
            ++x;
        if (x == width_)
            continue;
        int last = width_ - 1;
        while (!sendsPixel(row, shown, last, y))
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (top < 0)
        return false;
    const TRect rect{left, top, right - left + 1, bottom - top + 1};

    // Each pixel's colour and slack; the colours sent counted.
    counts_.Clear();
    std::size_t k = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* shown = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++k) {
            const std::uint32_t c = PixelAt(row, x);
            const int tolerance = CompactTolerance(frame, x, y, c);
            const bool keeps = havePrevious_ && ChannelDistance(c, shown[x]) <= tolerance;
            rectColours_[k] = c;
            slack_[k] = static_cast<std::uint8_t>(tolerance | (keeps ? TLossyPixels::kMayKeep : 0));
            if (!keeps)
                counts_.Add(c);
        }
    }

    const std::vector<std::uint32_t> colours = counts_.ByCount(); // most pixels first
    const bool fits = !counts_.Overflowed() && counts_.Distinct() <= kTableColours;
    frameIsLocal_ = !(fits && TakeGlobal(colours));
    int transparent = 0;
    int tableBits = 0;
    std::unique_ptr<TExactColorIndex> exact;
    std::unique_ptr<TFastColorLookup> nearest;
    const TPalette* palette = &global_;
    if (!frameIsLocal_) {
        transparent = GlobalTransparent(colours, tableBits);
    } else {
        if (fits) {
            local_.clear();
            for (const std::uint32_t c : colours)
                local_.push_back(TExactColorIndex::Unpack(c));
            exact = std::make_unique<TExactColorIndex>(local_);
        } else {
            CompactOverflowPalette(colours);
            nearest = std::make_unique<TFastColorLookup>(local_);
        }
        palette = &local_;
        transparent = static_cast<int>(local_.size());
        tableBits = BitsForColorCount(transparent + 1);
    }
    shownColours_.fill(0);
    for (std::size_t i = 0; i < palette->size(); ++i)
        shownColours_[i] = TExactColorIndex::Pack((*palette)[i]);

    // The index each pixel wants: its colour's, or the transparent one.
    std::uint32_t lastColour = 0xFFFFFFFF;
    int lastIndex = 0;
    const std::size_t count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
    bool anyKept = false;
    for (std::size_t i = 0; i < count; ++i) {
        const bool keeps = (slack_[i] & TLossyPixels::kMayKeep) != 0;
        anyKept = anyKept || keeps;
        const std::uint32_t c = rectColours_[i];
        if (c != lastColour) {
            lastColour = c;
            if (!frameIsLocal_) {
                lastIndex = globalIndex_.Find(c);
                if (lastIndex >= (1 << tableBits) || lastIndex == transparent)
                    lastIndex = -1;
            } else if (exact) {
                lastIndex = exact->Find(c);
            } else if (keeps) {
                lastIndex = -1; // a merged colour is no better than what is shown
            } else {
                const auto found = std::lower_bound(mergedIndex_.begin(), mergedIndex_.end(), std::make_pair(c, std::uint8_t{0}));
                lastIndex = found != mergedIndex_.end() && found->first == c
                    ? found->second
                    : nearest->Index(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c));
            }
        }
        const auto hole = static_cast<std::uint8_t>(transparent);
        withColours_[i] = keeps ? hole : static_cast<std::uint8_t>(lastIndex);
        wantedColours_[i] = keeps && lastIndex < 0 ? hole : static_cast<std::uint8_t>(lastIndex);
    }

    // Unchanged pixels transparent, and, where some are, their own colours
    // instead: a window moved over a plain ground makes long strings of it.
    // The shorter stream is sent.
    TLossyLZWEncoder encoder;
    const auto encode = [&](lv::MemoryStream& out, const std::uint8_t* wanted, std::uint8_t* chosen) {
        BeginFrameBytes(out, rect, tableBits);
        encoder.Encode(out, tableBits, rect.width, rect.height, {wanted, rectColours_.data(), slack_.data(), chosen},
            shownColours_, static_cast<int>(palette->size()), transparent);
    };
    encode(scratch_, withColours_.data(), withHoles_.data());
    frameIndices_ = withHoles_.data();
    if (anyKept) {
        encode(other_, wantedColours_.data(), chosenColours_.data());
        if (other_.data().size() < scratch_.data().size()) {
            scratch_.data().swap(other_.data());
            frameIndices_ = chosenColours_.data();
        }
    }
    frameRect_ = rect;
    nextTransparent_ = std::find(frameIndices_, frameIndices_ + count, static_cast<std::uint8_t>(transparent))
        != frameIndices_ + count;
    nextTransparentIndex_ = static_cast<std::uint8_t>(transparent);
    return true;
}

void TGIFAnimationWriter::KeepCompactFrame()
{
    const TRect& rect = frameRect_;
    const std::uint8_t* index = frameIndices_;
    const int hole = nextTransparent_ ? nextTransparentIndex_ : -1;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        std::uint32_t* shown = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++index)
            if (*index != hole)
                shown[x] = shownColours_[*index];
    }
    havePrevious_ = true;
}

} // namespace lv::gif
