/*
 * Paints the pattern row by row, moving the bytes of each ScreenPatternValue into QImage's
 * 0xffRRGGBB order.
 */
#include "dialogs/ScreenPattern.h"

namespace lv {

QImage ScreenPattern(QSize size)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // The image is null when its buffer could not be allocated.
    if (image.isNull())
        return {};
    const auto width = static_cast<std::uint32_t>(size.width());
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = ScreenPatternValue(x, static_cast<std::uint32_t>(y));
            const std::uint32_t red = v & 0xFFu;
            const std::uint32_t green = (v >> 8) & 0xFFu;
            const std::uint32_t blue = (v >> 16) & 0xFFu;
            // x = 10, y = 3 gives 300 = 0x12C: red 0x2C, green 0x01, blue 0, stored as 0xFF2C0100.
            row[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return image;
}

} // namespace lv
