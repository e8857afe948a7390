#include "cli/ImageInput.h"

#include <climits>
#include <cstring>

#include <png.h>

namespace lv::cli {

namespace {

// Frees libpng's state on every path (png_image_free accepts an image that
// is already freed).
struct PngImageGuard {
    png_image* image;
    ~PngImageGuard() { png_image_free(image); }
};

std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// libpng stops reading once it has the pixels, so a file cut short after its
// image data would pass unnoticed. Walks the chunks: each must be whole, and
// the file must end with IEND.
void checkChunksComplete(std::span<const std::uint8_t> file)
{
    std::size_t pos = 8; // past the signature
    while (file.size() - pos >= 12) {
        const std::uint32_t length = be32(file.data() + pos);
        if (length > file.size() - pos - 12)
            break;
        if (std::memcmp(file.data() + pos + 4, "IEND", 4) == 0)
            return;
        pos += 12 + length;
    }
    throw InputError("PNG file is truncated");
}

} // namespace

Bitmap DecodePng(std::span<const std::uint8_t> file)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
        throw InputError("not a PNG file");
    checkChunksComplete(file);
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
