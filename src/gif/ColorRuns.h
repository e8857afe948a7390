#pragma once
// Splits a 24-bit picture into runs of one colour, in the order the octree
// takes its pixels: rows from the top, each left to right, a run going on from
// one row into the next. A large picture is split on a second thread, a band
// of rows ahead of the caller, who meanwhile works on the runs of the bands
// before: the two halves of the octree scan then take about as long as the
// slower of them instead of both together.
#include <cstdint>
#include <functional>
#include <span>

namespace lv::gif {

class TDIBReader;

struct TColorRun {
    std::uint32_t Color;  // red << 16 | green << 8 | blue
    std::uint32_t Length; // a longer run comes as several of the same colour
};

// Calls `consume` with the runs of the picture, batch after batch, on the
// calling thread. An exception from `consume` stops the split and goes on to
// the caller.
void ForEachColorRun(TDIBReader& reader, const std::function<void(std::span<const TColorRun>)>& consume);

} // namespace lv::gif
