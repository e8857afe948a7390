#include "output/BmpWriter.h"

#include "platform/Errors.h"
#include "platform/PixelRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace lv {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
static_assert(sizeof(RGBQuad) == 4, "a colour table is written straight from RGBQuad slots");

void put16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The pixel array goes out in pieces of about this many bytes (whole rows,
// at least one), each converted into a buffer that stays in the cache: the
// bytes on disk are those of the whole array, without a second copy of the
// picture in memory.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

std::vector<RGBQuad> dibColorTable(const Bitmap& bitmap, int bitCount)
{
    if (bitCount > 8)
        return {};
    if (bitCount == 1) // a monochrome bitmap is black on white, whatever table it carries
        return {RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}};
    std::vector<RGBQuad> table(std::size_t{1} << bitCount); // missing slots stay black
    const auto& own = bitmap.colorTable();
    for (std::size_t i = 0; i < table.size() && i < own.size(); ++i)
        table[i] = RGBQuad{own[i].blue, own[i].green, own[i].red, 0};
    return table;
}

// Copies one row into the DIB layout. Bytes past the last pixel (row padding,
// unused low bits of the last byte) come out as zero.
void convertRow(const std::uint8_t* src, PixelFormat format, int width, std::size_t stride, std::uint8_t* dst)
{
    const auto w = static_cast<std::size_t>(width);
    std::size_t used = 0;
    switch (format) {
    case PixelFormat::Bits32:
        // Blue, green, red and a byte without meaning, which we write as 0 so
        // no reader mistakes it for alpha.
        CopyRow32ZeroingFourth(src, width, dst);
        used = 4 * w;
        break;
    case PixelFormat::Bits16:
        // 5-6-5 to the file's 5-5-5: red and green move down a bit, green
        // loses its lowest bit.
        for (std::size_t x = 0; x < w; ++x) {
            const unsigned v = static_cast<unsigned>(src[2 * x] | (src[2 * x + 1] << 8));
            put16(dst + 2 * x, ((v >> 1) & 0x7FE0u) | (v & 0x1Fu));
        }
        used = 2 * w;
        break;
    case PixelFormat::Bits15:
        for (std::size_t x = 0; x < w; ++x) {
            dst[2 * x] = src[2 * x];
            dst[2 * x + 1] = static_cast<std::uint8_t>(src[2 * x + 1] & 0x7Fu); // bit 15 clear
        }
        used = 2 * w;
        break;
    case PixelFormat::Bits24:
        std::memcpy(dst, src, 3 * w);
        used = 3 * w;
        break;
    case PixelFormat::Bits8:
        std::memcpy(dst, src, w);
        used = w;
        break;
    case PixelFormat::Bits4:
    case PixelFormat::Bits1: {
        const std::size_t bits = w * static_cast<std::size_t>(BitsPerPixel(format));
        used = (bits + 7) / 8;
        std::memcpy(dst, src, used);
        if (const unsigned spare = static_cast<unsigned>(used * 8 - bits); spare != 0)
            dst[used - 1] = static_cast<std::uint8_t>(dst[used - 1] & (0xFFu << spare));
        break;
    }
    }
    if (used < stride)
        std::memset(dst + used, 0, stride - used);
}

// Writes the pixel array, bottom row first, in pieces of whole rows.
void writePixelArray(const Bitmap& bitmap, std::size_t stride, Stream& stream)
{
    const auto h = static_cast<std::size_t>(bitmap.height());
    const std::size_t rowsPerPiece = std::max<std::size_t>(1, std::min(h, kPieceBytes / stride));
    std::unique_ptr<std::uint8_t[]> piece;
    try {
        piece = std::make_unique_for_overwrite<std::uint8_t[]>(rowsPerPiece * stride);
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
    for (std::size_t done = 0; done < h;) {
        const std::size_t rows = std::min(rowsPerPiece, h - done);
        for (std::size_t i = 0; i < rows; ++i)
            convertRow(bitmap.row(static_cast<int>(h - 1 - done - i)), bitmap.pixelFormat(), bitmap.width(), stride,
                piece.get() + i * stride);
        stream.writeBuffer(piece.get(), rows * stride);
        done += rows;
    }
}

} // namespace

void WriteBmpStream(const Bitmap& bitmap, Stream& stream)
{
    if (bitmap.empty())
        return;
    const int bitCount = bitmap.bitsPerPixel();
    const std::size_t stride = AlignedRowBytes(static_cast<std::size_t>(bitmap.width()), bitCount);
    const std::size_t imageSize = stride * static_cast<std::size_t>(bitmap.height());
    std::vector<RGBQuad> colorTable;
    try {
        colorTable = dibColorTable(bitmap, bitCount);
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }

    const std::size_t tableBytes = colorTable.size() * 4;
    const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + tableBytes;
    // The pixel store of a bitmap is capped well below 4 GiB, so these fit.
    const auto fileSize = static_cast<std::uint32_t>(offBits + imageSize);

    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    put32(&fileHeader[2], fileSize);
    put32(&fileHeader[10], static_cast<std::uint32_t>(offBits));

    std::array<std::uint8_t, kInfoHeaderSize> infoHeader{};
    put32(&infoHeader[0], kInfoHeaderSize);
    put32(&infoHeader[4], static_cast<std::uint32_t>(bitmap.width()));
    put32(&infoHeader[8], static_cast<std::uint32_t>(bitmap.height())); // positive: bottom-up
    put16(&infoHeader[12], 1);
    put16(&infoHeader[14], static_cast<unsigned>(bitCount));
    // biCompression stays 0: BI_RGB.
    put32(&infoHeader[20], static_cast<std::uint32_t>(imageSize));
    put32(&infoHeader[32], static_cast<std::uint32_t>(colorTable.size()));

    stream.writeBuffer(fileHeader.data(), fileHeader.size());
    stream.writeBuffer(infoHeader.data(), infoHeader.size());
    if (tableBytes != 0)
        stream.writeBuffer(colorTable.data(), tableBytes); // RGBQuad is blue, green, red, 0
    writePixelArray(bitmap, stride, stream);
}

void WriteBmpFile(const Bitmap& bitmap, const std::string& path, FileCreation creation)
{
    FileStream file(path, creation); // created first: an empty capture leaves an empty file
    WriteBmpStream(bitmap, file);
}

} // namespace lv
