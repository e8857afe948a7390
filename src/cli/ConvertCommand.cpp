#include "cli/ConvertCommand.h"

#include "cli/ImageInput.h"
#include "gif/GIFImage.h"
#include "output/BmpWriter.h"
#include "output/JpegWriter.h"
#include "output/PngWriter.h"

namespace lv::cli {

namespace {

void writeGif(Bitmap& capture, const CliOptions& options)
{
    gif::TGIFImage image;
    if (options.colorReduction)
        image.ColorReduction = *options.colorReduction;
    if (options.reductionBits)
        image.ReductionBits = *options.reductionBits;
    image.AssignBitmap(capture);
    image.WriteToFile(options.output);
}

} // namespace

void RunConvert(const CliOptions& options)
{
    Bitmap capture = ReadCaptureImage(options.input, options.depth);
    switch (options.kind) {
    case OutputFormat::Bmp: WriteBmpFile(capture, options.output); break;
    case OutputFormat::Jpg: WriteJpegFile(capture, options.quality, options.output); break;
    case OutputFormat::Gif: writeGif(capture, options); break;
    case OutputFormat::Png: WritePngFile(capture, options.output); break;
    case OutputFormat::Clipboard: throw UsageError("convert writes files only");
    }
}

} // namespace lv::cli
