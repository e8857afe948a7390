/*
 * Hands a finished capture to the encoder of its format or to the clipboard, turning Qt paths into
 * native byte strings on the way. Files are written with NewOnly because
 * TCapturePipeline::createNewFile counts on a FileExistsError to move on to the next name instead
 * of overwriting.
 */
#include "capture/CaptureWriter.h"

#include "gif/GIFImage.h"
#include "output/BmpWriter.h"
#include "output/Clipboard.h"
#include "output/JpegWriter.h"
#include "output/PngWriter.h"

#include <QFile>

#include <string>

namespace lv {

namespace {

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

void TCaptureFileWriter::writeJpeg(const Bitmap& capture, int quality, const QString& path)
{
    WriteJpegFile(capture, quality, nativePath(path), FileCreation::NewOnly);
}

void TCaptureFileWriter::writeGif(Bitmap& capture, int paletteIndex, const QString& path)
{
    gif::TGIFImage image;
    // An index that yields no reduction keeps the image's own default; the choice is made before
    // AssignBitmap takes the picture.
    if (const auto reduction = GifReductionForPaletteIndex(paletteIndex))
        image.ColorReduction = *reduction;
    image.AssignBitmap(capture);
    image.WriteToFile(nativePath(path), FileCreation::NewOnly);
}

void TCaptureFileWriter::writeBmp(Bitmap& capture, const QString& path)
{
    WriteBmpFile(capture, nativePath(path), FileCreation::NewOnly);
}

void TCaptureFileWriter::writePng(const Bitmap& capture, const QString& path)
{
    WritePngFile(capture, nativePath(path), FileCreation::NewOnly);
}

void TCaptureFileWriter::copyToClipboard(const Bitmap& capture)
{
    CopyBitmapToClipboard(capture);
}

} // namespace lv
