/*
 * Pixels are written into a complete BMP image in memory, which is then loaded into the target
 * bitmap in one go. The first GetRow allocates the image and fills in its headers, callers write
 * the rows, and StoreIntoBitmap hands it over and frees it. A writer destroyed with an image still
 * in hand stores it then, unless an exception is unwinding it. Reading needs no such buffer: the
 * reader converts its bitmap to the wanted format on construction.
 */
#include "gif/DIB.h"

#include "gif/GIFException.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace lv::gif {

namespace {

// The biggest pixel store we build; the platform bitmap refuses more anyway,
// and it keeps every size field of the BMP image within 32 bits.
constexpr std::size_t kMaxStoreBytes = std::size_t{1} << 31;

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kColorTableSlots = 256;

void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Lowest byte first, as BMP requires: 40 becomes 28 00 00 00 in hexadecimal.
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TDIBReader::TDIBReader(lv::Bitmap& bitmap, lv::PixelFormat pixelFormat) : TDIB(bitmap, pixelFormat)
{
    bitmap_.setPixelFormat(pixelFormat);
}

TDIBWriter::TDIBWriter(lv::Bitmap& target, lv::PixelFormat pixelFormat, int width, int height, const TPalette* palette)
    : TDIB(target, pixelFormat), palette_(palette), height_(height), width_(width),
      uncaughtAtCreation_(std::uncaught_exceptions())
{
    if (pixelFormat != lv::PixelFormat::Bits8 && pixelFormat != lv::PixelFormat::Bits24)
        RaiseGIFError(sUnsupportedPixelFormat);
    if (width <= 0 || height <= 0)
        RaiseGIFError(sInvalidImageDimensions);
}

TDIBWriter::~TDIBWriter()
{
    // Comparing counts, rather than testing for any exception, lets a writer created during an
    // unwinding still store its image when it ends normally.
    if (image_ && std::uncaught_exceptions() == uncaughtAtCreation_) {
        try {
            StoreIntoBitmap();
        } catch (...) {
            // Only memory can run out here; the target then keeps its old content.
        }
    }
}

std::size_t TDIBWriter::RowBytes() const
{
    return lv::AlignedRowBytes(static_cast<std::size_t>(width_), lv::BitsPerPixel(pixelFormat_), 32);
}

void TDIBWriter::EnsureDIB()
{
    if (image_)
        return;
    const bool indexed = pixelFormat_ == lv::PixelFormat::Bits8;
    const std::size_t headerSize = kInfoHeaderSize + (indexed ? kColorTableSlots * 4 : 0);
    const std::size_t rowBytes = RowBytes();
    const auto rows = static_cast<std::size_t>(height_);
    // Dividing avoids a product that could overflow, and the constructor has refused a height of
    // 0. For 1000 rows the widest row allowed is 2147483 bytes.
    if (rowBytes > kMaxStoreBytes / rows)
        throw lv::OutOfMemoryError(sDIBOutOfMemory);
    const std::size_t storeSize = rowBytes * rows;
    const std::size_t total = kFileHeaderSize + headerSize + storeSize;

    std::unique_ptr<std::uint8_t[]> image;
    try {
        // The pixels are left uninitialised: their users write every one.
        image = std::make_unique_for_overwrite<std::uint8_t[]>(total);
    } catch (const std::bad_alloc&) {
        throw lv::OutOfMemoryError(sDIBOutOfMemory);
    }
    // The padding at the end of each row is nobody's pixel; zero it so the
    // stored bitmap is the same bytes every time.
    const std::size_t used = (static_cast<std::size_t>(width_) * static_cast<std::size_t>(lv::BitsPerPixel(pixelFormat_)) + 7) / 8;
    // Three 24-bit pixels use 9 bytes of a 12-byte row, leaving 3 to clear.
    if (used < rowBytes) {
        std::uint8_t* row = image.get() + kFileHeaderSize + headerSize;
        for (std::size_t y = 0; y < rows; ++y, row += rowBytes)
            std::memset(row + used, 0, rowBytes - used);
    }

    std::uint8_t* file = image.get();
    file[0] = 'B';
    file[1] = 'M';
    put32(file + 2, static_cast<std::uint32_t>(total));
    put32(file + 6, 0); // two reserved words
    put32(file + 10, static_cast<std::uint32_t>(kFileHeaderSize + headerSize));

    std::uint8_t* info = file + kFileHeaderSize;
    // Zeroing covers the colour table too, so slots past the palette stay black and each entry's
    // fourth byte stays 0.
    std::memset(info, 0, headerSize);
    put32(info + 0, static_cast<std::uint32_t>(kInfoHeaderSize));
    put32(info + 4, static_cast<std::uint32_t>(width_));
    put32(info + 8, static_cast<std::uint32_t>(height_)); // positive: bottom-up rows
    put16(info + 12, 1);
    put16(info + 14, static_cast<std::uint32_t>(lv::BitsPerPixel(pixelFormat_)));
    // compression, image size and resolutions stay 0
    if (indexed) {
        std::size_t count = 0;
        if (palette_) {
            count = std::min(palette_->size(), kColorTableSlots);
            std::uint8_t* slot = info + kInfoHeaderSize;
            for (std::size_t i = 0; i < count; ++i, slot += 4) {
                slot[0] = (*palette_)[i].blue;
                slot[1] = (*palette_)[i].green;
                slot[2] = (*palette_)[i].red;
            }
        }
        // The table has 256 slots whatever the palette's size; the next field records how many the
        // palette fills. Entries beyond 256 are left out.
        put32(info + 32, static_cast<std::uint32_t>(kColorTableSlots));
        put32(info + 36, static_cast<std::uint32_t>(count));
    }

    // The members are set last, so a throw above leaves the writer without an image rather than
    // with half of one.
    image_ = std::move(image);
    headerSize_ = headerSize;
    storeSize_ = storeSize;
}

void TDIBWriter::ReleaseDIB()
{
    image_.reset();
    headerSize_ = 0;
    storeSize_ = 0;
}

// `y` counts from the top while the store is bottom-up: of 10 rows, y = 0 is the last stored. The
// pointer is valid until the image is released; a later call builds a new image with unset pixels.
std::uint8_t* TDIBWriter::GetRow(int y)
{
    EnsureDIB();
    if (!image_)
        RaiseGIFError(sImageHasNoDIB);
    if (y < 0 || y >= height_)
        throw lv::InvalidGraphicOperation("Scan line index out of range");
    // Nothing to flush: our pixels are plain memory.
    return image_.get() + kFileHeaderSize + headerSize_
        + static_cast<std::size_t>(height_ - 1 - y) * RowBytes();
}

void TDIBWriter::StoreIntoBitmap()
{
    if (!image_)
        return;
    bitmap_.loadFromBmpImage(std::span<const std::uint8_t>(image_.get(), kFileHeaderSize + headerSize_ + storeSize_));
    ReleaseDIB();
}

// Covers the info header and any colour table, without the file header; the view is valid as long
// as the image.
std::span<const std::uint8_t> TDIBWriter::HeaderBlock() const
{
    if (!image_)
        return {};
    return {image_.get() + kFileHeaderSize, headerSize_};
}

std::span<const std::uint8_t> TDIBWriter::PixelStore() const
{
    if (!image_)
        return {};
    return {image_.get() + kFileHeaderSize + headerSize_, storeSize_};
}

} // namespace lv::gif
