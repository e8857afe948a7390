#include "gif/LossyLZW.h"

#include "gif/GIFException.h"
#include "gif/GIFFrameParts.h"
#include "gif/GIFHashTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lv::gif {

namespace {

constexpr int kLastCode = 4094; // the last entry made, as the exact encoder; 4095 stays unused

} // namespace

void TLossyLZWEncoder::Encode(lv::Stream& stream, int bitsPerPixel, int width, int height,
    const TLossyPixels& pixels, const std::array<std::uint32_t, 256>& palette, int paletteSize, int transparent)
{
    in_ = pixels;
    palette_ = &palette;
    paletteUsed_ = std::min(paletteSize, 1 << std::max(bitsPerPixel, 2));
    transparent_ = transparent;
    EncodeRaster(stream, bitsPerPixel, width, height, false, pixels.wanted, 1 << std::max(bitsPerPixel, 2));
}

void TLossyLZWEncoder::Emit(int code)
{
    PackCode(code);
    if (nextCode_ > largestCode_ || clearPending_) {
        if (clearPending_) {
            codeWidth_ = minCodeSize_ + 1;
            largestCode_ = (1 << codeWidth_) - 1;
            clearPending_ = false;
        } else {
            ++codeWidth_;
            largestCode_ = codeWidth_ == 12 ? 4096 : (1 << codeWidth_) - 1;
        }
    }
}

void TLossyLZWEncoder::ResetTable()
{
    clearPending_ = true;
    Emit(clearCode_);
    table_->ClearSlots();
    firstChild_.fill(-1);
    recent_.fill(0);
    for (int c = 0; c < clearCode_; ++c) {
        parent_[static_cast<std::size_t>(c)] = -1;
        lastPixel_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
    nextCode_ = firstFreeCode_;
}

std::uint32_t TLossyLZWEncoder::ColourAt(std::size_t at) const
{
    const std::size_t w = static_cast<std::size_t>(width_);
    std::uint32_t value;
    std::memcpy(&value, in_.rows + (at / w) * in_.stride + 4 * (at % w), 4);
    return value & 0x00FFFFFF;
}

bool TLossyLZWEncoder::Accepts(unsigned index, std::size_t at) const
{
    if (index == Wanted(at))
        return true;
    const std::uint8_t slack = in_.slack[at];
    if (static_cast<int>(index) == transparent_)
        return (slack & TLossyPixels::kMayKeep) != 0;
    const int tolerance = slack & TLossyPixels::kToleranceMask;
    return static_cast<int>(index) < paletteUsed_
        && frame_parts::ChannelDistance((*palette_)[index], ColourAt(at)) <= tolerance;
}

int TLossyLZWEncoder::Walk(int root, std::size_t at, std::size_t end, std::size_t& length, std::size_t budgetAfter)
{
    // A search of the table's tree, each pixel's own index first, so that
    // the first way down is the greedy one; after it, other accepted
    // children are tried while the budget lasts, and the longest string wins.
    // The entry the last code makes (the last string and this one's first
    // pixel) is not in the table yet; a decoder knows it all the same (the
    // string that repeats its own first pixel) and a run needs it: it ends
    // a string, as nothing follows it yet.
    int best = root;
    std::size_t bestLength = 1;
    const auto reach = [&](int node, std::size_t n) {
        if (n > bestLength) {
            bestLength = n;
            best = node;
        }
    };
    stack_.clear();
    stack_.push_back({root, at + 1, kOwnNext});
    std::size_t visits = 0;
    std::size_t budget = 0; // set once the greedy way has ended
    while (!stack_.empty()) {
        TStep& step = stack_.back();
        const std::size_t p = step.at;
        reach(step.node, p - at);
        if (p == end || (budget > 0 && visits > budget)) {
            if (budget == 0)
                budget = visits + budgetAfter;
            stack_.pop_back();
            continue;
        }
        ++visits;
        const unsigned own = Wanted(p);
        if (step.next == kOwnNext) {
            step.next = kNearNext;
            const int child = Child(step.node, own);
            if (child != THashTable::kNotFound) {
                stack_.push_back({child, p + 1, kOwnNext});
                continue;
            }
        }
        if (step.next == kNearNext) {
            step.next = in_.slack[p] == 0 ? kDone : firstChild_[static_cast<std::size_t>(step.node)];
            if (step.node == pendingPrefix_ && Accepts(static_cast<unsigned>(root), p))
                reach(nextCode_, p + 1 - at);
        }
        int near = -1;
        while (step.next >= 0) {
            const int c = step.next;
            step.next = nextSibling_[static_cast<std::size_t>(c)];
            if (lastPixel_[static_cast<std::size_t>(c)] != own && Accepts(lastPixel_[static_cast<std::size_t>(c)], p)) {
                near = c;
                break;
            }
        }
        if (near < 0) {
            if (budget == 0)
                budget = visits + budgetAfter;
            stack_.pop_back();
            continue;
        }
        stack_.push_back({near, p + 1, kOwnNext});
    }
    length = bestLength;
    return best;
}

int TLossyLZWEncoder::Child(int node, unsigned pixel)
{
    // Neighbours mostly go on as they went the last time: one compare
    // instead of a hash probe.
    std::uint32_t& seen = recent_[static_cast<std::size_t>(node)];
    if ((seen >> 12) == pixel + 1)
        return static_cast<int>(seen & 0xFFF);
    const int child = table_->LookupCode((static_cast<std::uint32_t>(node) << 8) | pixel);
    if (child != THashTable::kNotFound)
        seen = ((pixel + 1) << 12) | static_cast<std::uint32_t>(child);
    return child;
}

void TLossyLZWEncoder::AddEntry(int prefix, unsigned pixel)
{
    // The decoder makes an entry whatever it holds; where a search cut
    // short left a string the table already has, the new code is a copy,
    // kept out of the lookups (the first one has the children).
    const int code = nextCode_++;
    const auto c = static_cast<std::size_t>(code);
    parent_[c] = static_cast<std::int16_t>(prefix);
    lastPixel_[c] = static_cast<std::uint8_t>(pixel);
    firstChild_[c] = -1;
    const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | pixel;
    const std::uint32_t slot = table_->Probe(key);
    if ((table_->SlotValue(slot) >> 12) == key)
        return;
    table_->StoreAt(slot, key, code);
    nextSibling_[c] = firstChild_[static_cast<std::size_t>(prefix)];
    firstChild_[static_cast<std::size_t>(prefix)] = static_cast<std::int16_t>(code);
}

void TLossyLZWEncoder::EncodePixels()
{
    THashTable table;
    table_ = &table;
    struct Detach {
        TLossyLZWEncoder& encoder;
        ~Detach() { encoder.table_ = nullptr; }
    } detach{*this};

    ResetTable();
    const std::size_t end = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (end == 0)
        return;
    const auto limit = static_cast<unsigned>(paletteSize_);
    for (std::size_t i = 0; i < end; ++i)
        if (Wanted(i) >= limit)
            RaiseGIFError(sColorNotInTable);

    pendingPrefix_ = -1; // the code sent last, whose entry waits for the next string's first pixel
    // Pixels the last kWindowCodes codes covered; the same while the table was still filling.
    std::size_t window = 0, windowCodes = 0, filling = 0;
    for (std::size_t at = 0; at < end;) {
        // The string's first pixel: its own index, or whichever accepted one
        // leads the longest way.
        int bestRoot = static_cast<int>(Wanted(at));
        std::size_t bestLength = 0;
        int best = Walk(bestRoot, at, end, bestLength, kSearchBudget);
        if (in_.slack[at] != 0) {
            int tried = 0;
            for (int index = 0; index < std::min(paletteSize_, 256) && tried < kMostRoots; ++index) {
                if (index == static_cast<int>(Wanted(at)) || !Accepts(static_cast<unsigned>(index), at))
                    continue;
                ++tried;
                std::size_t length = 0;
                const int node = Walk(index, at, end, length, 1); // the greedy way only
                if (length > bestLength) {
                    bestLength = length;
                    best = node;
                    bestRoot = index;
                }
            }
        }
        if (pendingPrefix_ >= 0 && nextCode_ <= kLastCode)
            AddEntry(pendingPrefix_, static_cast<unsigned>(bestRoot));
        // What the decoder will show: the string, read back from its end.
        std::size_t p = at + bestLength;
        for (int c = best; c >= 0; c = parent_[static_cast<std::size_t>(c)])
            in_.chosen[--p] = lastPixel_[static_cast<std::size_t>(c)];
        Emit(best);
        at += bestLength;
        pendingPrefix_ = nextCode_ <= kLastCode ? best : -1;
        // A full table serves as long as the strings it knows stay about as
        // long as they were while it filled; where the picture has moved on
        // to something else (a photograph below the text) it starts afresh.
        window += bestLength;
        if (++windowCodes < kWindowCodes)
            continue;
        if (nextCode_ <= kLastCode)
            filling = window;
        else if (2 * window < filling) {
            ResetTable();
            pendingPrefix_ = -1;
        }
        window = 0;
        windowCodes = 0;
    }
}

} // namespace lv::gif
