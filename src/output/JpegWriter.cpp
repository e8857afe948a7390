#include "output/JpegWriter.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace lv {

JpegError::JpegError(int code) : Error("JPEG error #" + std::to_string(code)), code_(code) {}

namespace {

constexpr std::size_t kWorkBufferSize = 4096;

// ---- Error manager -------------------------------------------------------
//
// libjpeg calls error_exit when it cannot go on and expects it never to
// return. We jump back to the frame that started the compression (see
// runCompression), which then destroys the compression object and reports the
// message code. Warnings and trace messages are dropped.

struct ErrorManager {
    jpeg_error_mgr pub; // first, so a j_common_ptr's err points at the whole struct
    std::jmp_buf jump;
};

// error_exit: called on a fatal error with cinfo->err->msg_code set. Must not
// return. Jumps to the setjmp point of runCompression.
[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// emit_message: called for warnings (level -1) and trace messages (level >= 0).
// We neither show nor count them.
void emitMessage(j_common_ptr, int) {}

// output_message: would print the current message. We print nothing.
void outputMessage(j_common_ptr) {}

// format_message: would render the current message into `buffer`
// (JMSG_LENGTH_MAX bytes). We render nothing, but leave a valid empty string.
void formatMessage(j_common_ptr, char* buffer)
{
    buffer[0] = '\0';
}

// reset_error_mgr: called between images; clears the warning count and the
// last message code.
void resetErrorManager(j_common_ptr cinfo)
{
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

jpeg_error_mgr* installErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.pub.output_message = outputMessage;
    err.pub.format_message = formatMessage;
    err.pub.reset_error_mgr = resetErrorManager;
    return &err.pub;
}

// ---- Destination manager -------------------------------------------------
//
// libjpeg fills a 4096-byte work buffer taken from its per-image pool; each
// full buffer, and the rest at the end, is appended to the output stream.

struct Destination {
    jpeg_destination_mgr pub; // first, so cinfo->dest points at the whole struct
    Stream* out = nullptr;
    JOCTET* buffer = nullptr;
    std::exception_ptr failure; // an exception raised by `out`, rethrown after cleanup
};

// Appends `count` bytes to the output stream. False when the stream took
// fewer bytes or raised; the exception is kept for the caller. No C++ object
// outlives this call, so the caller may longjmp right after it.
bool append(Destination& dest, const JOCTET* data, std::size_t count) noexcept
{
    try {
        return dest.out->write(data, count) == count;
    } catch (...) {
        dest.failure = std::current_exception();
        return false;
    }
}

// init_destination: called by jpeg_start_compress before any data is
// written. Allocates the work buffer from the image pool (freed by libjpeg
// with the compression object) and marks all of it free.
void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kWorkBufferSize * sizeof(JOCTET)));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kWorkBufferSize;
}

// empty_output_buffer: called whenever the work buffer has filled up
// (free_in_buffer reached 0). The whole buffer is due, regardless of the
// current pointer values. Appends it, resets the pointer and count and
// returns TRUE; a short append is a fatal error (JERR_FILE_WRITE, 37).
// Suspension (returning FALSE) is never used.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (!append(*dest, dest->buffer, kWorkBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kWorkBufferSize;
    return TRUE;
}

// term_destination: called by jpeg_finish_compress after the last byte has
// gone into the work buffer; not called by jpeg_abort or jpeg_destroy.
// Appends what the buffer holds, with the same fatal error on a short append.
void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const std::size_t count = kWorkBufferSize - dest->pub.free_in_buffer;
    if (count > 0 && !append(*dest, dest->buffer, count))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// ---- The rows libjpeg reads ------------------------------------------------

// Row pointers, top row first, into pixels libjpeg takes as they lie: the
// bitmap's own rows when it is 24 bits (blue, green, red) or 32 bits (blue,
// green, red and a byte libjpeg skips), otherwise a 24-bit copy. libjpeg
// only reads through them.
struct SourceRows {
    Bitmap converted;
    std::vector<JSAMPROW> rows;
    J_COLOR_SPACE colorSpace = JCS_EXT_BGR;
    int components = 3;
};

void makeSourceRows(const Bitmap& bitmap, SourceRows& out)
{
    const int h = bitmap.height();
    const Bitmap* source = &bitmap;
    switch (bitmap.pixelFormat()) {
    case PixelFormat::Bits24: break;
    case PixelFormat::Bits32:
        out.colorSpace = JCS_EXT_BGRX;
        out.components = 4;
        break;
    default: // 16 bits and the palette formats: widen through the bitmap's own conversion
        out.converted = bitmap;
        out.converted.setPixelFormat(PixelFormat::Bits24);
        source = &out.converted;
        break;
    }
    out.rows.resize(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        out.rows[static_cast<std::size_t>(y)] = const_cast<JSAMPROW>(source->row(y));
}

// ---- Compression ------------------------------------------------------------

// Runs libjpeg from creation to destruction. libjpeg's error exit jumps back
// to the setjmp below, so nothing with a destructor may live in this frame or
// in any frame between here and a libjpeg call: every C++ object is owned by
// the caller. Returns 0, or the message code of the error that ended it.
int runCompression(jpeg_compress_struct& cinfo, ErrorManager& err, Destination& dest, const SourceRows& rows,
    JDIMENSION width, JDIMENSION height, int quality)
{
    cinfo.err = installErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return err.pub.msg_code != 0 ? err.pub.msg_code : JERR_FILE_WRITE;
    }
    jpeg_create_compress(&cinfo);

    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyOutputBuffer;
    dest.pub.term_destination = termDestination;
    cinfo.dest = &dest.pub;

    cinfo.image_width = width;
    cinfo.image_height = height;
    // Our pixels are blue, green, red (and a fourth byte in 32 bits); saying
    // so lets libjpeg read them as they lie, red from the third byte of each
    // pixel. Its colour conversion reads the same three bytes either way, so
    // the compressed bytes do not depend on the pixel size.
    cinfo.input_components = rows.components;
    cinfo.in_color_space = rows.colorSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;

    jpeg_start_compress(&cinfo, TRUE);
    for (JDIMENSION y = 0; y < height; ++y)
        jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows.rows.data()) + y, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

} // namespace

void CompressJpeg(const Bitmap& bitmap, int quality, Stream& out)
{
    if (bitmap.empty())
        return;
    SourceRows rows;
    try {
        makeSourceRows(bitmap, rows);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dest{};
    dest.out = &out;
    const int code = runCompression(cinfo, err, dest, rows, static_cast<JDIMENSION>(bitmap.width()),
        static_cast<JDIMENSION>(bitmap.height()), quality);
    if (dest.failure)
        std::rethrow_exception(dest.failure);
    if (code != 0)
        throw JpegError(code);
}

void WriteJpegFile(const Bitmap& bitmap, int quality, const std::string& path, FileCreation creation)
{
    FileStream file(path, creation); // exists, empty, while the compression runs
    MemoryStream compressed;
    try {
        CompressJpeg(bitmap, quality, compressed);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
    const auto& bytes = compressed.data();
    file.writeBuffer(bytes.data(), bytes.size());
}

} // namespace lv
