#include "cli/ImageInput.h"

#include <climits>

#include <png.h>

namespace lv::cli {

namespace {

// Frees libpng's state on every path (png_image_free accepts an image that
// is already freed).
struct PngImageGuard {
    png_image* image;
    ~PngImageGuard() { png_image_free(image); }
};

} // namespace

Bitmap DecodePng(std::span<const std::uint8_t> file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngImageGuard guard{&image};
    // libpng's simplified interface reports errors through image.message
    // rather than jumping, and handles every PNG colour type and bit depth.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        throw InputError(std::string("not a readable PNG file (") + image.message + ")");
    if (image.width != 0 && image.height > kMaxInputPixels / image.width)
        throw InputError("picture is too large (" + std::to_string(image.width) + " x " + std::to_string(image.height) + ")");

    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height), PixelFormat::Bits24);
    image.format = PNG_FORMAT_BGR;
    // A screen has no transparency: transparent parts are laid over white.
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, bitmap.bits(), static_cast<png_int_32>(bitmap.stride()), nullptr))
        throw InputError(std::string("damaged PNG file (") + image.message + ")");
    return bitmap;
}

} // namespace lv::cli
