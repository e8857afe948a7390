/*
 * Colours are hashed into a table with linear probing, and the slots taken are listed so that
 * clearing and sorting touch those alone.
 */
#include "gif/ColourCounts.h"

#include <algorithm>

namespace lv::gif {

namespace {
constexpr std::uint32_t kSlots = 1u << 14; // twice the most colours counted
constexpr std::uint32_t kFree = 0xFFFFFFFF; // never a 24-bit colour
} // namespace

TColourCounts::TColourCounts() : keys_(kSlots, kFree), counts_(kSlots, 0)
{
    used_.reserve(kMostDistinct);
}

std::uint32_t TColourCounts::Slot(std::uint32_t colour)
{
    // The product wraps at 32 bits and its top 14 bits give a slot from 0 to 16383.
    return (colour * 2654435761u) >> 18;
}

void TColourCounts::Clear()
{
    for (const std::uint32_t slot : used_) {
        keys_[slot] = kFree;
        counts_[slot] = 0;
    }
    used_.clear();
    distinct_ = 0;
    overflow_ = false;
    // Otherwise Add could match the old colour and count into a slot that is now free.
    lastColour_ = kFree;
}

void TColourCounts::AddSlow(std::uint32_t colour)
{
    std::uint32_t slot = Slot(colour);
    // At least half the slots are free, so the probe ends.
    while (keys_[slot] != kFree && keys_[slot] != colour)
        slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot] == kFree) {
        // A full table still counts the colours it holds; a refused one leaves the last-colour
        // shortcut as it was.
        if (distinct_ == kMostDistinct) {
            overflow_ = true;
            return;
        }
        keys_[slot] = colour;
        used_.push_back(slot);
        ++distinct_;
    }
    ++counts_[slot];
    lastColour_ = colour;
    lastSlot_ = slot;
}

std::uint32_t TColourCounts::CountOf(std::uint32_t colour) const
{
    for (std::uint32_t slot = Slot(colour);; slot = (slot + 1) & (kSlots - 1)) {
        if (keys_[slot] == colour)
            return counts_[slot];
        if (keys_[slot] == kFree)
            return 0;
    }
}

std::vector<std::uint32_t> TColourCounts::ByCount() const
{
    std::vector<std::uint32_t> slots(used_);
    std::sort(slots.begin(), slots.end(), [&](std::uint32_t a, std::uint32_t b) {
        return counts_[a] != counts_[b] ? counts_[a] > counts_[b] : keys_[a] < keys_[b];
    });
    for (std::uint32_t& s : slots)
        s = keys_[s];
    return slots;
}

} // namespace lv::gif
