/*
 * Keeps a colour table as packed red, green, blue bytes and writes it out in the form a GIF file
 * needs. Loading replaces the whole table, appending adds one entry at its end, and both reserve
 * room first, so the byte array is usually larger than the entries in use. The count, not the
 * array's size, therefore bounds searching, reading and saving. Warnings go to the document that a
 * derived table names, and are dropped where there is none.
 */
#include "gif/GIFColorMap.h"

#include "gif/GIFException.h"
#include "gif/GIFHeader.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "platform/Stream.h"

#include <algorithm>

namespace lv::gif {

int BitsForColorCount(int count)
{
    if (count <= 0)
        return 0;
    int bits = 1;
    while ((1 << bits) < count)
        ++bits;
    return bits;
}

void TGIFColorMap::ReportWarning(const std::string& message) const
{
    if (const TGIFImage* document = Document())
        document->Warning(this, message);
}

void TGIFColorMap::ClearColors()
{
    entries_.clear();
    entries_.shrink_to_fit();
    count_ = 0;
    // Must fall to zero with the array, or the next EnsureCapacity could return early and leave
    // the loaders writing into an empty vector.
    capacity_ = 0;
}

void TGIFColorMap::EnsureCapacity(int needed)
{
    if (needed < capacity_)
        return;
    // 16 for small tables, otherwise whole steps of 32; a GIF table never holds more than 256.
    int capacity = needed <= 16 ? 16 : (needed + 31) / 32 * 32;
    capacity = std::min(capacity, kMaxColors);
    // Existing entries survive the growth, but pointers taken from Entries() before may dangle.
    entries_.resize(static_cast<std::size_t>(capacity) * 3, 0);
    capacity_ = capacity;
}

void TGIFColorMap::LoadColorQuads(std::span<const lv::RGBQuad> quads)
{
    ClearColors();
    if (quads.empty())
        return;
    // The old colours are gone by now, so a refused load leaves the table empty.
    if (quads.size() > kMaxColors)
        RaiseGIFError(sColorTableOverflow);
    const int n = static_cast<int>(quads.size());
    EnsureCapacity(n);
    std::uint8_t* out = entries_.data();
    for (const lv::RGBQuad& q : quads) {
        *out++ = q.red;
        *out++ = q.green;
        *out++ = q.blue;
    }
    count_ = n;
}

void TGIFColorMap::LoadPaletteEntries(const TPalette& palette)
{
    ClearColors();
    if (palette.empty())
        return;
    if (palette.size() > kMaxColors)
        RaiseGIFError(sColorTableOverflow);
    const int n = static_cast<int>(palette.size());
    EnsureCapacity(n);
    std::uint8_t* out = entries_.data();
    for (const TPaletteEntry& e : palette) {
        *out++ = e.red;
        *out++ = e.green;
        *out++ = e.blue;
    }
    count_ = n;
}

int TGIFColorMap::AppendColor(TGIFColor color)
{
    // Checked before reserving, because capacity stops at 256 entries and would give a 257th no
    // room.
    if (count_ >= kMaxColors)
        RaiseGIFError(sColorTableOverflow);
    EnsureCapacity(count_ + 1);
    std::uint8_t* e = entries_.data() + static_cast<std::size_t>(count_) * 3;
    e[0] = static_cast<std::uint8_t>(color);
    e[1] = static_cast<std::uint8_t>(color >> 8);
    e[2] = static_cast<std::uint8_t>(color >> 16);
    return count_++;
}

int TGIFColorMap::FindColor(TGIFColor color) const
{
    const auto r = static_cast<std::uint8_t>(color);
    const auto g = static_cast<std::uint8_t>(color >> 8);
    const auto b = static_cast<std::uint8_t>(color >> 16);
    // Searching from the end makes the newest of several equal entries win.
    for (int i = count_ - 1; i >= 0; --i) {
        const std::uint8_t* e = entries_.data() + static_cast<std::size_t>(i) * 3;
        if (e[0] == r && e[1] == g && e[2] == b)
            return i;
    }
    return -1;
}

int TGIFColorMap::FindOrAppendColor(TGIFColor color)
{
    const int index = FindColor(color);
    return index >= 0 ? index : AppendColor(color);
}

TGIFColor TGIFColorMap::Color(int index) const
{
    if (index < 0 || index >= count_)
        RaiseGIFError("Color index out of range");
    const std::uint8_t* e = entries_.data() + static_cast<std::size_t>(index) * 3;
    return MakeGIFColor(e[0], e[1], e[2]);
}

void TGIFColorMap::SaveToStream(lv::Stream& stream) const
{
    // Without this return an empty table would get one black entry, as 1 << 0 is 1.
    if (count_ == 0)
        return;
    stream.writeBuffer(entries_.data(), static_cast<std::size_t>(count_) * 3);
    // The file's table always holds a power of two entries: pad with black.
    static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
    // Five colours need 3 bits, so 8 - 5 = 3 black entries follow; the count itself stays 5.
    const int padding = (1 << TableBits()) - count_;
    for (int i = 0; i < padding; ++i)
        stream.writeBuffer(kBlack, sizeof kBlack);
}

const TGIFImage* TGIFGlobalColorMap::Document() const
{
    return &header_.Image();
}

const TGIFImage* TGIFLocalColorMap::Document() const
{
    return &frame_.Image();
}

} // namespace lv::gif
