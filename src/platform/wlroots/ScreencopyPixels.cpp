/*
 * Writes a compositor's copied pixels into a rectangle of a bitmap, at the same size or scaled.
 * WritePixelsInto checks the rectangle and picks one of three loops by comparing sizes. All three
 * find their source rows through sourceRow, the one place that knows about upside-down copies. The
 * format helpers tell which layouts these loops can read and name the others for messages.
 */
#include "platform/wlroots/ScreencopyPixels.h"

#include "platform/Errors.h"

#include <string>

namespace lv {

namespace {

const std::uint8_t* sourceRow(const CopiedPixels& from, int y)
{
    // In an inverted copy of 4 rows, row 0 of the picture is stored as row 3. The stride may be
    // larger than the pixels of a row, so rows are found by it and not by the width.
    const int stored = from.yInvert ? from.height - 1 - y : y;
    return from.bytes + static_cast<std::size_t>(stored) * from.stride;
}

void copyRows(const CopiedPixels& from, Bitmap& target, const QRect& to)
{
    for (int y = 0; y < to.height(); ++y) {
        const std::uint8_t* in = sourceRow(from, y);
        std::uint8_t* out = target.row(to.y() + y) + static_cast<std::size_t>(to.x()) * 4;
        for (int x = 0; x < to.width(); ++x, in += 4, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // The source's fourth byte, alpha or unused, is dropped for the 0 the bitmap holds
            // there.
            out[3] = 0;
        }
    }
}

// Each target pixel the rounded mean of its `factor` x `factor` square.
void meanOfSquares(const CopiedPixels& from, Bitmap& target, const QRect& to, int factor)
{
    const unsigned area = static_cast<unsigned>(factor * factor);
    for (int y = 0; y < to.height(); ++y) {
        std::uint8_t* out = target.row(to.y() + y) + static_cast<std::size_t>(to.x()) * 4;
        for (int x = 0; x < to.width(); ++x, out += 4) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* in = sourceRow(from, y * factor + dy) + static_cast<std::size_t>(x * factor) * 4;
                for (int dx = 0; dx < factor; ++dx, in += 4) {
                    sum[0] += in[0];
                    sum[1] += in[1];
                    sum[2] += in[2];
                }
            }
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
            out[3] = 0;
        }
    }
}

void nearest(const CopiedPixels& from, Bitmap& target, const QRect& to)
{
    for (int y = 0; y < to.height(); ++y) {
        // Rounding down keeps the row inside the source: 1500 rows into 1000 take row 1498 for y
        // 999. The product is made in 64 bits so that it cannot overflow.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * from.height / to.height());
        const std::uint8_t* in = sourceRow(from, sy);
        std::uint8_t* out = target.row(to.y() + y) + static_cast<std::size_t>(to.x()) * 4;
        for (int x = 0; x < to.width(); ++x, out += 4) {
            // The division comes before the multiplication by 4, so the offset always falls on the
            // start of a pixel.
            const std::uint8_t* pixel = in + static_cast<std::int64_t>(x) * from.width / to.width() * 4;
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out[3] = 0;
        }
    }
}

} // namespace

bool IsReadableShmFormat(std::uint32_t format)
{
    return format == kShmArgb8888 || format == kShmXrgb8888;
}

std::string ShmFormatName(std::uint32_t format)
{
    if (format == kShmArgb8888)
        return "ARGB8888";
    if (format == kShmXrgb8888)
        return "XRGB8888";
    std::string name;
    // A fourcc holds its first letter in the lowest byte: 0x34324241 reads as "AB24". One
    // unprintable byte makes the whole code a plain number.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = static_cast<char>((format >> shift) & 0xFF);
        if (c < ' ' || c > '~')
            return std::to_string(format);
        name += c;
    }
    return name;
}

void WritePixelsInto(const CopiedPixels& from, Bitmap& target, const QRect& to)
{
    // Comes before the checks, so an empty rectangle is no error even when the source has no
    // pixels.
    if (to.isEmpty())
        return;
    if (target.pixelFormat() != PixelFormat::Bits32 || !QRect(0, 0, target.width(), target.height()).contains(to)
        || from.width <= 0 || from.height <= 0)
        throw InvalidGraphicOperation("the copied pixels do not fit the 32-bit bitmap");
    // For a target of 1920x1080, a source of 3840x2160 is averaged with factor 2, while 2880x1620
    // leaves a remainder and takes the nearest pixel. A source smaller than the target also ends
    // there.
    if (from.width == to.width() && from.height == to.height())
        copyRows(from, target, to);
    else if (from.width % to.width() == 0 && from.width / to.width() == from.height / to.height()
        && from.height % to.height() == 0)
        meanOfSquares(from, target, to, from.width / to.width());
    else
        nearest(from, target, to);
}

} // namespace lv
