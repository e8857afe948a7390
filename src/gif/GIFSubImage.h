#pragma once
// One frame of a GIF document: its image descriptor, local colour table,
// extension blocks and pixel indices (one byte per pixel, rows top to bottom,
// no padding).
#include "gif/GIFColorMap.h"
#include "gif/GIFItem.h"
#include "gif/GIFList.h"

#include "platform/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lv::gif {

class TDIBReader;

class TGIFSubImage final : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage& image);
    ~TGIFSubImage() override;

    // 89a when the frame carries an extension block, 87a otherwise.
    TGIFVersion RequiredVersion() const override;
    // Writes the extensions and, unless the frame is empty, the image
    // descriptor, the local colour table and the LZW raster data.
    void SaveToStream(lv::Stream& stream) override;

    // Replaces the frame's content by the pixels and colours of a bitmap.
    void ImportBitmapPixels(lv::Bitmap& bitmap);

    // Places and sizes the frame. A new width or height reallocates the pixel
    // indices (zeroed); the document's logical screen grows to hold the frame.
    void SetPlacement(int left, int top, int width, int height);
    void SetLeft(int left) { SetPlacement(left, top_, width_, height_); }
    void SetTop(int top) { SetPlacement(left_, top, width_, height_); }
    void SetWidth(int width) { SetPlacement(left_, top_, width, height_); }
    void SetHeight(int height) { SetPlacement(left_, top_, width_, height); }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty() || width_ == 0 || height_ == 0; }
    bool Interlaced() const { return (packed_ & 0x40) != 0; }
    void SetInterlaced(bool interlaced);
    std::uint8_t Packed() const { return packed_; }

    std::vector<std::uint8_t>& PixelIndices() { return pixels_; }
    const std::vector<std::uint8_t>& PixelIndices() const { return pixels_; }
    TGIFLocalColorMap& ColorMap() { return colorMap_; }
    const TGIFLocalColorMap& ColorMap() const { return colorMap_; }
    TGIFExtensionList& Extensions() { return extensions_; }
    const TGIFExtensionList& Extensions() const { return extensions_; }
    // The 1, 4 or 8-bit bitmap the pixels were read from; null when there is none.
    const lv::Bitmap* WorkBitmap() const { return workBitmap_.get(); }

private:
    std::uint8_t ComputePacked() const;
    void AllocatePixels();
    // Raises the "too large" error for a placement the file cannot hold.
    static void CheckPlacement(int left, int top, int width, int height);
    void EncodeRaster(lv::Stream& stream);
    void ImportRows(TDIBReader& reader, lv::PixelFormat format);

    std::uint8_t separator_ = 0x2C;
    std::uint16_t left_ = 0;
    std::uint16_t top_ = 0;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::uint8_t packed_ = 0;
    std::vector<std::uint8_t> pixels_;
    TGIFLocalColorMap colorMap_;
    TGIFExtensionList extensions_;
    std::unique_ptr<lv::Bitmap> workBitmap_;
};

} // namespace lv::gif
