#pragma once
// The first item of a GIF stream: signature, version and logical screen
// descriptor, with the global colour table.
#include "gif/GIFColorMap.h"
#include "gif/GIFItem.h"

#include <cstdint>

namespace lv::gif {

class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage& image) : TGIFItem(image), colorMap_(*this) {}

    // Writes "GIF" and the document's version, the logical screen descriptor
    // and the global colour table. Raises "Unsupported GIF version" before the
    // first byte when the document has no frame.
    void SaveToStream(lv::Stream& stream) override;

    std::uint16_t LogicalWidth() const { return width_; }
    std::uint16_t LogicalHeight() const { return height_; }
    // Plain stores; the document's setters check them against the frames.
    void SetLogicalWidth(std::uint16_t width) { width_ = width; }
    void SetLogicalHeight(std::uint16_t height) { height_ = height; }
    std::uint8_t Packed() const { return packed_; }
    std::uint8_t BackgroundColorIndex() const { return background_; }
    std::uint8_t AspectRatio() const { return aspect_; }

    TGIFGlobalColorMap& ColorMap() { return colorMap_; }
    const TGIFGlobalColorMap& ColorMap() const { return colorMap_; }

private:
    std::uint8_t ComputePacked() const;

    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::uint8_t packed_ = 0;
    std::uint8_t background_ = 0;
    std::uint8_t aspect_ = 0;
    TGIFGlobalColorMap colorMap_;
};

} // namespace lv::gif
