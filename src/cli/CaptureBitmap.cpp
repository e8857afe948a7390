/*
 * Converts a decoded 24-bit picture row by row into the pixel format of a given display depth. The
 * depth is turned into a format once, and that format then picks the row routine for each row.
 * Unsupported depths and pictures that are not 24-bit raise InvalidGraphic before a bitmap is
 * made.
 */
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

void WriteCaptureRow(const std::uint8_t* src, bool rgbOrder, PixelFormat format, int width, std::uint8_t* dst)
{
    switch (format) {
    case PixelFormat::Bits32: ExpandRowTo32(src, rgbOrder, width, dst); break;
    case PixelFormat::Bits16: PackRowToWords(src, rgbOrder, format, width, dst); break;
    default: CopyRow24(src, rgbOrder, width, dst); break;
    }
}

Bitmap MakeCaptureBitmap(const Bitmap& picture, int depth)
{
    // The rows are read below as three bytes a pixel, so another format would be misread.
    if (picture.pixelFormat() != PixelFormat::Bits24)
        throw InvalidGraphic("a capture is made from a 24-bit picture");
    const PixelFormat format = CaptureFormat(depth);
    Bitmap capture(picture.width(), picture.height(), format, true);
    for (int y = 0; y < picture.height(); ++y)
        WriteCaptureRow(picture.row(y), false, format, picture.width(), capture.row(y));
    return capture;
}

} // namespace lv::cli
