#include "cli/CaptureBitmap.h"

#include "platform/Errors.h"
#include "platform/PixelRows.h"

#include <string>

namespace lv::cli {

PixelFormat CaptureFormat(int depth)
{
    switch (depth) {
    case 32: return PixelFormat::Bits32;
    case 24: return PixelFormat::Bits24;
    case 16: return PixelFormat::Bits16;
    default: throw InvalidGraphic("unsupported capture depth " + std::to_string(depth));
    }
}

namespace {

// One loop per source order and format, with the channel positions known at
// compile time, so that the compiler can turn each into wide moves.
template <bool RgbOrder>
void writeRow(const std::uint8_t* src, PixelFormat format, int width, std::uint8_t* dst)
{
    constexpr int r = RgbOrder ? 0 : 2;
    constexpr int b = 2 - r;
    switch (format) {
    case PixelFormat::Bits32: ExpandRowTo32(src, RgbOrder, width, dst); break;
    case PixelFormat::Bits16:
        for (int x = 0; x < width; ++x, src += 3, dst += 2) {
            const unsigned v = ((src[r] >> 3u) << 11) | ((src[1] >> 2u) << 5) | (src[b] >> 3u);
            dst[0] = static_cast<std::uint8_t>(v);
            dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
    default:
        for (int x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[b];
            dst[1] = src[1];
            dst[2] = src[r];
        }
        break;
    }
}

} // namespace

void WriteCaptureRow(const std::uint8_t* __restrict src, bool rgbOrder, PixelFormat format, int width,
    std::uint8_t* __restrict dst)
{
    if (rgbOrder)
        writeRow<true>(src, format, width, dst);
    else
        writeRow<false>(src, format, width, dst);
}

Bitmap MakeCaptureBitmap(const Bitmap& picture, int depth)
{
    if (picture.pixelFormat() != PixelFormat::Bits24)
        throw InvalidGraphic("a capture is made from a 24-bit picture");
    const PixelFormat format = CaptureFormat(depth);
    Bitmap capture(picture.width(), picture.height(), format, true);
    for (int y = 0; y < picture.height(); ++y)
        WriteCaptureRow(picture.row(y), false, format, picture.width(), capture.row(y));
    return capture;
}

} // namespace lv::cli
