#pragma once
// One frame of an animated WebP, compressed by libwebp: a rectangle of 32-bit
// pixels in, the frame's chunks out (ALPH where the frame has transparency,
// then VP8 or VP8L), as an ANMF chunk carries them. libwebp makes a whole
// still-image file; only its chunks after the header are kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lv::webp {

enum class TWebPCompression {
    Lossless, // every pixel as it is
    Lossy,    // VP8, at kLossyQuality, or lossless where that is smaller
};

class TWebPFrameEncoder {
public:
    // VP8's quality for the lossy frames. Below cwebp's 75: frames of text,
    // where VP8 does worst, go lossless instead, and the photographs left to
    // VP8 lose less at 70 than the text did at 75.
    static constexpr int kLossyQuality = 70;
    // How hard a lossless frame is compressed: cwebp's default effort, or a
    // lower one that takes half the time for a photograph, for 1 to 7 % more
    // bytes.
    enum class TEffort { Full, Quick };

    // Compresses `width` x `height` pixels, each a 32-bit word 0xAARRGGBB
    // (in memory: blue, green, red, alpha), rows `stride` pixels apart.
    // libwebp may change the colour of transparent pixels while it works.
    // Returns the chunks, valid until the next call. Raises
    // InvalidGraphicOperation when libwebp refuses.
    std::span<const std::uint8_t> Encode(
        TWebPCompression compression, TEffort effort, std::uint32_t* argb, int width, int height, int stride);

    // Whether the frame just encoded holds transparent pixels.
    bool Transparent() const { return transparent_; }

private:
    std::vector<std::uint8_t> file_; // libwebp's still image, reused
    bool transparent_ = false;
};

} // namespace lv::webp
