/*
 * Holds one frame's geometry, flags and pixel indices and writes them as a GIF image block.
 * Placement is checked against the 16-bit limits first, then stored, and then the document's
 * logical screen is widened where needed. Saving writes extensions, descriptor, local colours and
 * raster in that order, and the flag byte is worked out afresh just before the descriptor. The
 * raster step relies on the pixel buffer matching width times height.
 */
#include "gif/GIFSubImage.h"

#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFHeader.h"
#include "gif/GIFImage.h"
#include "platform/Stream.h"

namespace lv::gif {

namespace {

constexpr int kMaxDimension = 0xFFFF;

} // namespace

TGIFSubImage::TGIFSubImage(TGIFImage& image) : TGIFItem(image), colorMap_(*this), extensions_(image) {}

TGIFSubImage::~TGIFSubImage() = default;

TGIFVersion TGIFSubImage::RequiredVersion() const
{
    return extensions_.Empty() ? TGIFVersion::GIF87a : TGIFVersion::GIF89a;
}

void TGIFSubImage::SetInterlaced(bool interlaced)
{
    packed_ = static_cast<std::uint8_t>(interlaced ? (packed_ | 0x40) : (packed_ & ~0x40));
}

void TGIFSubImage::AllocatePixels()
{
    pixels_.clear();
    // Asks for the old buffer to be released before the new one is allocated, so that two large
    // frames need not be held at once.
    pixels_.shrink_to_fit();
    if (width_ != 0 && height_ != 0)
        pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

// The sums are made in long long so that large int arguments cannot overflow before the
// comparison. Left 65000 with width 535 passes; width 536 raises.
void TGIFSubImage::CheckPlacement(int left, int top, int width, int height)
{
    // The file holds every position and size, and the logical screen around
    // them, in 16 bits: refuse what would not fit instead of writing it cut.
    if (left < 0 || top < 0 || width < 0 || height < 0 || left + static_cast<long long>(width) > kMaxDimension
        || top + static_cast<long long>(height) > kMaxDimension)
        RaiseGIFError("Image too large for GIF: frames are limited to 65535 x 65535 pixels");
}

void TGIFSubImage::SetPlacement(int left, int top, int width, int height)
{
    // Runs before anything is changed, so a refused placement leaves frame and header as they
    // were, and the 16-bit casts below lose nothing.
    CheckPlacement(left, top, width, height);

    const bool resized = width != width_ || height != height_;
    left_ = static_cast<std::uint16_t>(left);
    top_ = static_cast<std::uint16_t>(top);
    width_ = static_cast<std::uint16_t>(width);
    height_ = static_cast<std::uint16_t>(height);
    // A pure move keeps the pixels and the work bitmap; only a new size discards them.
    if (resized) {
        workBitmap_.reset();
        AllocatePixels();
    }

    TGIFHeader& header = Image().Header();
    bool warned = false;
    if (header.LogicalWidth() < left + width) {
        // A width of 0 counts as not set yet and grows silently. A screen 100 wide with a frame of
        // width 80 at left 50 warns and becomes 130.
        if (header.LogicalWidth() > 0) {
            ReportWarning(sImageWidthTooSmall);
            warned = true;
        }
        header.SetLogicalWidth(static_cast<std::uint16_t>(left + width));
    }
    if (header.LogicalHeight() < top + height) {
        if (header.LogicalHeight() > 0) {
            ReportWarning(sImageHeightTooSmall);
            warned = true;
        }
        header.SetLogicalHeight(static_cast<std::uint16_t>(top + height));
    }
    if (warned)
        ReportWarning(sImageExceedsScreen);
}

std::uint8_t TGIFSubImage::ComputePacked() const
{
    std::uint8_t packed = packed_ & 0x40; // the interlace flag is the frame's own
    // Bit 0x80 announces a local table and the low bits hold its size less one: 8 table bits give
    // 0x87, or 0xC7 when interlaced.
    if (colorMap_.Count() > 0)
        packed = static_cast<std::uint8_t>(packed | 0x80 | (colorMap_.TableBits() - 1));
    return packed;
}

void TGIFSubImage::SaveToStream(lv::Stream& stream)
{
    // Extensions go out even for an empty frame, which then gets no descriptor.
    extensions_.SaveToStream(stream);
    if (Empty())
        return;
    packed_ = ComputePacked();
    // The 16-bit fields are stored low byte first: a width of 300 (0x012C) becomes 2C 01.
    const std::uint8_t descriptor[10] = {separator_, static_cast<std::uint8_t>(left_),
        static_cast<std::uint8_t>(left_ >> 8), static_cast<std::uint8_t>(top_), static_cast<std::uint8_t>(top_ >> 8),
        static_cast<std::uint8_t>(width_), static_cast<std::uint8_t>(width_ >> 8), static_cast<std::uint8_t>(height_),
        static_cast<std::uint8_t>(height_ >> 8), packed_};
    stream.writeBuffer(descriptor, sizeof descriptor);
    colorMap_.SaveToStream(stream);
    EncodeRaster(stream);
}

void TGIFSubImage::EncodeRaster(lv::Stream& stream)
{
    // PixelIndices() hands out the vector itself, so a caller may have resized it; the encoder
    // gets a bare pointer and would read past a short buffer.
    if (pixels_.size() != static_cast<std::size_t>(width_) * height_)
        RaiseGIFError("Pixel data does not match the frame size");
    int bits = colorMap_.TableBits();
    int colors = colorMap_.Count();
    if (colors == 0) {
        // No local table: the pixels index the colours of the whole document.
        bits = Image().BitsPerPixel();
        // Allows every index the bit depth can express: 4 bits give 16 colours.
        colors = 1 << bits;
    }
    std::unique_ptr<TGIFEncoder> encoder = MakeEncoder(Image().RasterEncoding);
    encoder->EncodeRaster(stream, bits, width_, height_, Interlaced(), pixels_.data(), colors);
}

} // namespace lv::gif
