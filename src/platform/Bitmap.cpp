/*
 * Creates pixel stores, converts them between formats and fills them from BMP images held in
 * memory. New and converted bitmaps get their size from one checked calculation before memory is
 * asked for; the BMP loader instead bounds its size by the bytes it was given. A conversion reads
 * each row into blue-green-red triplets and writes those in the new format, so only 32 to 24 bits,
 * done in place, has a path of its own. The bit layouts are left to the row functions of
 * PixelRows. Size, stride, format, colour table and pixels describe one another, so a change to
 * one must carry the others along.
 */
#include "platform/Bitmap.h"

#include "platform/Errors.h"
#include "platform/PixelRows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace lv {

namespace {

// Largest pixel store we agree to hold; keeps width × height × bytes far away
// from overflow and refuses absurd sizes from a damaged header.
constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 31;

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters: bytes 0x36 0x01 give 0x0136. The caller makes sure the bytes are there.
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const std::uint8_t* p)
{
    // Each byte becomes unsigned before its shift; as a plain int, a top byte of 128 or more would
    // be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Returns the size of the whole store and leaves the padded row length in `stride`. A width or
// height of zero passes and gives 0 bytes.
std::size_t checkedStore(int width, int height, int bpp, std::size_t& stride)
{
    if (width < 0 || height < 0)
        throw InvalidGraphic("Invalid image dimensions");
    stride = AlignedRowBytes(static_cast<std::size_t>(width), bpp);
    // Dividing the limit keeps the test itself from overflowing. A 30000 × 30000 picture of 32
    // bits has a stride of 120000, above 2147483648 / 30000 = 71582, and is refused.
    if (height != 0 && stride > kMaxPixelBytes / static_cast<std::size_t>(height))
        throw OutOfMemoryError("Image too large");
    return stride * static_cast<std::size_t>(height);
}

// The table for a palette bitmap that brings none of its own. To be asked for palette formats
// only, since whatever is not 1 or 4 bits gets the 256 entries.
std::vector<RGBQuad> defaultColorTable(PixelFormat format)
{
    std::vector<RGBQuad> t;
    auto add = [&](int r, int g, int b) {
        t.push_back(RGBQuad{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 0});
    };
    switch (format) {
    case PixelFormat::Bits1:
        add(0, 0, 0);
        add(255, 255, 255);
        break;
    case PixelFormat::Bits4: {
        static constexpr int vga[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
            {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : vga)
            add(c[0], c[1], c[2]);
        break;
    }
    default: // 8 bits: 3-3-2 levels
        // The index holds red in bits 5 to 7, green in 2 to 4 and blue in 0 and 1, each scaled to
        // 0..255. Index 182 (10110110) has levels 5, 5 and 2, which gives red 182, green 182, blue
        // 170.
        for (int i = 0; i < 256; ++i)
            add(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3);
        break;
    }
    return t;
}

// Reads row `src` of format `f` into blue-green-red triplets. `indices` holds
// `width` bytes of room for a palette format's unpacked indices.
void decodeRow(const std::uint8_t* src, PixelFormat f, int width, const std::vector<RGBQuad>& table,
    std::uint8_t* indices, std::uint8_t* bgr)
{
    switch (f) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    case PixelFormat::Bits8:
        UnpackIndexRow(src, f, width, indices);
        for (int x = 0; x < width; ++x, bgr += 3) {
            const unsigned idx = indices[x];
            // A table may have fewer entries than the format can address; an index beyond its end
            // reads as black.
            if (idx < table.size()) {
                bgr[0] = table[idx].blue;
                bgr[1] = table[idx].green;
                bgr[2] = table[idx].red;
            } else {
                bgr[0] = bgr[1] = bgr[2] = 0;
            }
        }
        break;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16:
        ExpandWordRowTo24(src, f, width, bgr);
        break;
    case PixelFormat::Bits24:
        std::memcpy(bgr, src, static_cast<std::size_t>(width) * 3);
        break;
    case PixelFormat::Bits32:
        PackRowTo24(src, width, bgr);
        break;
    }
}

// Linear search by squared distance over the three channels. Only a smaller distance replaces the
// best one, so the lowest index wins a tie. An empty table gives 0.
unsigned nearestIndex(const std::vector<RGBQuad>& table, const std::uint8_t* bgr)
{
    unsigned best = 0;
    int bestDist = INT_MAX;
    for (unsigned i = 0; i < table.size(); ++i) {
        const int db = table[i].blue - bgr[0], dg = table[i].green - bgr[1], dr = table[i].red - bgr[2];
        const int d = db * db + dg * dg + dr * dr;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Writes blue-green-red triplets as row `dst` of format `f` (padding bytes are
// left as they are). `indices` holds `width` bytes of room for a palette
// format's indices before they are packed.
void encodeRow(const std::uint8_t* bgr, PixelFormat f, int width, const std::vector<RGBQuad>& table,
    std::uint8_t* indices, std::uint8_t* dst)
{
    switch (f) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    case PixelFormat::Bits8:
        // The index fits the format because setPixelFormat passes a table of at most 2^bits
        // entries; PackIndexRow would cut off higher bits.
        for (int x = 0; x < width; ++x)
            indices[x] = static_cast<std::uint8_t>(nearestIndex(table, bgr + 3 * x));
        PackIndexRow(indices, f, width, dst);
        break;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16:
        PackRowToWords(bgr, false, f, width, dst);
        break;
    case PixelFormat::Bits24:
        std::memcpy(dst, bgr, static_cast<std::size_t>(width) * 3);
        break;
    case PixelFormat::Bits32:
        ExpandRowTo32(bgr, false, width, dst);
        break;
    }
}

} // namespace

int BitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bits1: return 1;
    case PixelFormat::Bits4: return 4;
    case PixelFormat::Bits8: return 8;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: return 16;
    case PixelFormat::Bits24: return 24;
    case PixelFormat::Bits32: return 32;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

bool IsPaletteFormat(PixelFormat format)
{
    return format == PixelFormat::Bits1 || format == PixelFormat::Bits4 || format == PixelFormat::Bits8;
}

std::size_t AlignedRowBytes(std::size_t pixels, int bitsPerPixel, int alignmentBits)
{
    const std::size_t a = static_cast<std::size_t>(alignmentBits);
    // Rounds up in bits, then turns them into bytes: 5 pixels of 24 bits are 120 bits, rounded up
    // to 128, so 16 bytes with the default alignment.
    return ((pixels * static_cast<std::size_t>(bitsPerPixel) + a - 1) / a * a) / 8;
}

Bitmap::Bitmap(int width, int height, PixelFormat format, bool deviceDependent, Unfilled)
    : format_(format), deviceDependent_(deviceDependent)
{
    // Also sets stride_, and throws before the store is allocated.
    const std::size_t bytes = checkedStore(width, height, lv::BitsPerPixel(format), stride_);
    width_ = width;
    height_ = height;
    pixels_ = PixelStore::Unset(bytes);
    if (IsPaletteFormat(format))
        colorTable_ = defaultColorTable(format);
}

Bitmap::Bitmap(int width, int height, PixelFormat format, bool deviceDependent)
    : Bitmap(width, height, format, deviceDependent, Unfilled{})
{
    // Bytes of 0xFF mean white in each format: the palette formats read them as their highest
    // index, which is white in the default table.
    if (!pixels_.empty())
        std::memset(pixels_.data(), deviceDependent ? 0xFF : 0x00, pixels_.size());
}

Bitmap Bitmap::ForOverwrite(int width, int height, PixelFormat format, bool deviceDependent)
{
    return Bitmap(width, height, format, deviceDependent, Unfilled{});
}

std::uint8_t* Bitmap::row(int y)
{
    if (y < 0 || y >= height_)
        throw InvalidGraphicOperation("Scan line index out of range");
    return pixels_.data() + static_cast<std::size_t>(y) * stride_;
}

const std::uint8_t* Bitmap::row(int y) const
{
    // The cast only shares the range check; the other overload changes nothing.
    return const_cast<Bitmap*>(this)->row(y);
}

void Bitmap::setColorTable(std::vector<RGBQuad> table)
{
    // A table of any length is accepted: decodeRow reads missing entries as black, and
    // setPixelFormat takes the default table when this one is empty or too long for the new
    // palette format.
    colorTable_ = std::move(table);
}

void Bitmap::setPixelFormat(PixelFormat format)
{
    // Nothing to convert, yet the result still has to count as device-independent.
    if (format == format_) {
        deviceDependent_ = false;
        return;
    }
    std::size_t newStride = 0;
    // Worked out before anything changes, so a target format that needs too much memory leaves the
    // bitmap as it was.
    const std::size_t bytes = checkedStore(width_, height_, lv::BitsPerPixel(format), newStride);
    std::vector<RGBQuad> newTable;
    if (IsPaletteFormat(format)) {
        const std::size_t cap = std::size_t{1} << lv::BitsPerPixel(format);
        // A 2-entry table survives a change from 1 to 8 bits; a 256-entry one exceeds the 16 slots
        // of 4 bits and gives way to the default.
        newTable = (!colorTable_.empty() && colorTable_.size() <= cap) ? colorTable_ : defaultColorTable(format);
    }
    if (format_ == PixelFormat::Bits32 && format == PixelFormat::Bits24) {
        // The capture road's conversion, done in place: every byte is read
        // before it is written over (a row of the result never starts or
        // reaches further than the same row before), so no second buffer of
        // picture size is needed.
        const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
        // Rows must go from the top down. At width 5 the old rows start at 0, 20, 40 and the new
        // ones at 0, 16, 32; starting from the bottom, new row 2 would overwrite old row 1 before
        // it was read.
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* src = pixels_.data() + static_cast<std::size_t>(y) * stride_;
            std::uint8_t* dst = pixels_.data() + static_cast<std::size_t>(y) * newStride;
            PackRowTo24(src, width_, dst);
            // Must follow the packing: in row 0 these bytes still belong to the row's own source
            // pixels.
            std::fill(dst + rowBytes, dst + newStride, std::uint8_t{0}); // row padding
        }
        // Only now, since the loop reads rows up to the end of the old, larger store.
        pixels_.shrink(bytes);
        stride_ = newStride;
        format_ = format;
        colorTable_.clear();
        deviceDependent_ = false;
        return;
    }
    // Zeroed because encodeRow leaves the padding bytes alone.
    PixelStore out = PixelStore::Filled(bytes, 0);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width_) * 3);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = pixels_.data() + static_cast<std::size_t>(y) * stride_;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * newStride;
        // Both calls can share `indices`: decodeRow is done with it once the triplets are written.
        decodeRow(src, format_, width_, colorTable_, indices.data(), bgr.data());
        encodeRow(bgr.data(), format, width_, newTable, indices.data(), dst);
    }
    pixels_ = std::move(out);
    stride_ = newStride;
    format_ = format;
    colorTable_ = std::move(newTable);
    deviceDependent_ = false;
}

void Bitmap::loadFromBmpImage(std::span<const std::uint8_t> image)
{
    // Always throws, so the code after a call to it may rely on the condition that was tested.
    auto bad = [](const char* why) { throw InvalidGraphic(std::string("Invalid bitmap image: ") + why); };
    const std::size_t size = image.size();
    const std::uint8_t* p = image.data();
    // 14 bytes of file header and the smallest picture header, 12 bytes. The subtraction of 14
    // further down relies on this.
    if (size < 14 + 12)
        bad("too short");
    if (p[0] != 'B' || p[1] != 'M')
        bad("no BM signature");
    const std::uint32_t pixelOffset = get32(p + 10);
    const std::uint32_t headerSize = get32(p + 14);
    if (headerSize < 12 || headerSize > size - 14)
        bad("header size out of range");

    // 64 bits wide, so that the height -2147483648 can be negated; the result then fails the
    // INT_MAX test.
    std::int64_t w = 0, h = 0;
    unsigned bpp = 0, compression = 0, clrUsed = 0, planes = 0;
    std::size_t tableEntrySize = 4;
    if (headerSize == 12) { // OS/2 core header
        w = get16(p + 18);
        h = static_cast<std::int16_t>(get16(p + 20));
        planes = get16(p + 22);
        bpp = get16(p + 24);
        tableEntrySize = 3;
    } else {
        if (headerSize < 40)
            bad("header size out of range");
        w = static_cast<std::int32_t>(get32(p + 18));
        h = static_cast<std::int32_t>(get32(p + 22));
        planes = get16(p + 26);
        bpp = get16(p + 28);
        compression = get32(p + 30);
        clrUsed = get32(p + 46);
    }
    if (planes != 1)
        bad("planes is not 1");
    // A negative height marks a file whose first row is the top one.
    const bool topDown = h < 0;
    if (topDown)
        h = -h;
    if (w < 0 || w > INT_MAX || h > INT_MAX)
        bad("dimensions out of range");

    PixelFormat fmt{};
    switch (bpp) {
    case 1: fmt = PixelFormat::Bits1; break;
    case 4: fmt = PixelFormat::Bits4; break;
    case 8: fmt = PixelFormat::Bits8; break;
    // 16 bits without masks means 5-5-5; only matching bit fields below select 5-6-5.
    case 16: fmt = PixelFormat::Bits15; break;
    case 24: fmt = PixelFormat::Bits24; break;
    case 32: fmt = PixelFormat::Bits32; break;
    default: bad("unsupported bit count");
    }
    std::size_t tableOffset = 14 + headerSize;
    if (compression == 3) { // BI_BITFIELDS: masks follow a 40-byte header or sit inside a larger one
        if (bpp != 16 && bpp != 32)
            bad("bit fields on a palette format");
        if (headerSize == 40) {
            if (size - tableOffset < 12)
                bad("truncated bit field masks");
        }
        const std::uint8_t* m = p + 14 + 40;
        const std::uint32_t rm = get32(m), gm = get32(m + 4), bm = get32(m + 8);
        if (bpp == 16 && rm == 0xF800 && gm == 0x07E0 && bm == 0x001F)
            fmt = PixelFormat::Bits16;
        else if (bpp == 16 && rm == 0x7C00 && gm == 0x03E0 && bm == 0x001F)
            fmt = PixelFormat::Bits15;
        else if (!(bpp == 32 && rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF))
            bad("unsupported bit field masks");
        if (headerSize == 40)
            tableOffset += 12;
    } else if (compression != 0) {
        bad("compressed images are not supported");
    }

    std::vector<RGBQuad> table;
    if (IsPaletteFormat(fmt)) {
        const std::size_t cap = std::size_t{1} << bpp;
        // Zero used colours stands for a full table, for example 256 entries at 8 bits.
        std::size_t count = clrUsed == 0 ? cap : clrUsed;
        if (count > cap)
            bad("colour count out of range");
        // The offset is tested first, as the subtraction would wrap around otherwise.
        if (tableOffset > size || (size - tableOffset) / tableEntrySize < count)
            bad("truncated colour table");
        table.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = p + tableOffset + i * tableEntrySize;
            // The fourth byte is not read, because core header entries have only three.
            table[i] = RGBQuad{e[0], e[1], e[2], 0};
        }
    }

    // Check the rows against the buffer before any size arithmetic can grow large.
    const std::size_t stride = AlignedRowBytes(static_cast<std::size_t>(w), static_cast<int>(bpp));
    // Here too the offset comes first, then a division in place of a product. Passing means stride
    // × h fits in the bytes that are left.
    if (pixelOffset > size || (h != 0 && stride > (size - pixelOffset) / static_cast<std::size_t>(h)))
        bad("truncated pixel data");
    const std::size_t bytes = stride * static_cast<std::size_t>(h);

    // Copied row by row: every byte is copied once, none filled first.
    PixelStore pixels = PixelStore::Unset(bytes);
    // With a width of 0 the height can still be huge; the test of `bytes` saves going through all
    // those empty rows.
    for (std::int64_t y = 0; bytes != 0 && y < h; ++y) {
        // Turns bottom-up files over: with 3 rows, y = 0 reads file row 2 and y = 2 reads file row
        // 0.
        const std::uint8_t* src = p + pixelOffset + static_cast<std::size_t>(topDown ? y : h - 1 - y) * stride;
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * stride, src, stride);
    }

    // The members change only here, after the last check and allocation, which is what keeps the
    // old picture when an image is refused.
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    format_ = fmt;
    stride_ = stride;
    pixels_ = std::move(pixels);
    colorTable_ = std::move(table);
    deviceDependent_ = false;
}

} // namespace lv
