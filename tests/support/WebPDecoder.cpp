/*
 * Runs a whole WebP file through libwebp's animation decoder and returns every composed canvas as
 * packed RGB, with its timestamp. Pictures and timestamps grow together, so equal indexes belong
 * to the same frame. Any failure throws, and no partial result is returned.
 */
#include "support/WebPDecoder.h"

#include <webp/demux.h>

#include <memory>
#include <stdexcept>

namespace lv::test {

DecodedWebP DecodeAnimationWithLibwebp(const std::vector<std::uint8_t>& file)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw std::runtime_error("libwebp: version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // This only points at the caller's bytes, which must stay alive as long as the decoder does.
    const WebPData data{file.data(), file.size()};
    const std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
        WebPAnimDecoderNew(&data, &options), &WebPAnimDecoderDelete);
    if (!decoder)
        throw std::runtime_error("libwebp refuses the file");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
        throw std::runtime_error("libwebp has no animation info");
    DecodedWebP out;
    out.width = static_cast<int>(info.canvas_width);
    out.height = static_cast<int>(info.canvas_height);
    out.loopCount = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        // The decoder owns this buffer and reuses it for the next frame, so the pixels have to be
        // copied out.
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp))
            throw std::runtime_error("libwebp cannot decode frame " + std::to_string(out.pictures.size()));
        Rgb picture{out.width, out.height, {}};
        const std::size_t pixels = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
        picture.pixels.resize(3 * pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            // Alpha is checked here because the copy drops it: pixel 2 is read from bytes 8 to 10
            // and stored in bytes 6 to 8.
            if (rgba[4 * i + 3] != 255)
                throw std::runtime_error("libwebp shows a pixel that is not opaque");
            for (int c = 0; c < 3; ++c)
                picture.pixels[3 * i + static_cast<std::size_t>(c)] = rgba[4 * i + static_cast<std::size_t>(c)];
        }
        out.pictures.push_back(std::move(picture));
        // The timestamp is the frame's end, so frames lasting 100 and 50 ms give 100 and 150.
        out.timestampsMs.push_back(timestamp);
    }
    return out;
}

} // namespace lv::test
