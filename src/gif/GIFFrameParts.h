#pragma once
// Small pieces of an animated GIF's bytes and pixels, shared by the writer's
// exact and compact frames.
#include "gif/GIFTypes.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace lv::gif::frame_parts {

inline constexpr std::uint32_t kColourMask = 0x00FFFFFF;
// Colours of a frame's table: one slot stays free for the transparent index.
inline constexpr int kTableColours = 255;
inline constexpr std::size_t kGlobalEntries = 256;
inline constexpr std::size_t kControlSize = 8; // a graphic control extension

inline std::uint32_t PixelAt(const std::uint8_t* row, int x)
{
    std::uint32_t value;
    std::memcpy(&value, row + 4 * static_cast<std::size_t>(x), 4);
    return value & kColourMask; // blue in the low byte, then green, then red
}

// The largest difference of two colours (as PixelAt gives them) in any channel.
inline int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    const int red = std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF));
    const int green = std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF));
    const int blue = std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
    return std::max({red, green, blue});
}

inline void PutWord(std::uint8_t* p, int value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The table as the file holds it: red, green, blue per entry, then black up
// to the table's power of two (the transparent slot among them).
inline void WriteTable(lv::Stream& out, const TPalette& palette, int tableBits)
{
    std::array<std::uint8_t, 3 * 256> bytes{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        bytes[3 * i] = palette[i].red;
        bytes[3 * i + 1] = palette[i].green;
        bytes[3 * i + 2] = palette[i].blue;
    }
    out.writeBuffer(bytes.data(), 3 * (std::size_t{1} << tableBits));
}

} // namespace lv::gif::frame_parts
