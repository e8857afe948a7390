#include "gif/GIFHeader.h"

#include "gif/GIFImage.h"
#include "platform/Stream.h"

namespace lv::gif {

std::uint8_t TGIFHeader::ComputePacked() const
{
    // Colour resolution and table size both carry (B - 1) mod 8, B being the
    // deepest frame table; B = 0 (no colours at all) gives 7, not -1.
    int bits = Image().BitsPerPixel();
    std::uint8_t packed = 0;
    if (colorMap_.Count() > 0) {
        // A global table is written only with its flag and its own size.
        bits = colorMap_.TableBits();
        packed = 0x80;
    }
    const auto field = static_cast<std::uint8_t>((bits + 7) % 8);
    return static_cast<std::uint8_t>(packed | (field << 4) | field);
}

void TGIFHeader::SaveToStream(lv::Stream& stream)
{
    const TGIFVersion version = Image().RequiredVersion();
    const char* signature = version == TGIFVersion::GIF89a ? "GIF89a" : "GIF87a";
    stream.writeBuffer(signature, 6);

    packed_ = ComputePacked();
    const std::uint8_t descriptor[7] = {static_cast<std::uint8_t>(width_), static_cast<std::uint8_t>(width_ >> 8),
        static_cast<std::uint8_t>(height_), static_cast<std::uint8_t>(height_ >> 8), packed_, background_, aspect_};
    stream.writeBuffer(descriptor, sizeof descriptor);
    colorMap_.SaveToStream(stream);
}

} // namespace lv::gif
