#pragma once
// PNG output of a capture: lossless 8-bit RGB without alpha, through libpng,
// written row by row as the capture is read.
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <string>

namespace lv {

// libpng refused to go on for a reason of its own (memory, most likely); the
// text is "PNG error: " and libpng's message.
class PngError : public Error {
public:
    explicit PngError(const std::string& libpngMessage);
};

// Creates the file at `path` as `creation` says (by default it replaces what
// is there) and writes the bitmap into it as a PNG. An empty bitmap leaves the
// file empty, 0 bytes long, and is no error. A file that cannot be created
// raises StreamError before anything is written; a short write raises
// StreamError("Stream write error") and leaves what was written so far in the
// file. The bitmap is not changed.
void WritePngFile(const Bitmap& bitmap, const std::string& path,
    FileCreation creation = FileCreation::ReplaceExisting);

// The same PNG written to any stream: nothing for an empty bitmap. A write
// that `out` accepts only in part raises StreamError("Stream write error"); an
// exception raised by `out` itself passes through.
void WritePngStream(const Bitmap& bitmap, Stream& out);

} // namespace lv
