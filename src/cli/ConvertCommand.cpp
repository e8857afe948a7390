#include "cli/ConvertCommand.h"

#include "cli/ImageInput.h"
#include "output/BmpWriter.h"
#include "output/JpegWriter.h"

#if __has_include("gif/GIFImage.h")
#include "gif/GIFImage.h"
#define LV_CLI_HAS_GIF 1
#else
#define LV_CLI_HAS_GIF 0
#endif

namespace lv::cli {

namespace {

void writeGif([[maybe_unused]] Bitmap& capture, [[maybe_unused]] const CliOptions& options)
{
#if LV_CLI_HAS_GIF
    gif::TGIFImage image;
    if (options.colorReduction)
        image.ColorReduction = *options.colorReduction;
    if (options.reductionBits)
        image.ReductionBits = *options.reductionBits;
    image.AssignBitmap(capture);
    image.WriteToFile(options.output);
#else
    throw Error("GIF output is not available in this build");
#endif
}

} // namespace

bool GifOutputAvailable()
{
    return LV_CLI_HAS_GIF != 0;
}

void RunConvert(const CliOptions& options)
{
    if (options.kind == OutputKind::Gif && !GifOutputAvailable())
        throw Error("GIF output is not available in this build");
    Bitmap capture = ReadCaptureImage(options.input, options.depth);
    switch (options.kind) {
    case OutputKind::Bmp: WriteBmpFile(capture, options.output); break;
    case OutputKind::Jpeg: WriteJpegFile(capture, options.quality, options.output); break;
    case OutputKind::Gif: writeGif(capture, options); break;
    }
}

} // namespace lv::cli
