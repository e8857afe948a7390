#pragma once
// Pictures the command-line tool takes in: PPM (binary P6 or plain P3, any
// maxval from 1 to 65535, scaled to 8 bits) and PNG.
// Both come out as a 24-bit device-independent bitmap (blue, green, red),
// top row first.
#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <cstdint>
#include <span>
#include <string>

namespace lv::cli {

class InputFile;

// An input file that cannot be read or is not a picture we understand.
class InputError : public Error {
public:
    using Error::Error;
};

// Largest picture we take in, in pixels; keeps every buffer size far from overflow.
inline constexpr std::uint64_t kMaxInputPixels = std::uint64_t{1} << 28;

// Reads the file and decodes it by its first bytes. Raises InputError.
Bitmap ReadInputImage(const std::string& path);

// The same picture as MakeCaptureBitmap(ReadInputImage(path), depth) gives,
// but a PPM goes straight into the capture's format, without the 24-bit
// picture in between.
Bitmap ReadCaptureImage(const std::string& path, int depth);

// Decoders over a whole file image. Raise InputError for anything malformed
// or truncated.
Bitmap DecodePpm(std::span<const std::uint8_t> file);
// The PPM's pixels in `format` (24, 32 or 16 bits, as a capture holds them).
Bitmap DecodePpm(std::span<const std::uint8_t> file, PixelFormat format, bool deviceDependent);
Bitmap DecodePng(std::span<const std::uint8_t> file);
// The same from a file that is read as the rows are decoded, with no copy of
// the whole file where the file allows it.
Bitmap DecodePpm(InputFile& file, PixelFormat format, bool deviceDependent);
// The same from a file read a chunk at a time up to IEND, so that a header
// announcing a picture too large, or bytes that are no PNG chunk, are refused
// before the rest is read.
Bitmap DecodePng(InputFile& file);

} // namespace lv::cli
