/*
 * Decodes the input into a bitmap of the capture's format, encodes that into a file in the staging
 * folder, and delivers it to the output last. The encoder follows options.kind; only GIF takes
 * colour options. Failures travel up as exceptions, so a failed encode never reaches delivery.
 */
#include "cli/ConvertCommand.h"

#include "cli/ImageInput.h"
#include "cli/StagedOutput.h"
#include "gif/GIFImage.h"
#include "output/BmpWriter.h"
#include "output/JpegWriter.h"
#include "output/PngWriter.h"

namespace lv::cli {

namespace {

void writeGif(Bitmap& capture, const CliOptions& options, const std::string& path)
{
    gif::TGIFImage image;
    // An option left unset keeps TGIFImage's own default.
    if (options.colorReduction)
        image.ColorReduction = *options.colorReduction;
    if (options.reductionBits)
        image.ReductionBits = *options.reductionBits;
    image.AssignBitmap(capture);
    image.WriteToFile(path);
}

void writeFile(Bitmap& capture, const CliOptions& options, const std::string& path)
{
    switch (options.kind) {
    case OutputFormat::Bmp: WriteBmpFile(capture, path); break;
    case OutputFormat::Jpg: WriteJpegFile(capture, options.quality, path); break;
    case OutputFormat::Gif: writeGif(capture, options, path); break;
    case OutputFormat::Png: WritePngFile(capture, path); break;
    // Raised before deliver() is reached, so nothing is delivered.
    case OutputFormat::Clipboard: throw UsageError("convert writes files only");
    }
}

} // namespace

void RunConvert(const CliOptions& options)
{
    // Read first, so unreadable input throws before any staging begins.
    Bitmap capture = ReadCaptureImage(options.input, options.depth);
    // Made whole aside first: a failure (a full disk, say) leaves what OUTPUT was.
    const StagedOutput out(options.output);
    const std::string written = out.folder() + "/picture" + std::string(NamesOf(options.kind).extension);
    writeFile(capture, options, written);
    out.deliver(written);
}

} // namespace lv::cli
