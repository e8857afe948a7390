#pragma once
// A table for the pixels a viewer still shows off their colour: the true
// colours of those pixels, each weighted by how far off it is shown, cut by
// median cut into at most a table's worth of boxes, each box the weighted
// mean of its colours. Where errors are large the boxes are small, so the
// colours go where the picture is furthest off.
//
// Colours are counted in an open-addressed table set up once; a picture with
// more distinct colours than it holds is counted at a coarser step (the low
// bits of each channel dropped), and the box means still come from the
// colours themselves.
#include "gif/GIFTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::gif {

class TResidualPalette {
public:
    static constexpr std::size_t kMostKeys = 8192;

    TResidualPalette();
    // Starts counting anew, dropping `shift` low bits of each channel (0 to 7).
    void Clear(int shift);
    int Shift() const { return shift_; }
    // Counts a pixel of `colour` (24 bits, blue low) shown `weight` off; false
    // once the table is full and the colour's key is new.
    bool Add(std::uint32_t colour, std::uint32_t weight)
    {
        const std::uint32_t key = colour & keyMask_;
        if (key != lastKey_ && !Find(key))
            return false;
        TKey& k = keys_[lastSlot_];
        k.weight += weight;
        k.red += std::uint64_t{weight} * ((colour >> 16) & 0xFF);
        k.green += std::uint64_t{weight} * ((colour >> 8) & 0xFF);
        k.blue += std::uint64_t{weight} * (colour & 0xFF);
        return true;
    }
    std::size_t Distinct() const { return used_.size(); }
    // Cuts the colours counted into at most `limit` boxes: their means go to
    // `palette` (cleared first), and each key learns its box.
    void Build(int limit, TPalette& palette);
    // The box of a colour counted (its index in the palette), or -1.
    int IndexOf(std::uint32_t colour) const;

private:
    struct TKey {
        std::uint32_t key = kFree;
        std::uint8_t box = 0;
        std::uint64_t weight = 0;
        std::uint64_t red = 0, green = 0, blue = 0; // weighted sums
    };
    struct TEntry {
        std::uint32_t slot;
        std::uint8_t channel[3]; // the key's weighted mean: red, green, blue
        std::uint64_t weight;
    };
    struct TBox {
        std::size_t begin, end;
        double error; // weighted squared distance of its colours to their mean
        int channel; // the channel with the widest spread, to cut along
    };

    static constexpr std::uint32_t kSlots = 1u << 14; // twice the most keys
    static constexpr std::uint32_t kFree = 0xFFFFFFFF; // never a 24-bit colour
    static std::uint32_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 18; }
    // Points lastSlot_ at the key's slot, taking a free one for a new key
    // while there is room; false when there is none.
    bool Find(std::uint32_t key);
    TBox MakeBox(std::size_t begin, std::size_t end) const;

    std::vector<TKey> keys_;
    std::vector<std::uint32_t> used_; // slots taken
    std::vector<TEntry> entries_;
    std::vector<TBox> boxes_;
    int shift_ = 0;
    std::uint32_t keyMask_ = 0xFFFFFF;
    std::uint32_t lastKey_ = kFree;
    std::uint32_t lastSlot_ = 0;
};

} // namespace lv::gif
