#pragma once
// Animated WebP files decoded by libwebp's own demuxer and decoder
// (WebPAnimDecoder), which also draws each frame over the canvas as a
// browser does: the independent witness of our WebP writer.
#include "support/Decoders.h"

#include <cstdint>
#include <vector>

namespace lv::test {

struct DecodedWebP {
    int width = 0;
    int height = 0;
    int loopCount = -1;
    std::vector<Rgb> pictures;       // the canvas after each frame
    std::vector<int> timestampsMs;   // when each frame ends: the durations so far
};

// Raises std::runtime_error when libwebp refuses the file.
DecodedWebP DecodeAnimationWithLibwebp(const std::vector<std::uint8_t>& file);

} // namespace lv::test
