#pragma once
// Where runs of one colour begin in a row of 24-bit pixels (blue, green, red).
// The octree takes a picture run by run; finding the runs pixel by pixel
// costs a mispredicted branch at nearly every run's end, so the wide path
// compares four pixels with their left neighbours at once and packs the
// starts it finds, without a branch per pixel.
#include <cstddef>
#include <cstdint>

namespace lv::gif {

// A colour as the run finder gives it: red << 16 | green << 8 | blue.
inline constexpr std::uint32_t kNoColor = 0xFFFFFFFFu; // differs from every colour

// Room the output arrays need beyond one entry per pixel: the wide path
// stores whole blocks.
inline constexpr std::size_t kRunStartsSlack = 4;

// Writes the index of every pixel whose colour differs from its left
// neighbour's (for pixel 0, from `before`: the colour of the pixel before
// the row, or kNoColor) to `starts` and its colour to `colors`, in order, and
// returns how many. Both arrays hold width + kRunStartsSlack entries.
std::size_t FindRunStarts(
    const std::uint8_t* row, int width, std::uint32_t before, std::uint32_t* starts, std::uint32_t* colors);

// The same, pixel by pixel: the reference the wide path is tested against.
std::size_t FindRunStartsPlain(
    const std::uint8_t* row, int width, std::uint32_t before, std::uint32_t* starts, std::uint32_t* colors);

} // namespace lv::gif
