#include "platform/x11/ScreenGrab.h"

#include "platform/Errors.h"
#include "platform/PixelRows.h"
#include "platform/x11/internal/RootBands.h"
#include "platform/x11/internal/Xcb.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace lv {

namespace {

// How the server lays out pixels of the root window's depth in an image.
struct Layout {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
    bool msbByteOrder = false;
    bool msbBitOrder = false;
    std::uint32_t red = 0, green = 0, blue = 0; // masks of a true-colour visual, 0 otherwise
};

Layout layoutOf(const xcb::Context& x)
{
    const xcb_setup_t* setup = xcb_get_setup(x.conn);
    Layout l;
    l.depth = x.screen->root_depth;
    l.msbByteOrder = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    l.msbBitOrder = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == l.depth) {
            l.bitsPerPixel = it.data->bits_per_pixel;
            l.scanlinePad = it.data->scanline_pad;
        }
    }
    for (auto d = xcb_screen_allowed_depths_iterator(x.screen); d.rem > 0; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == x.screen->root_visual
                && (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
                l.red = v.data->red_mask;
                l.green = v.data->green_mask;
                l.blue = v.data->blue_mask;
            }
        }
    }
    return l;
}

bool masksAre(const Layout& l, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return l.red == r && l.green == g && l.blue == b;
}

// The bitmap format that holds the server's pixels unchanged, when there is one.
enum class Copy { Rows, Pixels };

struct Target {
    PixelFormat format;
    Copy copy;
};

Target targetFor(const Layout& l)
{
    const bool lsb = !l.msbByteOrder;
    if (l.bitsPerPixel == 32 && lsb && masksAre(l, 0xFF0000, 0xFF00, 0xFF))
        return {PixelFormat::Bits32, Copy::Rows};
    if (l.bitsPerPixel == 24 && lsb && masksAre(l, 0xFF0000, 0xFF00, 0xFF))
        return {PixelFormat::Bits24, Copy::Rows};
    if (l.bitsPerPixel == 16 && lsb && masksAre(l, 0xF800, 0x07E0, 0x1F))
        return {PixelFormat::Bits16, Copy::Rows};
    if (l.bitsPerPixel == 16 && lsb && masksAre(l, 0x7C00, 0x03E0, 0x1F))
        return {PixelFormat::Bits15, Copy::Rows};
    if (l.red == 0 && l.bitsPerPixel == 8)
        return {PixelFormat::Bits8, Copy::Rows};
    if (l.red == 0 && l.bitsPerPixel == 4)
        return {PixelFormat::Bits4, Copy::Pixels};
    if (l.red == 0 && l.bitsPerPixel == 1)
        return {PixelFormat::Bits1, Copy::Pixels};
    // Any other true-colour layout: converted pixel by pixel to 32 bits.
    return {PixelFormat::Bits32, Copy::Pixels};
}

// One pixel value of a server image row.
std::uint32_t fetch(const std::uint8_t* row, int x, const Layout& l)
{
    switch (l.bitsPerPixel) {
    case 1: {
        const int bit = x & 7;
        return (row[x >> 3] >> (l.msbBitOrder ? 7 - bit : bit)) & 1u;
    }
    case 4: {
        const std::uint8_t b = row[x >> 1];
        const bool high = ((x & 1) == 0) == l.msbByteOrder;
        return high ? (b >> 4) : (b & 0x0Fu);
    }
    case 8: return row[x];
    case 16: {
        const std::uint8_t* p = row + 2 * x;
        return l.msbByteOrder ? (p[0] << 8u | p[1]) : (p[1] << 8u | p[0]);
    }
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return l.msbByteOrder ? (std::uint32_t{p[0]} << 16 | p[1] << 8u | p[2])
                              : (std::uint32_t{p[2]} << 16 | p[1] << 8u | p[0]);
    }
    default: {
        const std::uint8_t* p = row + 4 * x;
        return l.msbByteOrder ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | p[2] << 8u | p[3])
                              : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | p[1] << 8u | p[0]);
    }
    }
}

// A colour channel of a true-colour pixel scaled to 8 bits.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

void store(std::uint8_t* row, int x, PixelFormat format, std::uint32_t value, const Layout& l)
{
    switch (format) {
    case PixelFormat::Bits1: {
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<std::uint8_t>((value & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case PixelFormat::Bits4: {
        std::uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0u) | (value & 0x0Fu))
                    : static_cast<std::uint8_t>((b & 0x0Fu) | ((value & 0x0Fu) << 4));
        break;
    }
    default: // Bits32
        row[4 * x] = channel(value, l.blue);
        row[4 * x + 1] = channel(value, l.green);
        row[4 * x + 2] = channel(value, l.red);
        row[4 * x + 3] = 0;
        break;
    }
}

// The colours of the default colour map, for a palette display.
std::vector<RGBQuad> colorTableOf(const xcb::Context& x, int bits)
{
    const std::uint32_t count = 1u << bits;
    std::vector<std::uint32_t> pixels(count);
    for (std::uint32_t i = 0; i < count; ++i)
        pixels[i] = i;
    std::vector<RGBQuad> table(count);
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(x.conn,
        xcb_query_colors(x.conn, x.screen->default_colormap, count, pixels.data()), &error));
    xcb::Owned<xcb_generic_error_t> owned(error);
    if (!reply)
        return table;
    const xcb_rgb_t* colors = xcb_query_colors_colors(reply.get());
    const int n = std::min<int>(xcb_query_colors_colors_length(reply.get()), static_cast<int>(count));
    for (int i = 0; i < n; ++i)
        table[static_cast<std::size_t>(i)] = RGBQuad{static_cast<std::uint8_t>(colors[i].blue >> 8),
            static_cast<std::uint8_t>(colors[i].green >> 8), static_cast<std::uint8_t>(colors[i].red >> 8), 0};
    return table;
}

} // namespace

QRect ScreenRect()
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return {};
    return QRect(0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels);
}

QRect PrimaryMonitorRect()
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return {};
    const QRect root(0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels);
    // Monitors came with RandR 1.5; an older server has no way to say which is primary.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x.conn, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0)
        return root;
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(x.conn,
        xcb_randr_query_version(x.conn, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), &error));
    xcb::Owned<xcb_generic_error_t> versionError(error);
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return root;
    error = nullptr;
    xcb::Owned<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(x.conn, xcb_randr_get_monitors(x.conn, x.root, 1), &error));
    xcb::Owned<xcb_generic_error_t> monitorsError(error);
    if (!monitors)
        return root;
    QRect first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const QRect r(it.data->x, it.data->y, it.data->width, it.data->height);
        if (r.isEmpty())
            continue;
        if (it.data->primary != 0)
            return r;
        if (first.isEmpty())
            first = r;
    }
    return first.isEmpty() ? root : first;
}

namespace {

// Copies the rectangle `clip` of the root (which lies on the screen) into
// `bitmap`, whose top left is `origin` on the root, band by band.
void copyFromScreen(const xcb::Context& x, const Layout& layout, const Target& target, const QRect& clip,
    const QPoint& origin, bool fillPadding, bool sharedMemory, Bitmap& bitmap)
{
    const std::size_t srcStride
        = AlignedRowBytes(static_cast<std::size_t>(clip.width()), layout.bitsPerPixel, layout.scanlinePad);
    const int dx = clip.x() - origin.x();
    const int dy = clip.y() - origin.y();
    const int bytesPerPixel = bitmap.bitsPerPixel() / 8;
    const std::size_t used = static_cast<std::size_t>(clip.width()) * static_cast<std::size_t>(bytesPerPixel);
    xcb::RootBands bands(x, clip.x(), clip.y(), clip.width(), clip.height(), srcStride, sharedMemory);
    for (auto band = bands.next(); band.count > 0; band = bands.next()) {
        for (int i = 0; i < band.count; ++i) {
            const std::uint8_t* from = band.rows + static_cast<std::size_t>(i) * srcStride;
            std::uint8_t* to = bitmap.row(dy + band.first + i);
            if (target.copy == Copy::Pixels) {
                for (int px = 0; px < clip.width(); ++px)
                    store(to, dx + px, target.format, fetch(from, px, layout), layout);
                continue;
            }
            std::uint8_t* first = to + static_cast<std::size_t>(dx) * static_cast<std::size_t>(bytesPerPixel);
            if (target.format == PixelFormat::Bits32)
                CopyRow32ZeroingFourth(from, clip.width(), first);
            else
                std::memcpy(first, from, used);
            if (fillPadding) // row padding, white as in a filled bitmap
                std::memset(to + used, 0xFF, bitmap.stride() - used);
        }
    }
}

// copyFromScreen through the shared segment when `sharedMemory`, with the
// core request as the fallback when the server takes the segment but will
// not fill it.
void copyWithFallback(const xcb::Context& x, const Layout& layout, const Target& target, const QRect& clip,
    const QPoint& origin, bool fillPadding, bool sharedMemory, Bitmap& bitmap)
{
    try {
        copyFromScreen(x, layout, target, clip, origin, fillPadding, sharedMemory, bitmap);
    } catch (const OutOfResourcesError&) {
        if (!sharedMemory || !xcb::SharedMemoryGrabs(x))
            throw;
        // The core request has the last word (and its refusal, if it refuses too).
        xcb::StopSharedMemoryGrabs();
        copyFromScreen(x, layout, target, clip, origin, fillPadding, sharedMemory, bitmap);
    }
}

[[noreturn]] void noDisplay()
{
    throw OutOfResourcesError("Cannot grab the screen: no X11 display");
}

Layout knownLayoutOf(const xcb::Context& x)
{
    const Layout layout = layoutOf(x);
    if (layout.bitsPerPixel == 0)
        throw OutOfResourcesError("Cannot grab the screen: unknown pixel format of the display");
    return layout;
}

QRect onScreen(const xcb::Context& x, const QRect& rootRect)
{
    return rootRect & QRect(0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels);
}

// The grab on connection `x`; through the program's shared memory segment
// only when `sharedMemory` (the segment is the application connection's).
Bitmap grabOn(const xcb::Context& x, const QRect& rootRect, bool sharedMemory)
{
    if (!x) {
        if (rootRect.isEmpty())
            return Bitmap();
        noDisplay();
    }
    const Layout layout = knownLayoutOf(x);
    const Target target = targetFor(layout);

    const QRect clip = onScreen(x, rootRect);
    // White shows only where the screen does not reach, and bits packed
    // several to a byte are stored into what the byte held: only then does
    // the new bitmap need its white first.
    const bool grabFillsEveryByte = clip == rootRect && (target.copy == Copy::Rows || target.format == PixelFormat::Bits32);
    const int width = std::max(rootRect.width(), 0);
    const int height = std::max(rootRect.height(), 0);
    Bitmap bitmap = grabFillsEveryByte ? Bitmap::ForOverwrite(width, height, target.format, true)
                                       : Bitmap(width, height, target.format, true);
    if (IsPaletteFormat(target.format))
        bitmap.setColorTable(colorTableOf(x, bitmap.bitsPerPixel()));
    if (bitmap.empty() || clip.isEmpty())
        return bitmap; // nothing on the screen: white
    copyWithFallback(x, layout, target, clip, rootRect.topLeft(), grabFillsEveryByte, sharedMemory, bitmap);
    return bitmap;
}

// The grab on connection `x` into `frame`, 32 bits, of rootRect's size.
void grabIntoOn(const xcb::Context& x, const QRect& rootRect, bool sharedMemory, Bitmap& frame)
{
    if (frame.pixelFormat() != PixelFormat::Bits32 || frame.width() != std::max(rootRect.width(), 0)
        || frame.height() != std::max(rootRect.height(), 0))
        throw InvalidGraphicOperation("The frame is not a 32-bit bitmap of the grabbed area's size");
    if (frame.empty())
        return;
    if (!x)
        noDisplay();
    const Layout layout = knownLayoutOf(x);
    const Target target = targetFor(layout);
    if (target.format != PixelFormat::Bits32) {
        // A display of fewer bits a pixel: its own grab, widened. Such a
        // grab is a fraction of the frame's size.
        Bitmap own = grabOn(x, rootRect, sharedMemory);
        own.setPixelFormat(PixelFormat::Bits32);
        std::memcpy(frame.bits(), own.bits(), frame.byteSize());
        return;
    }
    const QRect clip = onScreen(x, rootRect);
    if (clip != rootRect) // the frame holds an older one: white where the screen does not reach
        std::memset(frame.bits(), 0xFF, frame.byteSize());
    if (!clip.isEmpty())
        copyWithFallback(x, layout, target, clip, rootRect.topLeft(), false, sharedMemory, frame);
}

} // namespace

bool GrabsThroughSharedMemory()
{
    const xcb::Context x = xcb::CurrentContext();
    return x && xcb::SharedMemoryGrabs(x);
}

Bitmap GrabScreen(const QRect& rootRect)
{
    return grabOn(xcb::CurrentContext(), rootRect, true);
}

void GrabScreenInto(const QRect& rootRect, Bitmap& frame)
{
    grabIntoOn(xcb::CurrentContext(), rootRect, true, frame);
}

struct ScreenGrabConnection::Connection {
    xcb_connection_t* conn = nullptr;
    xcb::Context context;
    ~Connection()
    {
        if (conn != nullptr)
            xcb_disconnect(conn);
    }
};

ScreenGrabConnection::ScreenGrabConnection() : connection_(std::make_unique<Connection>())
{
    int screenNumber = 0;
    connection_->conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_->conn) != 0)
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_->conn));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0)
        return;
    connection_->context = xcb::Context{connection_->conn, it.data, it.data->root};
}

ScreenGrabConnection::~ScreenGrabConnection() = default;

void ScreenGrabConnection::GrabInto(const QRect& rootRect, Bitmap& frame)
{
    // The core request: the shared segment belongs to the application's
    // connection and its thread, and one frame a tick is no great load.
    grabIntoOn(connection_->context, rootRect, false, frame);
}

} // namespace lv
