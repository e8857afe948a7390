#pragma once
// JPEG output of a capture: baseline JPEG through libjpeg (interface 62), with
// our own error manager and an in-memory destination, written to the file in
// one piece at the end.
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <string>

namespace lv {

// libjpeg refused to go on; the text is "JPEG error #<code>", the code being
// libjpeg's message code (37 when the compressed data could not be stored).
class JpegError : public Error {
public:
    explicit JpegError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// Creates the file at `path` as `creation` says (by default it replaces what
// is there), compresses the bitmap at
// `quality` (1..100, handed to libjpeg unchanged) and writes the whole JPEG
// stream into the file with one write. An empty bitmap leaves an empty file
// and is no error. A file that cannot be created raises StreamError before
// compression; a compression failure raises JpegError and leaves the file
// empty; a short write of the result raises StreamError("Stream write error").
// The bitmap is not changed.
void WriteJpegFile(const Bitmap& bitmap, int quality, const std::string& path,
    FileCreation creation = FileCreation::ReplaceExisting);

// Compresses the bitmap and appends the JPEG stream to `out` in 4096-byte
// steps (the last one shorter). An append that `out` accepts only in part
// raises JpegError(37); an exception raised by `out` itself passes through.
// Nothing is appended for an empty bitmap.
void CompressJpeg(const Bitmap& bitmap, int quality, Stream& out);

} // namespace lv
