#pragma once
// Which pixels of an animation the viewer shows in a colour other than the
// screen's: a frame with more colours than a table holds gets some of them
// approximated, and those pixels stay wrong until a later frame sends them
// again. One bit per pixel, with a count and a rectangle that holds them all
// (it grows as bits are set, and is forgotten once the count is back to 0).
#include <algorithm>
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
    void Assign(int x, int y, bool inexact)
    {
        const std::size_t i = Index(x, y);
        const std::uint64_t mask = std::uint64_t{1} << (i % 64);
        const bool was = (bits_[i / 64] & mask) != 0;
        if (was == inexact)
            return;
        if (inexact) {
            bits_[i / 64] |= mask;
            if (count_++ == 0) {
                left_ = right_ = x;
                top_ = bottom_ = y;
            } else {
                left_ = std::min(left_, x);
                right_ = std::max(right_, x);
                top_ = std::min(top_, y);
                bottom_ = std::max(bottom_, y);
            }
        } else {
            bits_[i / 64] &= ~mask;
            --count_;
        }
    }

    std::size_t Count() const { return count_; }
    // A rectangle holding every inexact pixel (meaningful while Count() > 0).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_;
    std::vector<std::uint64_t> bits_;
    std::size_t count_ = 0;
    int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
};

} // namespace lv::gif
