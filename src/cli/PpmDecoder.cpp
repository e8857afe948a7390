#include "cli/ImageInput.h"

#include "cli/CaptureBitmap.h"

#include <climits>

namespace lv::cli {

namespace {

// Walks the header of a binary PPM: "P6", then width, height and maxval as
// decimal numbers separated by whitespace, comments from '#' to the line end.
class PpmHeader {
public:
    explicit PpmHeader(std::span<const std::uint8_t> file) : file_(file) {}

    std::uint64_t number(const char* what)
    {
        skipSpaceAndComments();
        if (pos_ >= file_.size() || !isDigit(file_[pos_]))
            throw InputError(std::string("PPM header has no ") + what);
        std::uint64_t value = 0;
        while (pos_ < file_.size() && isDigit(file_[pos_])) {
            value = value * 10 + static_cast<std::uint64_t>(file_[pos_++] - '0');
            if (value > INT_MAX)
                throw InputError(std::string("PPM ") + what + " is out of range");
        }
        return value;
    }

    // After maxval comes exactly one whitespace byte, then the pixels.
    std::size_t pixelOffset()
    {
        if (pos_ >= file_.size() || !isSpace(file_[pos_]))
            throw InputError("PPM header is truncated");
        return pos_ + 1;
    }

    std::size_t pos_ = 2; // past "P6"

private:
    static bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
    static bool isSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void skipSpaceAndComments()
    {
        while (pos_ < file_.size()) {
            if (isSpace(file_[pos_]))
                ++pos_;
            else if (file_[pos_] == '#')
                while (pos_ < file_.size() && file_[pos_] != '\n' && file_[pos_] != '\r')
                    ++pos_;
            else
                break;
        }
    }

    std::span<const std::uint8_t> file_;
};

} // namespace

Bitmap DecodePpm(std::span<const std::uint8_t> file)
{
    return DecodePpm(file, PixelFormat::Bits24, false);
}

Bitmap DecodePpm(std::span<const std::uint8_t> file, PixelFormat format, bool deviceDependent)
{
    if (format != PixelFormat::Bits24 && format != PixelFormat::Bits32 && format != PixelFormat::Bits16)
        throw InvalidGraphic("a PPM is decoded into 16, 24 or 32 bits per pixel");
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
        throw InputError("not a binary PPM (P6) file");
    PpmHeader header(file);
    const std::uint64_t width = header.number("width");
    const std::uint64_t height = header.number("height");
    const std::uint64_t maxval = header.number("maxval");
    if (maxval != 255)
        throw InputError("PPM maxval " + std::to_string(maxval) + " is not supported (only 255)");
    if (width != 0 && height > kMaxInputPixels / width)
        throw InputError("picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    const std::size_t offset = header.pixelOffset();
    const std::size_t needed = static_cast<std::size_t>(width * height * 3);
    if (file.size() - offset < needed)
        throw InputError("PPM pixel data is truncated (" + std::to_string(file.size() - offset) + " of "
            + std::to_string(needed) + " bytes)");

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), format, deviceDependent);
    const std::uint8_t* src = file.data() + offset;
    for (int y = 0; y < bitmap.height(); ++y, src += 3 * width)
        WriteCaptureRow(src, true, format, bitmap.width(), bitmap.row(y));
    return bitmap;
}

} // namespace lv::cli
