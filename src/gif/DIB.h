#pragma once
// Row access to bitmaps for the encoder. A reader brings a bitmap into a pixel
// format in place and hands out its rows; a writer builds an 8- or 24-bit
// device-independent bitmap in memory, row by row, and replaces the content of
// its target bitmap with it when it is stored.
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lv::gif {

class TDIB {
public:
    TDIB(lv::Bitmap& bitmap, lv::PixelFormat pixelFormat) : bitmap_(bitmap), pixelFormat_(pixelFormat) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // Address of pixel row y, row 0 being the top row.
    virtual std::uint8_t* GetRow(int y) = 0;

    lv::Bitmap& Bitmap() const { return bitmap_; }
    lv::PixelFormat PixelFormat() const { return pixelFormat_; }

protected:
    lv::Bitmap& bitmap_;
    lv::PixelFormat pixelFormat_;
};

// Converts the bitmap to the requested format on creation (the bitmap keeps
// that format afterwards) and hands out the bitmap's own rows.
class TDIBReader final : public TDIB {
public:
    TDIBReader(lv::Bitmap& bitmap, lv::PixelFormat pixelFormat);
    std::uint8_t* GetRow(int y) override { return bitmap_.row(y); }
    int Width() const { return bitmap_.width(); }
    int Height() const { return bitmap_.height(); }
};

// Builds a bottom-up DIB of 8 or 24 bits per pixel: a 40-byte information
// header, at 8 bits a colour table of 256 slots (the palette, then zeros), and
// the rows padded to 4 bytes. The whole BMP file image lives in one block so
// that storing it into the target needs no further copy.
//
// The target is only touched by StoreIntoBitmap. Destroying a writer that still
// holds pixels stores them, except while an exception is unwinding the stack:
// then the target stays as it was, since the caller is about to discard it.
class TDIBWriter final : public TDIB {
public:
    // Refuses formats other than 8 and 24 bits ("Unsupported PixelFormat") and
    // a width or height below 1 ("Invalid image dimensions"). Allocates nothing.
    // The palette is not owned and must outlive the writer; at most its first
    // 256 entries are used.
    TDIBWriter(lv::Bitmap& target, lv::PixelFormat pixelFormat, int width, int height, const TPalette* palette);
    ~TDIBWriter() override;

    // Row y for writing; builds the DIB at the first call. A bad y raises
    // InvalidGraphicOperation("Scan line index out of range").
    std::uint8_t* GetRow(int y) override;

    void EnsureDIB();
    void ReleaseDIB();
    // Replaces the target's content with the DIB, then releases the DIB. Does
    // nothing when no DIB was built.
    void StoreIntoBitmap();

    bool HasDIB() const { return image_ != nullptr; }
    std::size_t RowBytes() const;
    // The information header and colour table, and the pixel store (bottom row
    // first); empty while there is no DIB.
    std::span<const std::uint8_t> HeaderBlock() const;
    std::span<const std::uint8_t> PixelStore() const;

private:
    static constexpr std::size_t kFileHeaderSize = 14;

    std::unique_ptr<std::uint8_t[]> image_; // file header, header block, pixel store
    std::size_t headerSize_ = 0;
    std::size_t storeSize_ = 0;
    const TPalette* palette_;
    int height_;
    int width_;
    int uncaughtAtCreation_;
};

} // namespace lv::gif
