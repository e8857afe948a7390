#pragma once
// Which pixels of an animation the viewer shows in a colour other than the
// screen's: a frame with more colours than a table holds gets some of them
// approximated, and those pixels stay wrong until a later frame sends them
// again. One bit per pixel, with a count and a rectangle that holds them all
// (it grows as bits are set, and is forgotten once the count is back to 0).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::gif {

class TInexactPixels {
public:
    TInexactPixels(int width, int height)
        : width_(width), bits_((static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 63) / 64)
    {
    }

    bool Test(int x, int y) const
    {
        const std::size_t i = Index(x, y);
        return (bits_[i / 64] >> (i % 64)) & 1u;
    }
    // Marks `count` pixels of row `y` from `x`: state 0 exact, 1 inexact,
    // anything else left as it is. A word of bits at a time.
    void AssignRow(int y, int x, int count, const std::uint8_t* state)
    {
        std::size_t i = Index(x, y);
        const std::size_t end = i + static_cast<std::size_t>(count);
        int firstSet = -1, lastSet = -1;
        while (i < end) {
            const std::size_t word = i / 64;
            const std::size_t stop = std::min(end, (word + 1) * 64);
            std::uint64_t set = 0, clear = 0;
            for (; i < stop; ++i, ++state) {
                const std::uint64_t bit = std::uint64_t{1} << (i % 64);
                if (*state == 0) {
                    clear |= bit;
                } else if (*state == 1) {
                    set |= bit;
                    lastSet = x + static_cast<int>(i - Index(x, y));
                    if (firstSet < 0)
                        firstSet = lastSet;
                }
            }
            const std::uint64_t before = bits_[word];
            const std::uint64_t after = (before & ~clear) | set;
            bits_[word] = after;
            count_ = count_ + static_cast<std::size_t>(std::popcount(after)) - static_cast<std::size_t>(std::popcount(before));
        }
        if (count_ == 0)
            boxValid_ = false;
        if (firstSet >= 0)
            Grow(firstSet, lastSet, y);
    }

    // The pixels marked among `count` of row `y` from `x`.
    std::size_t CountIn(int y, int x, int count) const
    {
        std::size_t i = Index(x, y);
        const std::size_t end = i + static_cast<std::size_t>(count);
        std::size_t marked = 0;
        while (i < end) {
            const std::size_t word = i / 64;
            const std::size_t stop = std::min(end, (word + 1) * 64);
            const std::size_t bits = stop - i;
            const std::uint64_t mask = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) << (i % 64);
            marked += static_cast<std::size_t>(std::popcount(bits_[word] & mask));
            i = stop;
        }
        return marked;
    }

    std::size_t Count() const { return count_; }
    // A rectangle holding every inexact pixel (meaningful while Count() > 0).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }

private:
    // The rectangle takes in pixels first..last of row y.
    void Grow(int first, int last, int y)
    {
        if (!boxValid_) {
            left_ = first;
            right_ = last;
            top_ = bottom_ = y;
            boxValid_ = true;
            return;
        }
        left_ = std::min(left_, first);
        right_ = std::max(right_, last);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_;
    std::vector<std::uint64_t> bits_;
    std::size_t count_ = 0;
    bool boxValid_ = false;
    int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
};

} // namespace lv::gif
