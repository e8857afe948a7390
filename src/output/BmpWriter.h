#pragma once
// BMP file output of a capture: an uncompressed Windows bitmap file (14-byte
// file header, 40-byte information header, colour table for 8 bits or fewer,
// rows bottom-up) at the capture's own bit count.
#include "platform/Bitmap.h"
#include "platform/Stream.h"

#include <string>

namespace lv {

// Creates the file at `path` as `creation` says (by default it replaces what
// is there) and writes the bitmap into it. An empty bitmap leaves the file empty, 0 bytes long. A file that cannot be
// created raises StreamError before anything is written; a short write
// raises StreamError("Stream write error") and leaves what was written so
// far in the file. The bitmap is not changed.
void WriteBmpFile(const Bitmap& bitmap, const std::string& path,
    FileCreation creation = FileCreation::ReplaceExisting);

// The same file image written to any stream: nothing for an empty bitmap,
// otherwise file header, information header and colour table, each block as
// one verified write, then the pixel array in verified writes of whole rows,
// about 256 KiB each.
void WriteBmpStream(const Bitmap& bitmap, Stream& stream);

} // namespace lv
