/*
 * Counts weighted colours in a hash table and turns them into a palette by median cut. A round
 * starts with Clear, takes its pixels through Add, which calls Find when the key changes, and ends
 * with Build, after which IndexOf gives a counted colour's palette index. The buffers are kept
 * between rounds, and used_ lists the taken slots, so clearing and building visit those alone.
 */
#include "gif/ResidualPalette.h"

#include <algorithm>

namespace lv::gif {

TResidualPalette::TResidualPalette() : keys_(kSlots)
{
    used_.reserve(kMostKeys);
    entries_.reserve(kMostKeys);
    boxes_.reserve(256);
}

void TResidualPalette::Clear(int shift)
{
    for (const std::uint32_t slot : used_)
        keys_[slot] = TKey{};
    used_.clear();
    shift_ = std::clamp(shift, 0, 7);
    // Repeats the one-channel mask for all three: a shift of 2 gives 0xFC, hence 0xFCFCFC, and
    // colours that differ only in their low two bits share a key.
    keyMask_ = (0xFFu >> shift_ << shift_) * 0x010101u;
    // Add skips Find for a repeated key; without this reset it could go on adding to a slot just
    // freed.
    lastKey_ = kFree;
}

bool TResidualPalette::Find(std::uint32_t key)
{
    std::uint32_t slot = Slot(key);
    // Linear probing, wrapping at the end; it stops because kMostKeys leaves half the slots free.
    while (keys_[slot].key != kFree && keys_[slot].key != key)
        slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot].key == kFree) {
        if (used_.size() == kMostKeys)
            return false;
        keys_[slot].key = key;
        used_.push_back(slot);
    }
    lastKey_ = key;
    lastSlot_ = slot;
    return true;
}

int TResidualPalette::IndexOf(std::uint32_t colour) const
{
    const std::uint32_t key = colour & keyMask_;
    for (std::uint32_t slot = Slot(key);; slot = (slot + 1) & (kSlots - 1)) {
        if (keys_[slot].key == key)
            return keys_[slot].box;
        if (keys_[slot].key == kFree)
            return -1;
    }
}

TResidualPalette::TBox TResidualPalette::MakeBox(std::size_t begin, std::size_t end) const
{
    double total = 0;
    double sum[3] = {}, squares[3] = {};
    for (std::size_t i = begin; i < end; ++i) {
        const auto w = static_cast<double>(entries_[i].weight);
        total += w;
        for (int c = 0; c < 3; ++c) {
            const double v = entries_[i].channel[c];
            sum[c] += w * v;
            squares[c] += w * v * v;
        }
    }
    TBox box{begin, end, 0.0, 0};
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        // Weights 1 and 3 at values 10 and 20 give 1300 - 70 * 70 / 4 = 75.
        const double spread = total > 0 ? squares[c] - sum[c] * sum[c] / total : 0.0;
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.channel = c;
        }
    }
    if (end - begin < 2)
        box.error = 0; // a single key: nothing to cut
    return box;
}

void TResidualPalette::Build(int limit, TPalette& palette)
{
    palette.clear();
    entries_.clear();
    for (const std::uint32_t slot : used_) {
        const TKey& k = keys_[slot];
        if (k.weight == 0)
            continue;
        entries_.push_back({slot,
            {static_cast<std::uint8_t>(k.red / k.weight), static_cast<std::uint8_t>(k.green / k.weight),
                static_cast<std::uint8_t>(k.blue / k.weight)},
            k.weight});
    }
    boxes_.clear();
    if (entries_.empty() || limit < 1)
        return;
    boxes_.push_back(MakeBox(0, entries_.size()));
    while (boxes_.size() < static_cast<std::size_t>(limit)) {
        // The box whose colours lie furthest from their mean, cut at the
        // weighted median of its widest channel.
        const auto worst = std::max_element(
            boxes_.begin(), boxes_.end(), [](const TBox& a, const TBox& b) { return a.error < b.error; });
        // Boxes of a single key have error 0, so a box that gets past here holds at least two
        // entries and the clamp below has a valid range.
        if (worst->error <= 0)
            break;
        const TBox box = *worst;
        const int c = box.channel;
        const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [c](const TEntry& a, const TEntry& b) {
            return a.channel[c] != b.channel[c] ? a.channel[c] < b.channel[c] : a.slot < b.slot;
        });
        std::uint64_t total = 0;
        for (auto it = first; it != last; ++it)
            total += it->weight;
        std::uint64_t below = 0;
        std::size_t cut = box.begin;
        // Weights 1, 1, 2 are cut before the third entry; with 5, 1, 1 the loop stops at once and
        // the clamp moves the cut past the first, so neither half is empty.
        while (cut + 1 < box.end && 2 * (below + entries_[cut].weight) <= total)
            below += entries_[cut++].weight;
        cut = std::clamp(cut, box.begin + 1, box.end - 1);
        *worst = MakeBox(box.begin, cut);
        boxes_.push_back(MakeBox(cut, box.end));
    }
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        std::uint64_t weight = 0, red = 0, green = 0, blue = 0;
        for (std::size_t i = boxes_[b].begin; i < boxes_[b].end; ++i) {
            TKey& k = keys_[entries_[i].slot];
            k.box = static_cast<std::uint8_t>(b);
            weight += k.weight;
            red += k.red;
            green += k.green;
            blue += k.blue;
        }
        // Rounds to nearest: weight 3 and red sum 500 give 501 / 3 = 167. The divisor is not zero,
        // as keys without weight got no entry.
        palette.push_back({static_cast<std::uint8_t>((red + weight / 2) / weight),
            static_cast<std::uint8_t>((green + weight / 2) / weight), static_cast<std::uint8_t>((blue + weight / 2) / weight)});
    }
}

} // namespace lv::gif
