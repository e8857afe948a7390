#pragma once
// Helpers of the GIF encoder tests: test frames and colours, a code-level
// reader of the raster data, and a byte hash for golden outputs. The
// independent decoders and the stream that fills up are in tests/support.
#include "gif/GIFImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lv::gif::test {

using Bytes = std::vector<std::uint8_t>;

// One code of a raster code stream, with the width it was read at.
struct Code {
    int value = 0;
    int width = 0;
};

// The raster data block taken apart: minimum code size, sub-block sizes, and
// the code stream read back with the decoder's width rules.
struct RasterData {
    int minCodeSize = 0;
    std::vector<int> blockSizes;
    Bytes codeBytes;
    std::vector<Code> codes;
    std::size_t endOffset = 0; // offset just past the block terminator
};
RasterData ParseRaster(const Bytes& data, std::size_t offset);

std::uint64_t Fnv1a(const Bytes& bytes);

// A frame filled directly: `colors` distinct palette entries and indices
// from a fixed pseudo-random sequence mixed with runs (so the string table fills).
std::unique_ptr<TGIFSubImage> MakeFrame(TGIFImage& image, int width, int height, int colors, std::uint32_t seed = 1);
// Entry i of the palette MakeFrame uses (distinct for every i < 256).
TGIFColor TestColor(int index);

Bytes Save(TGIFImage& image);

std::string HexBytes(const Bytes& bytes, std::size_t from, std::size_t count);

} // namespace lv::gif::test
