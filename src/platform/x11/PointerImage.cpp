/*
 * Draws the current mouse pointer into a captured frame. PointerImage opens its own X display
 * connection and, when the XFixes extension is there, DrawInto() fetches the cursor picture,
 * narrows its pixels into a reused buffer and hands them to BlendPremultiplied(), which clips and
 * mixes them in. Without a display or XFixes the frame is left as it was.
 */
#include "platform/x11/PointerImage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace lv {

void BlendPremultiplied(Bitmap& frame, int left, int top, const std::uint32_t* argb, int width, int height)
{
    if (frame.pixelFormat() != PixelFormat::Bits32)
        return;
    // Clips to the frame; a pointer wholly outside leaves an empty range and the loops do nothing.
    const int x0 = std::max(left, 0), x1 = std::min(left + width, frame.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, frame.height());
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = frame.row(y);
        const std::uint32_t* src = argb + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width);
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = src[x - left];
            const std::uint32_t alpha = p >> 24;
            if (alpha == 0)
                continue;
            std::uint8_t* d = row + 4 * static_cast<std::size_t>(x);
            const std::uint32_t keep = 255 - alpha;
            // Blue, green, red: the source is premultiplied, so it is added as it is.
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t s = (p >> (8 * c)) & 0xFF;
                // Adding 127 rounds the division to nearest. With alpha 128, source 128 and frame
                // value 200: (200 * 127 + 127) / 255 = 100, plus 128 is 228. The cap stops a
                // source colour larger than its alpha from wrapping round.
                d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, s + (d[c] * keep + 127) / 255));
            }
        }
    }
}

struct PointerImage::Connection {
    Display* display = nullptr;
    bool xfixes = false;
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

PointerImage::PointerImage() : connection_(std::make_unique<Connection>())
{
    connection_->display = XOpenDisplay(nullptr);
    if (connection_->display == nullptr)
        return;
    int eventBase = 0, errorBase = 0;
    connection_->xfixes = XFixesQueryExtension(connection_->display, &eventBase, &errorBase) != 0;
}

// Defaulted here, where Connection is a complete type and can be deleted.
PointerImage::~PointerImage() = default;

bool PointerImage::Available() const
{
    return connection_->xfixes;
}

void PointerImage::DrawInto(Bitmap& frame, const QRect& rootRect)
{
    if (!connection_->xfixes)
        return;
    XFixesCursorImage* image = XFixesGetCursorImage(connection_->display);
    if (image == nullptr)
        return;
    // Frees the cursor picture on every way out, the empty one below included.
    struct Release {
        XFixesCursorImage* image;
        ~Release() { XFree(image); }
    } release{image};
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    if (count == 0)
        return;
    // Xlib hands the pixels as longs, 64 bits on this platform: narrow them once.
    if (count > argbSize_) {
        argb_ = std::make_unique<std::uint32_t[]>(count);
        argbSize_ = count;
    }
    for (std::size_t i = 0; i < count; ++i)
        argb_[i] = static_cast<std::uint32_t>(image->pixels[i]);
    // The cursor's x and y are its hot spot in root coordinates. At x 100 with xhot 4 and an area
    // starting at 50, the picture's left edge falls on column 46.
    BlendPremultiplied(frame, image->x - image->xhot - rootRect.x(), image->y - image->yhot - rootRect.y(), argb_.get(),
        image->width, image->height);
}

} // namespace lv
