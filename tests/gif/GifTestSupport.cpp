/*
 * Makes repeatable GIF input for the encoder tests and takes the encoder's output apart again. A
 * frame gets a fixed palette and pixels drawn from a seeded sequence, the image is saved to
 * memory, and the bytes can then be hashed, shown as hex or read code by code. The raster reader
 * keeps its own count of table entries, but builds no strings and yields no pixels.
 */
#include "GifTestSupport.h"

#include "platform/Stream.h"

#include <cstdio>

namespace lv::gif::test {

RasterData ParseRaster(const Bytes& data, std::size_t offset)
{
    RasterData r;
    std::size_t pos = offset;
    r.minCodeSize = data.at(pos++);
    for (;;) {
        const int count = data.at(pos++);
        if (count == 0)
            break;
        r.blockSizes.push_back(count);
        r.codeBytes.insert(r.codeBytes.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
            data.begin() + static_cast<std::ptrdiff_t>(pos + static_cast<std::size_t>(count)));
        pos += static_cast<std::size_t>(count);
    }
    // The zero length byte was consumed by the loop above, so this is already the offset after it.
    r.endOffset = pos;

    // Read codes as a decoder does: the width grows when the next free code
    // reaches 2^width (up to 12), and falls back after each Clear code.
    const int clear = 1 << r.minCodeSize;
    const int eoi = clear + 1;
    int width = r.minCodeSize + 1;
    int next = clear + 2;
    // The first code after a Clear adds no table entry, having no code before it to extend. With
    // minCodeSize 2, next starts at 6 and width at 3: the first code leaves 6, the second makes 7,
    // the third makes 8, so the fourth is read with 4 bits.
    bool firstAfterClear = true;
    std::size_t bit = 0;
    const std::size_t totalBits = r.codeBytes.size() * 8;
    while (bit + static_cast<std::size_t>(width) <= totalBits) {
        int code = 0;
        // Codes are packed from the lowest bit of each byte up, and may run across byte borders.
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((r.codeBytes[bit / 8] >> (bit % 8)) & 1) << i;
        r.codes.push_back({code, width});
        if (code == eoi)
            break;
        if (code == clear) {
            width = r.minCodeSize + 1;
            next = clear + 2;
            firstAfterClear = true;
            continue;
        }
        if (firstAfterClear) {
            firstAfterClear = false;
            continue;
        }
        if (next < 4096)
            ++next;
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return r;
}

std::uint64_t Fnv1a(const Bytes& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) {
        // The byte goes in before the multiplication, which wraps at 64 bits; swapping the two
        // steps gives another hash.
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

TGIFColor TestColor(int index)
{
    // Distinct for every index: red and green carry the index, blue its complement.
    const auto i = static_cast<std::uint8_t>(index);
    return MakeGIFColor(i, static_cast<std::uint8_t>(i * 7 + 3), static_cast<std::uint8_t>(255 - i));
}

// `colors` must be 1 to 256: it is a divisor below, and indices are stored in one byte. The same
// seed and sizes give the same pixels, so adding, dropping or moving a random() call changes every
// frame made here.
std::unique_ptr<TGIFSubImage> MakeFrame(TGIFImage& image, int width, int height, int colors, std::uint32_t seed)
{
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->SetPlacement(0, 0, width, height);
    for (int i = 0; i < colors; ++i)
        frame->ColorMap().AppendColor(TestColor(i));
    std::uint32_t state = seed;
    auto random = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so they are dropped.
        return state >> 8;
    };
    auto& px = frame->PixelIndices();
    std::size_t i = 0;
    while (i < px.size()) {
        // Alternate stretches of noise and runs of one index.
        const std::size_t len = 1 + random() % 40;
        const bool run = (random() & 1) != 0;
        const auto value = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
        for (std::size_t k = 0; k < len && i < px.size(); ++k, ++i)
            px[i] = run ? value : static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
    }
    return frame;
}

Bytes Save(TGIFImage& image)
{
    lv::MemoryStream stream;
    image.SaveToStream(stream);
    return stream.data();
}

std::string HexBytes(const Bytes& bytes, std::size_t from, std::size_t count)
{
    std::string s;
    char buf[4];
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (!s.empty())
            s += ' ';
        s += buf;
    }
    return s;
}

} // namespace lv::gif::test
