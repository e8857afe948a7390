// The animation writer's compact frames: what the viewer shows is kept, a
// pixel is sent only when it has moved away from it by more than its
// tolerance, and the code stream may give a pixel a near colour.
#include "gif/GIFAnimationWriter.h"

#include "gif/ColorLookup.h"
#include "gif/ColorQuantizer.h"
#include "gif/GIFColorMap.h"
#include "gif/GIFFrameParts.h"
#include "gif/LossyLZW.h"

#include <algorithm>
#include <cstdlib>

namespace lv::gif {

using namespace frame_parts;

int TGIFAnimationWriter::CompactTolerance(const TFrameRows& frame, int x, int y, std::uint32_t c) const
{
    // Beside a sharp edge a pixel stays exact (the stroke of a letter, the
    // ground right beside it), unless it is a shade between its neighbours
    // on either side, well apart from both: the antialiasing of the edge,
    // which may move a little. Away from edges every pixel may.
    const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
    const std::uint32_t none = 0xFFFFFFFF;
    constexpr int kShadeApart = 4;
    const std::uint32_t left = x > 0 ? PixelAt(row, x - 1) : none;
    const std::uint32_t right = x + 1 < width_ ? PixelAt(row, x + 1) : none;
    const std::uint32_t up = y > 0 ? PixelAt(row - frame.stride, x) : none;
    const std::uint32_t down = y + 1 < height_ ? PixelAt(row + frame.stride, x) : none;
    const auto sharp = [&](std::uint32_t n) { return n != none && ChannelDistance(c, n) > kCompactEdge; };
    if (!sharp(left) && !sharp(right) && !sharp(up) && !sharp(down))
        return kCompactTolerance;
    const auto shadeBetween = [&](std::uint32_t a, std::uint32_t b) {
        if (a == none || b == none || ChannelDistance(c, a) <= kShadeApart || ChannelDistance(c, b) <= kShadeApart)
            return false;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t v = (c >> shift) & 0xFF, va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
            if (v < std::min(va, vb) || v > std::max(va, vb))
                return false;
        }
        return true;
    };
    return shadeBetween(left, right) || shadeBetween(up, down) ? kCompactTolerance : 0;
}

bool TGIFAnimationWriter::CompactGlobalPalette(
    const std::vector<std::uint32_t>& colours, int& transparent, int& tableBits)
{
    if (counts_.Overflowed())
        return false;
    // Each colour: its own entry; else, where no pixel of it must be exact,
    // an entry within half the tolerance; else a new entry, while the free
    // entries last. A frame with many new colours would fill the table with
    // colours that may never come back.
    mergedIndex_.clear();
    std::vector<std::uint32_t> added;
    const auto near = [&](std::uint32_t c) {
        for (std::size_t i = 0; i < global_.size(); ++i)
            if (ChannelDistance(c, TExactColorIndex::Pack(global_[i])) <= kCompactTolerance / 2)
                return static_cast<int>(i);
        for (std::size_t i = 0; i < added.size(); ++i)
            if (ChannelDistance(c, added[i]) <= kCompactTolerance / 2)
                return static_cast<int>(global_.size() + i);
        return -1;
    };
    std::array<bool, kGlobalEntries> used{};
    int highest = 0;
    for (const std::uint32_t c : colours) {
        int index = globalIndex_.Find(c);
        if (index < 0) {
            const auto own = std::find(added.begin(), added.end(), c);
            if (own != added.end())
                index = static_cast<int>(global_.size()) + static_cast<int>(own - added.begin());
        }
        if (index < 0 && resentCounts_.CountOf(c) == 0)
            index = near(c);
        if (index < 0) {
            if (global_.size() + added.size() >= static_cast<std::size_t>(kTableColours))
                return false;
            index = static_cast<int>(global_.size() + added.size());
            added.push_back(c);
        }
        mergedIndex_.emplace_back(c, static_cast<std::uint8_t>(index));
        used[static_cast<std::size_t>(index)] = true;
        highest = std::max(highest, index);
    }
    if (added.size() > (kGlobalEntries - global_.size()) / 4)
        return false;
    for (const std::uint32_t c : added) {
        globalIndex_.Put(c, static_cast<std::uint8_t>(global_.size()));
        global_.push_back(TExactColorIndex::Unpack(c));
    }
    std::sort(mergedIndex_.begin(), mergedIndex_.end());
    // The transparent index is the first one the frame does not use; the
    // codes need only reach the highest index used.
    transparent = 0;
    while (used[static_cast<std::size_t>(transparent)])
        ++transparent;
    tableBits = std::max(2, BitsForColorCount(std::max(highest, transparent) + 1));
    return true;
}

void TGIFAnimationWriter::CompactOverflowPalette(const TFrameRows& frame, const TRect& rect,
    const std::vector<std::uint32_t>& colours)
{
    // As the exact mode's table for too many colours: the colours of many
    // pixels exactly (the grounds and the ink of text), octree colours for
    // the rest of the pixels sent (a photograph's), each pixel then taking
    // its nearest entry. Merging colours within the tolerance, most pixels
    // first, filled the table with the first shades of a photograph and
    // left the rest of it far off.
    std::uint64_t sent = 0;
    for (const std::uint32_t c : colours)
        sent += counts_.CountOf(c);
    const std::uint64_t fairShare = std::max<std::uint64_t>(2, sent / static_cast<std::uint64_t>(kTableColours));
    const std::size_t mostExact = std::min(colours.size(), static_cast<std::size_t>(kTableColours) / 2);
    local_.clear();
    std::size_t exactCount = 0;
    while (exactCount < mostExact && counts_.CountOf(colours[exactCount]) > fairShare)
        local_.push_back(TExactColorIndex::Unpack(colours[exactCount++]));
    const TExactColorIndex exact(local_);
    TColorQuantizer quantizer(kTableColours - static_cast<int>(exactCount), 8);
    std::size_t k = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++k) {
            if ((slack_[k] & TLossyPixels::kMayKeep) != 0)
                continue;
            const std::uint32_t c = PixelAt(row, x);
            if (exact.Find(c) < 0)
                quantizer.AddColor(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c));
        }
    }
    for (const lv::RGBQuad& q : quantizer.ExtractColors())
        local_.push_back({q.red, q.green, q.blue});
    // Every colour finds its entry by the nearest lookup.
    mergedIndex_.clear();
}

bool TGIFAnimationWriter::EncodeCompactFrame(const TFrameRows& frame)
{
    // The pixels to send: those the viewer shows further off than their tolerance.
    const auto sendsPixel = [&](const std::uint8_t* row, const std::uint32_t* shown, int x, int y) {
        if (!havePrevious_)
            return true;
        const std::uint32_t c = PixelAt(row, x);
        if (c == (shown[x] & kColourMask))
            return false;
        const int distance = ChannelDistance(c, shown[x]);
        if (distance <= Allowance(x, y))
            return false;
        return distance > kCompactTolerance || distance > CompactTolerance(frame, x, y, c);
    };
    int left = width_, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* shown = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        int x = 0;
        while (x < width_ && !sendsPixel(row, shown, x, y))
            ++x;
        rowFirst_[static_cast<std::size_t>(y)] = x;
        rowLast_[static_cast<std::size_t>(y)] = -1;
        if (x == width_)
            continue;
        int last = width_ - 1;
        while (!sendsPixel(row, shown, last, y))
            --last;
        rowLast_[static_cast<std::size_t>(y)] = last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (top < 0)
        return false;
    const int lowerTop = mayPart_ ? CompactSplitRow(top, bottom, right - left + 1) : -1;
    if (lowerTop >= 0) {
        // This part: the rows above the gap; the rows below come in the next.
        lowerPartDue_ = true;
        left = width_;
        right = -1;
        bottom = top;
        for (int y = top; y < lowerTop; ++y) {
            const auto r = static_cast<std::size_t>(y);
            if (rowLast_[r] < 0)
                continue;
            left = std::min(left, rowFirst_[r]);
            right = std::max(right, rowLast_[r]);
            bottom = y;
        }
    }
    const TRect rect{left, top, right - left + 1, bottom - top + 1};

    // Each pixel's colour and slack; the colours sent counted.
    counts_.Clear();
    resentCounts_.Clear();
    std::size_t k = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        const std::uint32_t* shown = previous_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++k) {
            const std::uint32_t c = PixelAt(row, x);
            const int tolerance = CompactTolerance(frame, x, y, c);
            const int distance = ChannelDistance(c, shown[x]);
            const bool keeps = havePrevious_ && (distance <= tolerance || distance <= Allowance(x, y));
            slack_[k] = static_cast<std::uint8_t>(tolerance | (keeps ? TLossyPixels::kMayKeep : 0));
            if (!keeps) {
                counts_.Add(c);
                if (tolerance == 0)
                    resentCounts_.Add(c); // must be shown exactly
            }
        }
    }

    const std::vector<std::uint32_t> colours = counts_.ByCount(); // most pixels first
    int transparent = 0;
    int tableBits = 0;
    frameIsLocal_ = !CompactGlobalPalette(colours, transparent, tableBits);
    if (frameIsLocal_) {
        if (!counts_.Overflowed() && counts_.Distinct() <= kTableColours) {
            local_.clear();
            mergedIndex_.clear();
            for (const std::uint32_t c : colours) {
                mergedIndex_.emplace_back(c, static_cast<std::uint8_t>(local_.size()));
                local_.push_back(TExactColorIndex::Unpack(c));
            }
            std::sort(mergedIndex_.begin(), mergedIndex_.end());
        } else {
            CompactOverflowPalette(frame, rect, colours);
        }
        transparent = static_cast<int>(local_.size());
        tableBits = BitsForColorCount(transparent + 1);
    }
    const TPalette* palette = frameIsLocal_ ? &local_ : &global_;
    std::unique_ptr<TFastColorLookup> nearest; // for colours past what was counted
    shownColours_.fill(0);
    for (std::size_t i = 0; i < palette->size(); ++i)
        shownColours_[i] = TExactColorIndex::Pack((*palette)[i]);

    // The index each pixel wants: its colour's (the nearest entry where the
    // table has merged it), or the transparent one; in the other variant an
    // unchanged pixel wants its own colour where the table has it exactly.
    const auto hole = static_cast<std::uint8_t>(transparent);
    std::uint32_t lastColour = 0xFFFFFFFF;
    int lastIndex = -1;
    bool lastUsable = false; // the entry is the colour itself, and not the transparent one
    bool anyKept = false;
    const std::size_t count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
    const std::uint8_t* const origin = frame.pixels + static_cast<std::size_t>(rect.top) * frame.stride
        + 4 * static_cast<std::size_t>(rect.left);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = PixelAt(origin + (i / static_cast<std::size_t>(rect.width)) * frame.stride,
            static_cast<int>(i % static_cast<std::size_t>(rect.width)));
        if (c != lastColour) {
            lastColour = c;
            const auto found =
                std::lower_bound(mergedIndex_.begin(), mergedIndex_.end(), std::make_pair(c, std::uint8_t{0}));
            if (found != mergedIndex_.end() && found->first == c) {
                lastIndex = found->second;
            } else if (!frameIsLocal_) {
                lastIndex = globalIndex_.Find(c); // an unchanged pixel's colour may be there
            } else {
                if (!nearest)
                    nearest = std::make_unique<TFastColorLookup>(local_);
                lastIndex = nearest->Index(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c));
            }
            lastUsable = lastIndex >= 0 && lastIndex < (1 << tableBits) && lastIndex != transparent
                && shownColours_[static_cast<std::size_t>(lastIndex)] == c;
        }
        if ((slack_[i] & TLossyPixels::kMayKeep) != 0) {
            anyKept = true;
            withColours_[i] = lastUsable ? static_cast<std::uint8_t>(lastIndex) : hole;
        } else {
            withColours_[i] = static_cast<std::uint8_t>(lastIndex);
        }
    }

    // Unchanged pixels transparent, and, where some are, their own colours
    // instead: a window moved over a plain ground makes long strings of it.
    // The shorter stream is sent.
    TLossyLZWEncoder encoder;
    const auto encode = [&](lv::MemoryStream& out, bool keepsAsHoles, std::uint8_t* chosen) {
        BeginFrameBytes(out, rect, tableBits);
        encoder.Encode(out, tableBits, rect.width, rect.height,
            {withColours_.data(), keepsAsHoles, slack_.data(), chosen, origin, frame.stride}, shownColours_,
            static_cast<int>(palette->size()), transparent);
    };
    encode(scratch_, true, withHoles_.data());
    frameIndices_ = withHoles_.data();
    if (anyKept) {
        encode(other_, false, chosenColours_.data());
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

int TGIFAnimationWriter::CompactSplitRow(int top, int bottom, int width) const
{
    // The longest run of rows with nothing to send between rows with changes.
    int bestGap = 0, lowerTop = -1, gapStart = -1;
    for (int y = top; y <= bottom; ++y) {
        if (rowLast_[static_cast<std::size_t>(y)] < 0) {
            if (gapStart < 0)
                gapStart = y;
            continue;
        }
        if (gapStart >= 0 && y - gapStart > bestGap) {
            bestGap = y - gapStart;
            lowerTop = y;
        }
        gapStart = -1;
    }
    return static_cast<std::int64_t>(bestGap) * width >= kCompactSplitGap ? lowerTop : -1;
}

int TGIFAnimationWriter::Allowance(int x, int y) const
{
    const std::uint32_t a =
        previous_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] >> 24;
    // Half the tolerance on top, for noise.
    return a == 0 ? 0 : a + kCompactTolerance / 2;
}

void TGIFAnimationWriter::KeepCompactFrame(const TFrameRows& frame)
{
    const TRect& rect = frameRect_;
    const std::uint8_t* index = frameIndices_;
    const std::uint8_t* slack = slack_.data();
    const int hole = nextTransparent_ ? nextTransparentIndex_ : -1;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        std::uint32_t* shown = previous_.data() + at;
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x, ++index, ++slack) {
            if (*index == hole)
                continue;
            const std::uint32_t colour = shownColours_[*index];
            const int error = ChannelDistance(colour, PixelAt(row, x));
            const int allowance = error > (*slack & TLossyPixels::kToleranceMask) ? error : 0;
            shown[x] = colour | (static_cast<std::uint32_t>(allowance) << 24);
        }
    }
    havePrevious_ = true;
}

} // namespace lv::gif
