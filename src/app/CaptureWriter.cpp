/*
 * Passes a finished capture on to the JPEG, GIF or BMP writer or to the clipboard, turning Qt
 * paths into native ones on the way. Which outputs exist is settled at compile time by the headers
 * found; a method whose header is absent throws Error instead.
 */
#include "app/CaptureWriter.h"

#include "platform/Errors.h"

#include <QFile>

#include <string>

// TODO(viewfinder): drop these checks once every writer has landed.
#if __has_include("output/JpegWriter.h")
#include "output/JpegWriter.h"
// Defined only beside its include, so the method below never names a writer that was not declared.
#define LV_HAVE_JPEG 1
#endif
#if __has_include("output/BmpWriter.h")
#include "output/BmpWriter.h"
#define LV_HAVE_BMP 1
#endif
#if __has_include("gif/GIFImage.h")
#include "gif/GIFImage.h"
#define LV_HAVE_GIF 1
#endif
#if __has_include("output/Clipboard.h")
#include "output/Clipboard.h"
#define LV_HAVE_CLIPBOARD 1
#endif

namespace lv {

namespace {

// Unused when no file writer is present, hence the attribute.
[[maybe_unused]] std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

[[maybe_unused]] [[noreturn]] void notBuiltIn(const char* what)
{
    throw Error(std::string(what) + " output is not built into this program");
}

} // namespace

std::optional<gif::TColorReduction> gifReductionForPaletteIndex(int index)
{
    // Must follow the order of the palette list, since the item index is all that arrives here.
    switch (index) {
    case 0: return gif::TColorReduction::OptimizedWithSystemColors;
    case 1: return gif::TColorReduction::Halftone256;
    case 2: return gif::TColorReduction::SystemGray4;
    case 3: return gif::TColorReduction::BlackWhite;
    default: return std::nullopt;
    }
}

void TCaptureFileWriter::writeJpeg([[maybe_unused]] const Bitmap& capture, [[maybe_unused]] int quality,
    [[maybe_unused]] const QString& path)
{
#ifdef LV_HAVE_JPEG
    WriteJpegFile(capture, quality, nativePath(path));
#else
    notBuiltIn("JPEG");
#endif
}

void TCaptureFileWriter::writeGif([[maybe_unused]] Bitmap& capture, [[maybe_unused]] int paletteIndex,
    [[maybe_unused]] const QString& path)
{
#ifdef LV_HAVE_GIF
    gif::TGIFImage image;
    // An unknown index, such as 4, leaves the image's own default reduction in place.
    if (const auto reduction = gifReductionForPaletteIndex(paletteIndex))
        image.ColorReduction = *reduction;
    image.AssignBitmap(capture);
    image.WriteToFile(nativePath(path));
#else
    notBuiltIn("GIF");
#endif
}

void TCaptureFileWriter::writeBmp([[maybe_unused]] Bitmap& capture, [[maybe_unused]] const QString& path)
{
#ifdef LV_HAVE_BMP
    WriteBmpFile(capture, nativePath(path));
#else
    notBuiltIn("BMP");
#endif
}

void TCaptureFileWriter::copyToClipboard([[maybe_unused]] const Bitmap& capture)
{
#ifdef LV_HAVE_CLIPBOARD
    CopyBitmapToClipboard(capture);
#else
    notBuiltIn("Clipboard");
#endif
}

} // namespace lv
