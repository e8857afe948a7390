#pragma once
// The pixels of one picture, as the encoders and the outputs see them: a
// width, a height, a pixel format, rows padded to 4 bytes and, for the palette
// formats, a colour table. Rows are addressed from the top (y = 0 is the top
// row) whatever order a file stores them in.
//
// A capture is a device-dependent bitmap (the display's own format); anything
// built from a BMP image or converted to another format is device-independent.
#include "platform/PixelFormat.h"
#include "platform/PixelStore.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lv {

int BitsPerPixel(PixelFormat format);
bool IsPaletteFormat(PixelFormat format);

// One colour table slot, laid out as in a BMP colour table.
struct RGBQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};

// Byte length of a row padded to a multiple of `alignmentBits` bits.
std::size_t AlignedRowBytes(std::size_t pixels, int bitsPerPixel, int alignmentBits = 32);

class Bitmap {
public:
    Bitmap() = default;
    // A new bitmap of the given size and format. A device-dependent bitmap starts
    // white, as a freshly created screen-compatible bitmap does; a DIB starts zeroed.
    Bitmap(int width, int height, PixelFormat format, bool deviceDependent = false);
    // The same without the first content: for a caller that writes every
    // byte of every row, padding included, before anyone reads one.
    static Bitmap ForOverwrite(int width, int height, PixelFormat format, bool deviceDependent);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    PixelFormat pixelFormat() const { return format_; }
    int bitsPerPixel() const { return lv::BitsPerPixel(format_); }
    std::size_t stride() const { return stride_; }
    bool isDeviceDependent() const { return deviceDependent_; }

    std::uint8_t* row(int y);             // y counted from the top; raises on a bad y
    const std::uint8_t* row(int y) const;
    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }
    std::size_t byteSize() const { return pixels_.size(); }

    // Colour table of a palette format (empty for the others).
    const std::vector<RGBQuad>& colorTable() const { return colorTable_; }
    void setColorTable(std::vector<RGBQuad> table);

    // Converts the content in place. True-colour formats widen 5- and 6-bit
    // channels by bit replication and narrow by dropping low bits; palette
    // formats are read through their colour table and written by nearest
    // colour in the table the bitmap has (or a default one). The result is
    // device-independent.
    void setPixelFormat(PixelFormat format);

    // Replaces size, format, colour table and pixels with those of an
    // in-memory BMP file image (file header included). The image is checked
    // field by field against the buffer; a malformed one raises InvalidGraphic
    // and leaves this bitmap as it was.
    void loadFromBmpImage(std::span<const std::uint8_t> image);

    // Copies are deep.
    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

private:
    struct Unfilled {};
    Bitmap(int width, int height, PixelFormat format, bool deviceDependent, Unfilled);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bits24;
    bool deviceDependent_ = false;
    std::size_t stride_ = 0;
    PixelStore pixels_;
    std::vector<RGBQuad> colorTable_;
};

} // namespace lv
