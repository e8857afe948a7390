#pragma once
// Exact colour to palette index for tables of at most 256 colours: an
// open-addressed table of 1024 slots, so a probe rarely goes past its first
// slot. Colours are 24-bit, blue in the low byte, then green, then red.
#include "gif/GIFTypes.h"

#include <array>
#include <cstdint>

namespace lv::gif {

class TExactColorIndex {
public:
    TExactColorIndex() { keys_.fill(kFree); }
    explicit TExactColorIndex(const TPalette& palette) : TExactColorIndex()
    {
        // The first entry of a colour wins, as a table lookup by colour would.
        for (std::size_t i = palette.size(); i-- > 0;)
            Put(Pack(palette[i]), static_cast<std::uint8_t>(i));
    }

    static std::uint32_t Pack(const TPaletteEntry& e)
    {
        return static_cast<std::uint32_t>(e.blue) | (static_cast<std::uint32_t>(e.green) << 8)
            | (static_cast<std::uint32_t>(e.red) << 16);
    }
    static TPaletteEntry Unpack(std::uint32_t colour)
    {
        return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
    }

    // The index of the colour, or -1 when it is not in the table.
    int Find(std::uint32_t colour) const
    {
        for (std::uint32_t slot = Slot(colour);; slot = (slot + 1) & (kSlots - 1)) {
            if (keys_[slot] == colour)
                return values_[slot];
            if (keys_[slot] == kFree)
                return -1;
        }
    }

    // Adds a colour that is not in the table yet, or moves it to `index`.
    void Put(std::uint32_t colour, std::uint8_t index)
    {
        std::uint32_t slot = Slot(colour);
        while (keys_[slot] != kFree && keys_[slot] != colour)
            slot = (slot + 1) & (kSlots - 1);
        keys_[slot] = colour;
        values_[slot] = index;
    }

private:
    static constexpr std::uint32_t kSlots = 1024;
    static constexpr std::uint32_t kFree = 0xFFFFFFFF; // never a 24-bit colour
    static std::uint32_t Slot(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }

    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> values_{};
};

} // namespace lv::gif
