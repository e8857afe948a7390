#include "cli/ImageInput.h"

#include "cli/CaptureBitmap.h"
#include "cli/InputFile.h"

#include <algorithm>
#include <climits>
#include <vector>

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

// Where a PPM's pixels are and how many there are.
struct PpmLayout {
    int width = 0;
    int height = 0;
    std::size_t pixelOffset = 0;
    std::size_t pixelBytes = 0;
};

PpmLayout parseLayout(std::span<const std::uint8_t> file, PpmHeader& header)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
        throw InputError("not a binary PPM (P6) file");
    const std::uint64_t width = header.number("width");
    const std::uint64_t height = header.number("height");
    const std::uint64_t maxval = header.number("maxval");
    if (width == 0 || height == 0) // nothing any writer could save
        throw InputError("picture is empty (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    if (maxval != 255)
        throw InputError("PPM maxval " + std::to_string(maxval) + " is not supported (only 255)");
    if (height > kMaxInputPixels / width)
        throw InputError("picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    PpmLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.pixelOffset = header.pixelOffset();
    layout.pixelBytes = static_cast<std::size_t>(width * height * 3);
    return layout;
}

// Reads and checks the header at the start of `file`; throws InputError for
// anything malformed, or for a header that does not end within `file`. Then
// `ranOut`, when given, says whether the header went on past the end of
// `file`, so that more of the file could still make it whole.
PpmLayout readLayout(std::span<const std::uint8_t> file, bool* ranOut = nullptr)
{
    PpmHeader header(file);
    try {
        return parseLayout(file, header);
    } catch (const InputError&) {
        if (ranOut != nullptr)
            *ranOut = header.pos_ >= file.size();
        throw;
    }
}

// How much of the file the header may take: any real header is far shorter.
constexpr std::size_t kMaxHeaderBytes = 16 << 20;

// Reads the header a piece at a time, so that a pipe or a device is read no
// further than one read past the header; `head` keeps what was read.
PpmLayout readLayout(InputFile& file, std::vector<std::uint8_t>& head)
{
    std::size_t step = 512;
    for (;;) {
        const std::size_t had = head.size();
        head.resize(had + step);
        head.resize(had + file.readSome(had, head.data() + had, step));
        bool ranOut = false;
        try {
            return readLayout(head, &ranOut);
        } catch (const InputError&) {
            if (!ranOut || head.size() == had) // malformed, or the file ends inside the header
                throw;
        }
        if (head.size() >= kMaxHeaderBytes)
            throw InputError("PPM header is too long");
        step = head.size();
    }
}

void checkFormat(PixelFormat format)
{
    if (format != PixelFormat::Bits24 && format != PixelFormat::Bits32 && format != PixelFormat::Bits16)
        throw InvalidGraphic("a PPM is decoded into 16, 24 or 32 bits per pixel");
}

[[noreturn]] void raiseTruncated(std::uint64_t available, std::size_t needed)
{
    throw InputError("PPM pixel data is truncated (" + std::to_string(available) + " of " + std::to_string(needed)
        + " bytes)");
}

// How much of the pixel data is read at a time: a few dozen rows of a wide
// screen, small enough to stay in the cache while it is converted.
constexpr std::size_t kChunkBytes = 256 << 10;

} // namespace

Bitmap DecodePpm(std::span<const std::uint8_t> file)
{
    return DecodePpm(file, PixelFormat::Bits24, false);
}

Bitmap DecodePpm(std::span<const std::uint8_t> file, PixelFormat format, bool deviceDependent)
{
    checkFormat(format);
    const PpmLayout layout = readLayout(file);
    if (file.size() - layout.pixelOffset < layout.pixelBytes)
        raiseTruncated(file.size() - layout.pixelOffset, layout.pixelBytes);

    Bitmap bitmap(layout.width, layout.height, format, deviceDependent);
    const std::uint8_t* src = file.data() + layout.pixelOffset;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(layout.width);
    for (int y = 0; y < layout.height; ++y, src += rowBytes)
        WriteCaptureRow(src, true, format, layout.width, bitmap.row(y));
    return bitmap;
}

Bitmap DecodePpm(InputFile& file, PixelFormat format, bool deviceDependent)
{
    checkFormat(format);
    std::vector<std::uint8_t> head;
    const PpmLayout layout = readLayout(file, head);
    if (!file.seekable()) // kept as it comes in, up to the picture's end and no further
        return DecodePpm(file.streamStart(layout.pixelOffset + layout.pixelBytes), format, deviceDependent);
    if (file.size() - layout.pixelOffset < layout.pixelBytes)
        raiseTruncated(file.size() - layout.pixelOffset, layout.pixelBytes);

    Bitmap bitmap(layout.width, layout.height, format, deviceDependent);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(layout.width);
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / rowBytes);
    std::vector<std::uint8_t> chunk(rowsPerChunk * rowBytes);
    std::uint64_t offset = layout.pixelOffset;
    for (int y = 0; y < layout.height;) {
        const std::size_t rows = std::min<std::size_t>(rowsPerChunk, static_cast<std::size_t>(layout.height - y));
        const std::size_t got = file.readAt(offset, chunk.data(), rows * rowBytes);
        if (got < rows * rowBytes) // the file shrank while we read it
            raiseTruncated(offset + got - layout.pixelOffset, layout.pixelBytes);
        for (std::size_t r = 0; r < rows; ++r, ++y)
            WriteCaptureRow(chunk.data() + r * rowBytes, true, format, layout.width, bitmap.row(y));
        offset += got;
    }
    return bitmap;
}

} // namespace lv::cli
