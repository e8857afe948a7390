#include "output/Clipboard.h"

#include "platform/Errors.h"
#include "platform/PixelRows.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>

namespace lv {

namespace {

constexpr const char* kCannotOpenClipboard = "Cannot open clipboard";

// The colour table as QImage wants it, padded to `size` entries with black
// so that every index a pixel can hold names a colour.
QList<QRgb> qtColorTable(const Bitmap& bitmap, int size)
{
    QList<QRgb> table(size, qRgb(0, 0, 0));
    const auto& own = bitmap.colorTable();
    for (int i = 0; i < size && i < static_cast<int>(own.size()); ++i) {
        const RGBQuad& c = own[static_cast<std::size_t>(i)];
        table[i] = qRgb(c.red, c.green, c.blue);
    }
    return table;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A QImage holding exactly the bitmap's pixels.
QImage toImage(const Bitmap& bitmap)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    QImage image;
    switch (bitmap.pixelFormat()) {
    case PixelFormat::Bits32:
        image = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = bitmap.row(y);
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
        }
        break;
    case PixelFormat::Bits24:
        image = QImage(w, h, QImage::Format_RGB888); // bytes red, green, blue
        for (int y = 0; y < h; ++y)
            CopyRow24(bitmap.row(y), true, w, image.scanLine(y));
        break;
    case PixelFormat::Bits16:
    case PixelFormat::Bits15:
        image = QImage(w, h, bitmap.pixelFormat() == PixelFormat::Bits16 ? QImage::Format_RGB16 : QImage::Format_RGB555);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = bitmap.row(y);
            auto* dst = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = le16(src + 2 * x); // QImage keeps the words in machine order
        }
        break;
    case PixelFormat::Bits8:
    case PixelFormat::Bits4:
        image = QImage(w, h, QImage::Format_Indexed8);
        image.setColorTable(qtColorTable(bitmap, 1 << bitmap.bitsPerPixel()));
        for (int y = 0; y < h; ++y)
            UnpackIndexRow(bitmap.row(y), bitmap.pixelFormat(), w, image.scanLine(y));
        break;
    case PixelFormat::Bits1:
        image = QImage(w, h, QImage::Format_Mono); // leftmost pixel in the high bit, as ours
        image.setColorTable(qtColorTable(bitmap, 2));
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), bitmap.row(y), (static_cast<std::size_t>(w) + 7) / 8);
        break;
    }
    if (image.isNull())
        throw OutOfMemoryError("Out of memory");
    return image;
}

// A desktop's own clipboard, which other programs read: X11's or Wayland's.
// The offscreen and minimal platforms keep a clipboard of their own that no
// other program sees; a copy there would be reported and lost.
bool onDesktopClipboard()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection() != nullptr;
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

} // namespace

void CopyBitmapToClipboard(const Bitmap& bitmap)
{
    if (qGuiApp == nullptr || QThread::currentThread() != qGuiApp->thread() || !onDesktopClipboard())
        throw Error(kCannotOpenClipboard);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw Error(kCannotOpenClipboard);
    if (bitmap.empty()) {
        // Nothing to paste: take the old contents away rather than offer an
        // image target that delivers no data.
        clipboard->clear(QClipboard::Clipboard);
        return;
    }
    clipboard->setImage(toImage(bitmap), QClipboard::Clipboard);
}

bool OwnsClipboard()
{
    if (qGuiApp == nullptr || !onDesktopClipboard())
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr && clipboard->ownsClipboard();
}

void ServeClipboardUntilTaken()
{
    if (!OwnsClipboard())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QEventLoop loop;
    QObject::connect(clipboard, &QClipboard::changed, &loop, [clipboard, &loop](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            loop.quit();
    });
    loop.exec();
}

} // namespace lv
