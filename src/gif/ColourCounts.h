#pragma once
// Pixel counts of the distinct colours of a frame's pixels, in an
// open-addressed table set up once per writer. Past `kMostDistinct` colours
// new ones are no longer counted: the caller then knows the frame has more
// colours than any table holds, which is all it needs to know.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::gif {

class TColourCounts {
public:
    static constexpr std::size_t kMostDistinct = 8192;

    TColourCounts();
    void Clear();
    // Counts one pixel of `colour` (24 bits). Runs of one colour take one probe.
    void Add(std::uint32_t colour)
    {
        if (colour == lastColour_) {
            ++counts_[lastSlot_];
            return;
        }
        AddSlow(colour);
    }
    std::size_t Distinct() const { return distinct_; }
    bool Overflowed() const { return overflow_; }
    // The pixels counted of `colour`; 0 when it was not seen.
    std::uint32_t CountOf(std::uint32_t colour) const;
    // The colours seen, most pixels first (ties: lower colour first).
    std::vector<std::uint32_t> ByCount() const;

private:
    void AddSlow(std::uint32_t colour);
    static std::uint32_t Slot(std::uint32_t colour);

    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> used_; // slots taken, to clear and list them without a sweep
    std::size_t distinct_ = 0;
    bool overflow_ = false;
    std::uint32_t lastColour_ = 0xFFFFFFFF;
    std::uint32_t lastSlot_ = 0;
};

} // namespace lv::gif
