/*
 * Picks a palette index for each pixel, either straight from the matcher or after adding the
 * colour error left by pixels already visited. The diffusing path reads the error carried to the
 * current column, matches the corrected colour and spreads the new difference into a ring of row
 * buffers, which NextRow clears and turns by one. Both paths move the same column and direction,
 * on which the error positions depend. The concrete ditherers differ only in kernel and divisor,
 * and CreateDitherEngine chooses among them.
 */
#include "gif/Dither.h"

#include <algorithm>
#include <array>

namespace lv::gif {

TDitherEngine::TDitherEngine(int rowWidth, TColorLookup& matcher) : ColorMatcher_(matcher), RowWidth_(rowWidth) {}

std::uint8_t TDitherEngine::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const std::uint8_t index = ColorMatcher_.MatchColor(red, green, blue, color);
    CurrentColumn_ += ScanDirection_;
    return index;
}

void TDitherEngine::NextRow()
{
    ScanDirection_ = -ScanDirection_;
    // Set afresh rather than stepped back, because the walk has left the row by one: at width 10
    // it ends on 10 and restarts at 9.
    CurrentColumn_ = ScanDirection_ > 0 ? 0 : RowWidth_ - 1;
}

namespace {

int reachBelow(std::span<const TDiffusionTap> kernel)
{
    int rows = 0;
    for (const auto& tap : kernel)
        rows = std::max(rows, tap.dy);
    return rows;
}

// Division rounded to the nearest integer, halves away from zero.
int divideRounded(int value, int divisor)
{
    // Integer division drops the fraction, so half the divisor is added to the magnitude first:
    // -24 over 16 gives -(32 / 16) = -2.
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}

std::uint8_t clampChannel(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Entries are dx, dy, weight. The weights must add up to the divisor given in the constructor,
// here 7 + 3 + 5 + 1 = 16.
constexpr std::array<TDiffusionTap, 4> kFloydSteinberg{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};

constexpr std::array<TDiffusionTap, 12> kStucki{{{1, 0, 8}, {2, 0, 4},
    {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
    {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}};

constexpr std::array<TDiffusionTap, 10> kSierra{{{1, 0, 5}, {2, 0, 3},
    {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},
    {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}};

constexpr std::array<TDiffusionTap, 12> kJarvisJudiceNinke{{{1, 0, 7}, {2, 0, 5},
    {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
    {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}};

// The taps at dx 3 and -3 use up kMargin; a wider kernel would need a larger margin.
constexpr std::array<TDiffusionTap, 12> kStevensonArce{{{2, 0, 32},
    {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16},
    {-2, 2, 12}, {0, 2, 26}, {2, 2, 12},
    {-3, 3, 5}, {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}}};

constexpr std::array<TDiffusionTap, 7> kBurkes{{{1, 0, 8}, {2, 0, 4},
    {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}};

} // namespace

// The kernel is only viewed, so its table must outlive the ditherer. Errors_ is sized from
// RowStride_ and RowsAhead_, which therefore have to be declared before it.
TErrorDiffusionDitherer::TErrorDiffusionDitherer(
    int rowWidth, TColorLookup& matcher, std::span<const TDiffusionTap> kernel, int divisor)
    : TDitherEngine(rowWidth, matcher), Kernel_(kernel), Divisor_(divisor), RowsAhead_(reachBelow(kernel)),
      RowStride_(3 * (static_cast<std::size_t>(std::max(rowWidth, 0)) + 2 * kMargin)),
      Errors_(RowStride_ * static_cast<std::size_t>(RowsAhead_ + 1), 0)
{
}

int* TErrorDiffusionDitherer::ErrorAt(int dy, int channel, int column)
{
    const int ring = (FirstRow_ + dy) % (RowsAhead_ + 1);
    // The margin lets taps near either edge land in the buffer without a bounds check: column -3
    // is slot 0. Errors put there are never read.
    return &Errors_[static_cast<std::size_t>(ring) * RowStride_
        + 3 * static_cast<std::size_t>(column + kMargin) + static_cast<std::size_t>(channel)];
}

void TErrorDiffusionDitherer::AddError(int channel, int dx, int dy, int amount)
{
    *ErrorAt(dy, channel, CurrentColumn_ + dx * ScanDirection_) += amount;
}

void TErrorDiffusionDitherer::SpreadError(int channel, int error)
{
    // Left undivided, so the shares add up to exactly error * divisor and rounding loses nothing
    // here.
    for (const auto& tap : Kernel_)
        AddError(channel, tap.dx, tap.dy, error * tap.weight);
}

std::uint8_t TErrorDiffusionDitherer::DitherPixel(
    std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color)
{
    const int* carried = ErrorAt(0, 0, CurrentColumn_);
    const std::uint8_t r = clampChannel(red + divideRounded(carried[0], Divisor_));
    const std::uint8_t g = clampChannel(green + divideRounded(carried[1], Divisor_));
    const std::uint8_t b = clampChannel(blue + divideRounded(carried[2], Divisor_));
    const std::uint8_t index = ColorMatcher_.MatchColor(r, g, b, color);
    // The error is taken from the clamped colour, so any excess beyond 0..255 is dropped instead
    // of building up. With divisor 16, red 100 and 112 carried, r is 107; a match of 120 leaves
    // -13, and a tap of weight 7 adds -91.
    SpreadError(0, r - color.red);
    SpreadError(1, g - color.green);
    SpreadError(2, b - color.blue);
    // Must follow the spreading, which places its taps relative to the current column.
    CurrentColumn_ += ScanDirection_;
    return index;
}

void TErrorDiffusionDitherer::NextRow()
{
    // The finished row's buffer becomes the farthest row below, cleared.
    std::fill_n(Errors_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(FirstRow_) * RowStride_),
        RowStride_, 0);
    // The buffer just cleared is now reached at dy == RowsAhead_.
    FirstRow_ = (FirstRow_ + 1) % (RowsAhead_ + 1);
    TDitherEngine::NextRow();
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int rowWidth, TColorLookup& matcher)
    : TErrorDiffusionDitherer(rowWidth, matcher, kFloydSteinberg, 16)
{
}

TStuckiDitherer::TStuckiDitherer(int rowWidth, TColorLookup& matcher) : T5by3Ditherer(rowWidth, matcher, kStucki, 42) {}

TSierraDitherer::TSierraDitherer(int rowWidth, TColorLookup& matcher) : T5by3Ditherer(rowWidth, matcher, kSierra, 32) {}

TJaJuNiDitherer::TJaJuNiDitherer(int rowWidth, TColorLookup& matcher)
    : T5by3Ditherer(rowWidth, matcher, kJarvisJudiceNinke, 48)
{
}

TSteveArcheDitherer::TSteveArcheDitherer(int rowWidth, TColorLookup& matcher)
    : TErrorDiffusionDitherer(rowWidth, matcher, kStevensonArce, 200)
{
}

TBurkesDitherer::TBurkesDitherer(int rowWidth, TColorLookup& matcher)
    : TErrorDiffusionDitherer(rowWidth, matcher, kBurkes, 32)
{
}

// The engine keeps a reference to the matcher, which must outlive it. Each engine starts left to
// right with no carried error, so a new image needs a new one.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode mode, int rowWidth, TColorLookup& matcher)
{
    switch (mode) {
    case TDitherMode::Nearest: return std::make_unique<TDitherEngine>(rowWidth, matcher);
    case TDitherMode::FloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(rowWidth, matcher);
    case TDitherMode::Stucki: return std::make_unique<TStuckiDitherer>(rowWidth, matcher);
    case TDitherMode::Sierra: return std::make_unique<TSierraDitherer>(rowWidth, matcher);
    case TDitherMode::JaJuNi: return std::make_unique<TJaJuNiDitherer>(rowWidth, matcher);
    case TDitherMode::SteveArche: return std::make_unique<TSteveArcheDitherer>(rowWidth, matcher);
    case TDitherMode::Burkes: return std::make_unique<TBurkesDitherer>(rowWidth, matcher);
    }
    return nullptr;
}

} // namespace lv::gif
