#include "output/PngWriter.h"

#include "platform/BufferedOutput.h"
#include "platform/PixelRows.h"

#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include <png.h>
#include <zlib.h>

namespace lv {

PngError::PngError(const std::string& libpngMessage) : Error("PNG error: " + libpngMessage) {}

namespace {

// How hard zlib works, chosen by measurement on 1920×1080 desktop screenshots
// and photographs (bench/png-compare.sh): Paeth on every row with zlib's
// level 4 and its strategy for filtered data gives files 6 % (screenshot) and
// 1 % (photograph) larger than ImageMagick's (level 7, a filter chosen per
// row) in a quarter of its time or less. Choosing the filter per row costs up
// to a third more time for under 1 % of size; level 6 takes three times as
// long on photographs for no gain; the default strategy at level 4 makes
// photographs 10 % larger; Z_RLE is fastest but makes screenshots a fifth
// larger.
constexpr int kZlibLevel = 4;
constexpr int kZlibStrategy = Z_FILTERED;
constexpr int kRowFilters = PNG_FILTER_PAETH;
constexpr int kZlibMemoryLevel = 9; // zlib's largest hash tables (libpng's default is 8); the figures above are with 9
// The largest IDAT chunk: fewer, longer writes.
constexpr std::size_t kIdatBytes = std::size_t{64} << 10;

// What libpng's callbacks leave for the caller: they run inside C code that is
// left by longjmp, so they keep no C++ object but the exception pointer,
// which is set in a noexcept frame before the jump.
struct Sink {
    Stream* out = nullptr;
    std::exception_ptr failure;  // the stream's own exception or our short-write error
    char message[160] = {};      // libpng's text when it stopped on its own
};

bool append(Sink& sink, const png_byte* data, std::size_t count) noexcept
{
    try {
        if (sink.out->write(data, count) == count)
            return true;
        sink.failure = std::make_exception_ptr(StreamError(kStreamWriteError));
    } catch (...) {
        sink.failure = std::current_exception();
    }
    return false;
}

void writeData(png_structp png, png_bytep data, std::size_t count)
{
    if (!append(*static_cast<Sink*>(png_get_io_ptr(png)), data, count))
        png_error(png, "write failed");
}

void flushData(png_structp) {}

// libpng's error exit must not return: keep the text and jump back to the
// setjmp of runCompression. libpng would print it on stderr otherwise.
[[noreturn]] void errorExit(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::strncpy(sink->message, message != nullptr ? message : "", sizeof sink->message - 1);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The rows, top first, as blue, green and red bytes (libpng turns them round
// to the file's red, green, blue): a 24-bit bitmap's own rows, the others
// converted one at a time into `row`. Palette captures, which no true-colour
// display makes, are widened once up front by the bitmap's own conversion.
class RowSource {
public:
    explicit RowSource(const Bitmap& bitmap) : bitmap_(&bitmap)
    {
        switch (bitmap.pixelFormat()) {
        case PixelFormat::Bits24:
            return;
        case PixelFormat::Bits32:
        case PixelFormat::Bits16:
        case PixelFormat::Bits15:
            break;
        default:
            widened_ = bitmap;
            widened_.setPixelFormat(PixelFormat::Bits24);
            bitmap_ = &widened_;
            return;
        }
        row_ = std::make_unique_for_overwrite<std::uint8_t[]>(3 * static_cast<std::size_t>(bitmap.width()));
    }

    // No exception: called between libpng's calls, which may jump over this frame.
    const std::uint8_t* row(int y) noexcept
    {
        const std::uint8_t* src = bitmap_->row(y);
        switch (bitmap_->pixelFormat()) {
        case PixelFormat::Bits32:
            PackRowTo24(src, bitmap_->width(), row_.get());
            return row_.get();
        case PixelFormat::Bits16:
        case PixelFormat::Bits15:
            ExpandWordRowTo24(src, bitmap_->pixelFormat(), bitmap_->width(), row_.get());
            return row_.get();
        default:
            return src;
        }
    }

private:
    const Bitmap* bitmap_;
    Bitmap widened_;
    std::unique_ptr<std::uint8_t[]> row_;
};

enum class Outcome { Done, Stopped, NoMemory };

// Runs libpng from creation to destruction. libpng's error exit jumps back to
// the setjmp below, so nothing with a destructor may live in this frame or in
// a frame between here and a libpng call: every C++ object is the caller's.
Outcome runCompression(Sink& sink, RowSource& rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, errorExit, ignoreWarning);
    if (png == nullptr)
        return Outcome::NoMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Outcome::NoMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Outcome::Stopped;
    }
    png_set_write_fn(png, &sink, writeData, flushData);
    png_set_compression_buffer_size(png, kIdatBytes);
    png_set_compression_level(png, kZlibLevel);
    png_set_compression_strategy(png, kZlibStrategy);
    png_set_compression_mem_level(png, kZlibMemoryLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return Outcome::Done;
}

} // namespace

void WritePngStream(const Bitmap& bitmap, Stream& out)
{
    if (bitmap.empty())
        return;
    std::unique_ptr<RowSource> rows;
    try {
        rows = std::make_unique<RowSource>(bitmap);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
    Sink sink;
    sink.out = &out;
    const Outcome outcome = runCompression(sink, *rows, bitmap.width(), bitmap.height());
    if (sink.failure)
        std::rethrow_exception(sink.failure);
    if (outcome == Outcome::NoMemory)
        throw OutOfMemoryError();
    if (outcome == Outcome::Stopped)
        throw PngError(sink.message);
}

void WritePngFile(const Bitmap& bitmap, const std::string& path, FileCreation creation)
{
    FileStream file(path, creation); // created first: an empty capture leaves an empty file
    // libpng writes each chunk as length, type, data and checksum apart.
    BufferedOutput buffered(file);
    WritePngStream(bitmap, buffered);
    buffered.flush();
}

} // namespace lv
