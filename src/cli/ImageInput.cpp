#include "cli/ImageInput.h"

#include "cli/CaptureBitmap.h"
#include "cli/InputFile.h"

#include <cstring>

namespace lv::cli {

namespace {

bool isPpm(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6';
}

bool isPng(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

// Decodes by the first bytes; `decodePpm` and `decodePng` turn the file image into the result.
template <class PpmDecoder, class PngDecoder>
Bitmap decodeFile(const std::string& path, PpmDecoder&& decodePpm, PngDecoder&& decodePng)
{
    const InputFile file(path);
    const std::span<const std::uint8_t> bytes = file.bytes();
    try {
        if (isPpm(bytes))
            return decodePpm(bytes);
        if (isPng(bytes))
            return decodePng(bytes);
    } catch (const InputError& e) {
        throw InputError("\"" + path + "\": " + e.what());
    }
    throw InputError("\"" + path + "\" is neither a binary PPM (P6) nor a PNG file");
}

} // namespace

Bitmap ReadInputImage(const std::string& path)
{
    return decodeFile(
        path, [](auto bytes) { return DecodePpm(bytes); }, [](auto bytes) { return DecodePng(bytes); });
}

Bitmap ReadCaptureImage(const std::string& path, int depth)
{
    const PixelFormat format = CaptureFormat(depth);
    return decodeFile(
        path, [format](auto bytes) { return DecodePpm(bytes, format, true); },
        [depth](auto bytes) { return MakeCaptureBitmap(DecodePng(bytes), depth); });
}

} // namespace lv::cli
