#include "cli/ImageInput.h"

#include "cli/InputFile.h"

#include <climits>
#include <algorithm>
#include <cstring>
#include <vector>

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

bool isChunkType(const std::uint8_t* type)
{
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

void checkSize(std::uint32_t width, std::uint32_t height)
{
    if (width != 0 && height > kMaxInputPixels / width)
        throw InputError("picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

// The bytes of the file from its start to the end of IEND, read chunk by
// chunk: a header that announces a picture too large, or bytes that cannot be
// a chunk, stop the reading there, and a stream is read no further than IEND.
std::span<const std::uint8_t> readChunks(InputFile& file, std::vector<std::uint8_t>& kept)
{
    // The first `end` bytes of the file, fewer where it ends.
    const auto upTo = [&](std::uint64_t end) -> std::span<const std::uint8_t> {
        if (!file.seekable())
            return file.streamStart(end);
        if (kept.size() < end) {
            const std::size_t had = kept.size();
            kept.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end, file.size())));
            kept.resize(had + file.readAt(had, kept.data() + had, kept.size() - had));
        }
        return std::span<const std::uint8_t>(kept).first(std::min<std::size_t>(kept.size(), end));
    };
    std::uint64_t pos = 8; // past the signature
    for (bool first = true;; first = false) {
        const auto head = upTo(pos + 8);
        if (head.size() < pos + 8)
            throw InputError("PNG file is truncated");
        const std::uint32_t length = be32(head.data() + pos);
        std::uint8_t type[4]; // a copy: reading on may move what was read
        std::memcpy(type, head.data() + pos + 4, 4);
        if (!isChunkType(type) || length > 0x7FFFFFFF)
            throw InputError("not a readable PNG file (a damaged chunk at byte " + std::to_string(pos) + ")");
        if (first) {
            if (length != 13 || std::memcmp(type, "IHDR", 4) != 0)
                throw InputError("not a readable PNG file (it does not begin with IHDR)");
            const auto ihdr = upTo(pos + 16);
            if (ihdr.size() < pos + 16)
                throw InputError("PNG file is truncated");
            checkSize(be32(ihdr.data() + pos + 8), be32(ihdr.data() + pos + 12));
        }
        const std::uint64_t end = pos + 12 + length;
        const auto chunk = upTo(end);
        if (chunk.size() < end)
            throw InputError("PNG file is truncated");
        if (std::memcmp(type, "IEND", 4) == 0)
            return chunk;
        pos = end;
    }
}

} // namespace

Bitmap DecodePng(InputFile& file)
{
    std::vector<std::uint8_t> kept;
    return DecodePng(readChunks(file, kept));
}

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
    checkSize(image.width, image.height);

    // Not filled first: a header that announces a large picture over a few
    // bytes of data costs the memory of the rows that are there, not of the
    // whole picture. libpng writes every pixel of a picture it reads whole;
    // the padding at the end of each row is cleared here.
    Bitmap bitmap = Bitmap::ForOverwrite(static_cast<int>(image.width), static_cast<int>(image.height),
        PixelFormat::Bits24, false);
    image.format = PNG_FORMAT_BGR;
    // A screen has no transparency: transparent parts are laid over white.
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, bitmap.bits(), static_cast<png_int_32>(bitmap.stride()), nullptr))
        throw InputError(std::string("damaged PNG file (") + image.message + ")");
    const std::size_t pixelBytes = std::size_t{image.width} * 3;
    if (bitmap.stride() > pixelBytes)
        for (int y = 0; y < bitmap.height(); ++y)
            std::memset(bitmap.row(y) + pixelBytes, 0, bitmap.stride() - pixelBytes);
    return bitmap;
}

} // namespace lv::cli
