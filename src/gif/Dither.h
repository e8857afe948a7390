#pragma once
// Dither engines: walk a bitmap's pixels in serpentine order (even rows left
// to right, odd rows right to left) and pick each pixel's palette entry
// through a colour matcher. The plain engine matches each pixel's own colour;
// the error-diffusion engines carry each pixel's colour error on to the pixels
// not yet visited, mirrored on rows walked right to left.
//
// The caller starts each row at CurrentColumn(), calls DitherPixel while
// 0 <= CurrentColumn() < RowWidth(), moving its own positions by
// ScanDirection(), and calls NextRow after each row.
#include "gif/ColorLookup.h"
#include "gif/GIFTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lv::gif {

class TDitherEngine {
public:
    TDitherEngine(int rowWidth, TColorLookup& matcher);
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    // The palette index for the pixel at CurrentColumn(); `color` receives the
    // chosen entry's colour. Moves CurrentColumn() by ScanDirection().
    virtual std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color);
    std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        TPaletteEntry ignored;
        return DitherPixel(red, green, blue, ignored);
    }
    // Reverses the direction and puts CurrentColumn() at the new row's start.
    virtual void NextRow();

    int ScanDirection() const { return ScanDirection_; }
    int CurrentColumn() const { return CurrentColumn_; }
    int RowWidth() const { return RowWidth_; }
    TColorLookup& ColorMatcher() const { return ColorMatcher_; }

protected:
    int ScanDirection_ = 1;
    int CurrentColumn_ = 0;
    TColorLookup& ColorMatcher_;
    int RowWidth_;
};

// One weight of a diffusion kernel: the share of the error that goes `dx`
// pixels further along the walk and `dy` rows down.
struct TDiffusionTap {
    int dx;
    int dy;
    int weight;
};

// Error diffusion by a kernel of taps whose weights sum to `divisor`. The
// errors of the current row and the rows below are kept scaled by the
// divisor and divided, rounded to nearest, only when a pixel reads them; the
// corrected colour is clamped to 0..255 before it is matched.
class TErrorDiffusionDitherer : public TDitherEngine {
public:
    std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, TPaletteEntry& color) override;
    void NextRow() override;
    using TDitherEngine::DitherPixel;

protected:
    TErrorDiffusionDitherer(int rowWidth, TColorLookup& matcher, std::span<const TDiffusionTap> kernel, int divisor);

    // Adds `amount` (already scaled by the divisor) to one channel of the pixel
    // `dx` along the walk and `dy` rows down from the current one.
    void AddError(int channel, int dx, int dy, int amount);
    // Spreads one channel's error of the current pixel over its neighbours.
    virtual void SpreadError(int channel, int error);

    int Divisor() const { return Divisor_; }

private:
    static constexpr int kMargin = 3; // widest reach of any kernel to either side

    int* ErrorAt(int dy, int channel, int column);

    std::span<const TDiffusionTap> Kernel_;
    int Divisor_;
    int RowsAhead_;                 // rows below the current one that the kernel reaches
    std::size_t RowStride_;         // ints per row buffer: 3 channels × (width + margins)
    std::vector<int> Errors_;       // (RowsAhead_ + 1) row buffers, used as a ring
    int FirstRow_ = 0;              // ring position of the current row
};

class TFloydSteinbergDitherer final : public TErrorDiffusionDitherer {
public:
    TFloydSteinbergDitherer(int rowWidth, TColorLookup& matcher);
};

// Kernels of five columns over the current and the two following rows.
class T5by3Ditherer : public TErrorDiffusionDitherer {
protected:
    using TErrorDiffusionDitherer::TErrorDiffusionDitherer;
};

class TStuckiDitherer final : public T5by3Ditherer {
public:
    TStuckiDitherer(int rowWidth, TColorLookup& matcher);
};

class TSierraDitherer final : public T5by3Ditherer {
public:
    TSierraDitherer(int rowWidth, TColorLookup& matcher);
};

class TJaJuNiDitherer final : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int rowWidth, TColorLookup& matcher);
};

class TSteveArcheDitherer final : public TErrorDiffusionDitherer {
public:
    TSteveArcheDitherer(int rowWidth, TColorLookup& matcher);
};

class TBurkesDitherer final : public TErrorDiffusionDitherer {
public:
    TBurkesDitherer(int rowWidth, TColorLookup& matcher);
};

// The engine of a dither mode, or none for a value outside the enumeration.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode mode, int rowWidth, TColorLookup& matcher);

} // namespace lv::gif
