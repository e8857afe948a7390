#include "webp/WebPFrameEncoder.h"

#include "platform/Errors.h"

#include <webp/encode.h>

#include <cstring>
#include <string>

namespace lv::webp {

namespace {

constexpr std::size_t kRiffHeader = 12; // "RIFF", size, "WEBP"
constexpr std::size_t kChunkHeader = 8; // tag, size

std::uint32_t GetLE32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

int AppendToVector(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr);
    out->insert(out->end(), data, data + size);
    return 1;
}

// Owns what libwebp allocates for a picture (its YUV planes for VP8); the
// ARGB pixels stay the caller's.
struct TPicture {
    WebPPicture picture;
    TPicture() { WebPPictureInit(&picture); }
    ~TPicture() { WebPPictureFree(&picture); }
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
};

} // namespace

std::span<const std::uint8_t> TWebPFrameEncoder::Encode(
    TWebPCompression compression, TEffort effort, std::uint32_t* argb, int width, int height, int stride)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw InvalidGraphicOperation("libwebp does not match the version it was built against");
    if (compression == TWebPCompression::Lossless) {
        if (!WebPConfigLosslessPreset(&config, effort == TEffort::Quick ? 2 : 6))
            throw InvalidGraphicOperation("libwebp refuses its own lossless preset");
    } else {
        config.quality = kLossyQuality;
    }
    // Transparent pixels show the frame before: their colour is libwebp's
    // to choose, whatever compresses best.
    config.exact = 0;

    TPicture owned;
    WebPPicture& picture = owned.picture;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    picture.argb = argb;
    picture.argb_stride = stride;
    file_.clear();
    picture.writer = AppendToVector;
    picture.custom_ptr = &file_;
    transparent_ = WebPPictureHasTransparency(&picture) != 0;
    if (!WebPEncode(&config, &picture))
        throw InvalidGraphicOperation("libwebp could not encode a frame (error " + std::to_string(picture.error_code) + ")");

    // The still image: RIFF header, maybe VP8X, then the chunks we want.
    std::size_t at = kRiffHeader;
    if (file_.size() >= at + kChunkHeader && std::memcmp(file_.data() + at, "VP8X", 4) == 0)
        at += kChunkHeader + GetLE32(file_.data() + at + 4);
    if (file_.size() < at + kChunkHeader)
        throw InvalidGraphicOperation("libwebp made a frame without image data");
    return std::span<const std::uint8_t>(file_).subspan(at);
}

} // namespace lv::webp
