// Bitmap import into a GIF frame: the frame takes the bitmap's size, a local
// colour table of at most 256 entries and one index byte per pixel.
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "platform/PixelRows.h"

#include <array>
#include <utility>

namespace lv::gif {

namespace {

constexpr const char* kConverting = "Converting...";

// The last eight colours met on the 24-bit route and their table indices, so
// that runs and small repeating patterns are resolved without a table search.
class TRecentColorCache {
public:
    int Find(std::uint32_t color)
    {
        int slot = current_;
        for (int k = 0; k < 8; ++k) {
            if (slots_[slot].index < 0)
                return -1;
            if (slots_[slot].color == color) {
                current_ = slot;
                return slots_[slot].index;
            }
            slot = (slot + 7) & 7; // one back, 0 wraps to 7
        }
        return -1;
    }
    void Add(std::uint32_t color, int index)
    {
        current_ = (current_ + 1) & 7;
        slots_[current_] = {color, index};
    }

private:
    struct Slot {
        std::uint32_t color = 0;
        int index = -1;
    };
    std::array<Slot, 8> slots_{};
    int current_ = 0;
};

} // namespace

void TGIFSubImage::ImportBitmapPixels(lv::Bitmap& bitmap)
{
    extensions_.Clear();
    colorMap_.ClearColors();
    pixels_.clear();
    SetPlacement(0, 0, width_, 0);
    SetPlacement(0, 0, 0, 0);
    workBitmap_.reset();
    if (bitmap.empty())
        return;

    const int width = bitmap.width();
    const int height = bitmap.height();
    CheckPlacement(0, 0, width, height);

    // A device-independent palette bitmap is taken as it is; anything else
    // (every capture) is reduced to a palette with the document's settings.
    // The reduction comes before the index buffer exists, so that the capture,
    // the reduced image and the indices are never all in memory at once with
    // another picture-sized block.
    std::unique_ptr<lv::Bitmap> reduced;
    if (!bitmap.isDeviceDependent() && lv::IsPaletteFormat(bitmap.pixelFormat()))
        reduced = std::make_unique<lv::Bitmap>(bitmap);
    else
        reduced = std::make_unique<lv::Bitmap>(
            ReduceToPalette(bitmap, Image().ColorReduction, Image().DitherMode, Image().ReductionBits));

    SetPlacement(0, 0, width, 0);
    SetPlacement(0, 0, width, height); // allocates the index buffer, drops any work bitmap
    workBitmap_ = std::move(reduced);

    Image().Progress(this, TProgressStage::Starting, 0, false, kConverting);
    try {
        lv::PixelFormat format = workBitmap_->pixelFormat();
        if (!lv::IsPaletteFormat(format))
            format = lv::PixelFormat::Bits24;
        TDIBReader reader(*workBitmap_, format);
        if (!workBitmap_->empty() && (workBitmap_->width() != width || workBitmap_->height() != height))
            RaiseGIFError("Reduced image does not match the frame size");
        ImportRows(reader, format);
    } catch (...) {
        Image().Progress(this, TProgressStage::Ending, 0, false, kConverting);
        throw;
    }
    Image().Progress(this, TProgressStage::Ending, 100, false, kConverting);
}

void TGIFSubImage::ImportRows(TDIBReader& reader, lv::PixelFormat format)
{
    const int width = width_;
    const int height = height_;
    const auto w = static_cast<std::size_t>(width);
    auto progress = [&](int y) {
        if (y % 32 == 0)
            Image().Progress(this, TProgressStage::Running, ProgressPercent(y, height), false, kConverting);
    };

    if (format != lv::PixelFormat::Bits24) {
        colorMap_.LoadColorQuads(workBitmap_->colorTable());
        for (int y = 0; y < height; ++y) {
            progress(y);
            const std::uint8_t* src = reader.GetRow(y);
            std::uint8_t* dst = pixels_.data() + static_cast<std::size_t>(y) * w;
            lv::UnpackIndexRow(src, format, width, dst);
        }
        return;
    }

    // 24 bits: the table lists the distinct colours in order of first appearance.
    TRecentColorCache cache;
    for (int y = 0; y < height; ++y) {
        progress(y);
        const std::uint8_t* src = reader.GetRow(y);
        std::uint8_t* dst = pixels_.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < width; ++x, src += 3) {
            // Blue in the low byte: the table is filled blue, green, red and turned round below.
            const std::uint32_t color = static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8)
                | (static_cast<std::uint32_t>(src[2]) << 16);
            int index = cache.Find(color);
            if (index < 0) {
                index = colorMap_.FindOrAppendColor(color);
                cache.Add(color, index);
            }
            dst[x] = static_cast<std::uint8_t>(index);
        }
    }
    std::uint8_t* entry = colorMap_.Entries();
    for (int i = 0; i < colorMap_.Count(); ++i, entry += 3)
        std::swap(entry[0], entry[2]);
}

} // namespace lv::gif
