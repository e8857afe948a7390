#pragma once
// Colour tables of a GIF document: the header's global table and each frame's
// local table. Entries are kept as 3 bytes, red, green, blue, exactly as the
// file stores them, so writing a table is one block write.
#include "gif/GIFTypes.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lv {
class Stream;
}

namespace lv::gif {

class TGIFImage;
class TGIFHeader;
class TGIFSubImage;

// A single colour as it goes into or comes out of a table: red in the low
// byte, green in the middle byte, blue in the high byte.
using TGIFColor = std::uint32_t;

constexpr TGIFColor MakeGIFColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<TGIFColor>(red) | (static_cast<TGIFColor>(green) << 8) | (static_cast<TGIFColor>(blue) << 16);
}

// 0 for 0, otherwise the smallest n >= 1 with 2^n >= count (1 -> 1, 3 -> 2, 256 -> 8).
int BitsForColorCount(int count);

inline constexpr int kMaxColors = 256;

class TGIFColorMap {
public:
    TGIFColorMap() = default;
    virtual ~TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;

    // Passes a warning to the document the table belongs to (if any).
    virtual void ReportWarning(const std::string& message) const;

    void ClearColors();
    // Takes the entries of a BMP-style colour table (blue, green, red, reserved).
    void LoadColorQuads(std::span<const lv::RGBQuad> quads);
    // Takes all entries of a palette, in order.
    void LoadPaletteEntries(const TPalette& palette);
    // Appends a colour and returns its index; raises "Color table overflow" when full.
    int AppendColor(TGIFColor color);
    // Highest index holding the colour, or -1.
    int FindColor(TGIFColor color) const;
    int FindOrAppendColor(TGIFColor color);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int TableBits() const { return BitsForColorCount(count_); }
    TGIFColor Color(int index) const;
    // The count × 3 bytes of the entries, red, green, blue.
    const std::uint8_t* Entries() const { return entries_.data(); }
    std::uint8_t* Entries() { return entries_.data(); }

    // Writes the entries, then black entries up to 2^TableBits; nothing for an empty table.
    void SaveToStream(lv::Stream& stream) const;

protected:
    virtual const TGIFImage* Document() const { return nullptr; }

private:
    void EnsureCapacity(int needed);

    std::vector<std::uint8_t> entries_; // capacity_ × 3 bytes
    int count_ = 0;
    int capacity_ = 0;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader& header) : header_(header) {}
    TGIFHeader& Header() const { return header_; }

protected:
    const TGIFImage* Document() const override;

private:
    TGIFHeader& header_;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage& frame) : frame_(frame) {}
    TGIFSubImage& Frame() const { return frame_; }

protected:
    const TGIFImage* Document() const override;

private:
    TGIFSubImage& frame_;
};

} // namespace lv::gif
