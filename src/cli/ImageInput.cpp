/*
 * Loads a picture file as a bitmap, picking the decoder by the leading bytes rather than the file
 * name. Both entry points go through decodeFile and differ only in the decoders they pass. The
 * InputFile that was peeked at is the one decoded.
 */
#include "cli/ImageInput.h"

#include "cli/CaptureBitmap.h"
#include "cli/InputFile.h"

#include <cstring>

namespace lv::cli {

namespace {

bool isPpm(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '6' || bytes[1] == '3');
}

bool isPng(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

// Decodes by the first bytes; `decodePpm` and `decodePng` turn the file into the result.
template <class PpmDecoder, class PngDecoder>
Bitmap decodeFile(const std::string& path, PpmDecoder&& decodePpm, PngDecoder&& decodePng)
{
    InputFile file(path);
    std::uint8_t head[8] = {};
    // Peeking uses nothing up: readAt names its offset, and streamStart keeps what it read, so
    // decoding still begins at byte 0.
    const std::span<const std::uint8_t> start = file.seekable()
        ? std::span<const std::uint8_t>(head, file.readAt(0, head, sizeof head))
        : file.streamStart(sizeof head);
    try {
        if (isPpm(start))
            return decodePpm(file);
        if (isPng(start))
            return decodePng(file);
    } catch (const InputError& e) {
        // Decoder messages such as "PNG file is truncated" name no file, so the name is added
        // here.
        throw InputError(file.name() + ": " + e.what());
    }
    throw InputError(file.name() + " is neither a PPM (P6 or P3) nor a PNG file");
}

} // namespace

Bitmap ReadInputImage(const std::string& path)
{
    return decodeFile(
        path, [](InputFile& file) { return DecodePpm(file, PixelFormat::Bits24, false); },
        [](InputFile& file) { return DecodePng(file); });
}

Bitmap ReadCaptureImage(const std::string& path, int depth)
{
    const PixelFormat format = CaptureFormat(depth);
    // DecodePng gives 24-bit pictures only, so a PNG is converted afterwards.
    return decodeFile(
        path, [format](InputFile& file) { return DecodePpm(file, format, true); },
        [depth](InputFile& file) { return MakeCaptureBitmap(DecodePng(file), depth); });
}

} // namespace lv::cli
