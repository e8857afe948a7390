#include "cli/CaptureBitmap.h"

#include "platform/Errors.h"

#include <cstring>

namespace lv::cli {

Bitmap MakeCaptureBitmap(const Bitmap& picture, int depth)
{
    if (picture.pixelFormat() != PixelFormat::Bits24)
        throw InvalidGraphic("a capture is made from a 24-bit picture");
    const PixelFormat format = depth == 32 ? PixelFormat::Bits32
        : depth == 24                      ? PixelFormat::Bits24
        : depth == 16                      ? PixelFormat::Bits16
                                           : throw InvalidGraphic("unsupported capture depth " + std::to_string(depth));
    const int w = picture.width();
    Bitmap capture(w, picture.height(), format, true);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* src = picture.row(y);
        std::uint8_t* dst = capture.row(y);
        switch (format) {
        case PixelFormat::Bits32:
            for (int x = 0; x < w; ++x) {
                dst[4 * x] = src[3 * x];
                dst[4 * x + 1] = src[3 * x + 1];
                dst[4 * x + 2] = src[3 * x + 2];
                dst[4 * x + 3] = 0; // as an X server hands it over
            }
            break;
        case PixelFormat::Bits16:
            for (int x = 0; x < w; ++x) {
                const unsigned v = ((src[3 * x + 2] >> 3u) << 11) | ((src[3 * x + 1] >> 2u) << 5) | (src[3 * x] >> 3u);
                dst[2 * x] = static_cast<std::uint8_t>(v);
                dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        default:
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
            break;
        }
    }
    return capture;
}

} // namespace lv::cli
