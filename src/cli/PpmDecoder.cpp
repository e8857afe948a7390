#include "cli/ImageInput.h"

#include "cli/CaptureBitmap.h"
#include "cli/InputFile.h"
#include "cli/PpmSamples.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace lv::cli {

namespace {

// Walks the header of a PPM: "P6" (binary) or "P3" (plain), then width,
// height and maxval as decimal numbers separated by whitespace, comments from
// '#' to the line end.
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

    std::size_t pos_ = 2; // past "P6" or "P3"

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

// Where a PPM's pixels are and how they are stored.
struct PpmLayout {
    int width = 0;
    int height = 0;
    bool plain = false; // P3: decimal text
    unsigned maxval = 255;
    int bytesPerSample = 1;      // binary only: 2 above maxval 255
    std::size_t pixelOffset = 0;
    std::size_t rowBytes = 0;    // binary only
    std::size_t pixelBytes = 0;  // binary only

    std::size_t samplesPerRow() const { return 3 * static_cast<std::size_t>(width); }
    // The bytes are the capture's source as they stand.
    bool direct() const { return !plain && maxval == 255; }
};

PpmLayout parseLayout(std::span<const std::uint8_t> file, PpmHeader& header)
{
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '6' && file[1] != '3'))
        throw InputError("not a PPM (P6 or P3) file");
    const std::uint64_t width = header.number("width");
    const std::uint64_t height = header.number("height");
    const std::uint64_t maxval = header.number("maxval");
    if (width == 0 || height == 0) // nothing any writer could save
        throw InputError("picture is empty (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    if (maxval < 1 || maxval > 65535)
        throw InputError("PPM maxval " + std::to_string(maxval) + " is out of range (1 to 65535)");
    if (height > kMaxInputPixels / width)
        throw InputError("picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    PpmLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.plain = file[1] == '3';
    layout.maxval = static_cast<unsigned>(maxval);
    layout.bytesPerSample = maxval > 255 ? 2 : 1;
    layout.pixelOffset = header.pixelOffset();
    if (!layout.plain) {
        layout.rowBytes = layout.samplesPerRow() * static_cast<std::size_t>(layout.bytesPerSample);
        layout.pixelBytes = layout.rowBytes * static_cast<std::size_t>(height);
    }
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

// Writes rows of the PPM's samples into the capture's format, scaled to 8 bits
// first where they are not 8 bits already.
class RowWriter {
public:
    RowWriter(const PpmLayout& layout, PixelFormat format)
        : layout_(layout), format_(format), scale_(layout.maxval), rgb_(layout.samplesPerRow())
    {
    }

    // One row of a binary PPM.
    void write(const std::uint8_t* samples, std::uint8_t* dst)
    {
        if (layout_.direct())
            return WriteCaptureRow(samples, true, format_, layout_.width, dst);
        scale_.scaleRow(samples, rgb_.size(), layout_.bytesPerSample, rgb_.data());
        WriteCaptureRow(rgb_.data(), true, format_, layout_.width, dst);
    }

    // One row of a plain PPM.
    void write(PlainSamples& samples, std::uint8_t* dst)
    {
        for (auto& sample : rgb_)
            sample = scale_(samples.next());
        WriteCaptureRow(rgb_.data(), true, format_, layout_.width, dst);
    }

private:
    const PpmLayout& layout_;
    PixelFormat format_;
    SampleScale scale_;
    std::vector<std::uint8_t> rgb_;
};

// The fewest bytes a plain PPM's samples take: a digit each, and something
// between any two.
std::uint64_t leastPlainBytes(const PpmLayout& layout)
{
    return 2 * layout.samplesPerRow() * static_cast<std::uint64_t>(layout.height) - 1;
}

// `available`: how many bytes the file has past the header, counted up to
// leastPlainBytes(). A file too short for its samples is refused before the
// picture is made (a header of a few bytes may announce gigabytes), with the
// error the samples there lead to, as reading them into the picture would.
Bitmap decodePlain(const PpmLayout& layout, PlainSamples::Fetch fetch, std::uint64_t available, PixelFormat format,
    bool deviceDependent)
{
    const std::uint64_t expected = layout.samplesPerRow() * static_cast<std::uint64_t>(layout.height);
    PlainSamples samples(std::move(fetch), layout.pixelOffset, expected);
    if (available < leastPlainBytes(layout)) {
        const SampleScale scale(layout.maxval);
        for (std::uint64_t i = 0; i < expected; ++i)
            scale(samples.next());
        throw InputError("PPM pixel data is truncated"); // not reached: the samples cannot all be there
    }
    Bitmap bitmap(layout.width, layout.height, format, deviceDependent);
    RowWriter rows(layout, format);
    for (int y = 0; y < layout.height; ++y)
        rows.write(samples, bitmap.row(y));
    return bitmap;
}

} // namespace

Bitmap DecodePpm(std::span<const std::uint8_t> file)
{
    return DecodePpm(file, PixelFormat::Bits24, false);
}

Bitmap DecodePpm(std::span<const std::uint8_t> file, PixelFormat format, bool deviceDependent)
{
    checkFormat(format);
    const PpmLayout layout = readLayout(file);
    if (layout.plain)
        return decodePlain(layout, [file](std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
            if (offset >= file.size())
                return std::size_t{0};
            const std::size_t n = std::min<std::size_t>(count, file.size() - static_cast<std::size_t>(offset));
            std::copy_n(file.data() + offset, n, buffer);
            return n;
        }, file.size() - layout.pixelOffset, format, deviceDependent);
    if (file.size() - layout.pixelOffset < layout.pixelBytes)
        raiseTruncated(file.size() - layout.pixelOffset, layout.pixelBytes);

    Bitmap bitmap(layout.width, layout.height, format, deviceDependent);
    RowWriter rows(layout, format);
    const std::uint8_t* src = file.data() + layout.pixelOffset;
    for (int y = 0; y < layout.height; ++y, src += layout.rowBytes)
        rows.write(src, bitmap.row(y));
    return bitmap;
}

Bitmap DecodePpm(InputFile& file, PixelFormat format, bool deviceDependent)
{
    checkFormat(format);
    std::vector<std::uint8_t> head;
    const PpmLayout layout = readLayout(file, head);
    if (layout.plain) {
        // A pipe is kept as it comes in anyway: what a picture of this size
        // needs at least is read before the picture is made.
        const std::uint64_t had = file.seekable()
            ? file.size()
            : file.streamStart(layout.pixelOffset + leastPlainBytes(layout)).size();
        const std::uint64_t available = had > layout.pixelOffset ? had - layout.pixelOffset : 0;
        return decodePlain(layout, [&file](std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
            return file.readSome(offset, buffer, count);
        }, available, format, deviceDependent);
    }
    if (!file.seekable()) // kept as it comes in, up to the picture's end and no further
        return DecodePpm(file.streamStart(layout.pixelOffset + layout.pixelBytes), format, deviceDependent);
    if (file.size() - layout.pixelOffset < layout.pixelBytes)
        raiseTruncated(file.size() - layout.pixelOffset, layout.pixelBytes);

    Bitmap bitmap(layout.width, layout.height, format, deviceDependent);
    RowWriter rowWriter(layout, format);
    const std::size_t rowBytes = layout.rowBytes;
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / rowBytes);
    std::vector<std::uint8_t> chunk(rowsPerChunk * rowBytes);
    std::uint64_t offset = layout.pixelOffset;
    for (int y = 0; y < layout.height;) {
        const std::size_t rows = std::min<std::size_t>(rowsPerChunk, static_cast<std::size_t>(layout.height - y));
        const std::size_t got = file.readAt(offset, chunk.data(), rows * rowBytes);
        if (got < rows * rowBytes) // the file shrank while we read it
            raiseTruncated(offset + got - layout.pixelOffset, layout.pixelBytes);
        for (std::size_t r = 0; r < rows; ++r, ++y)
            rowWriter.write(chunk.data() + r * rowBytes, bitmap.row(y));
        offset += got;
    }
    return bitmap;
}

} // namespace lv::cli
