#pragma once
// Helpers shared by the GIF encoder tests: independent decoders (giflib,
// ImageMagick and a code-level reader of the raster data), a stream that
// refuses bytes after a limit, and a byte hash for golden outputs.
#include "gif/GIFImage.h"
#include "platform/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lv::gif::test {

using Bytes = std::vector<std::uint8_t>;

// A frame decoded by giflib: size, colour table (r, g, b triplets) and indices.
struct DecodedGif {
    int screenWidth = 0;
    int screenHeight = 0;
    int frames = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    Bytes palette;
    Bytes indices;
};

// Decodes the first frame with giflib; fails the test on any giflib error.
DecodedGif DecodeWithGiflib(const Bytes& file);

// Writes the file to a temporary path and has ImageMagick turn it into raw
// RGB bytes, 3 per pixel. Returns false (with a message) when convert fails.
bool DecodeWithImageMagick(const Bytes& file, Bytes& rgb, std::string& error);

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

// Accepts `limit` bytes in all, then refuses (short writes).
class LimitedStream final : public lv::Stream {
public:
    explicit LimitedStream(std::size_t limit) : limit_(limit) {}
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void*, std::size_t) override { return 0; }
    std::int64_t seek(std::int64_t, lv::SeekOrigin) override { return 0; }
    const Bytes& data() const { return data_; }

private:
    std::size_t limit_;
    Bytes data_;
};

std::uint64_t Fnv1a(const Bytes& bytes);

// A frame filled directly: `colors` distinct palette entries and indices
// from a fixed pseudo-random sequence mixed with runs (so the string table fills).
std::unique_ptr<TGIFSubImage> MakeFrame(TGIFImage& image, int width, int height, int colors, std::uint32_t seed = 1);
// Entry i of the palette MakeFrame uses (distinct for every i < 256).
TGIFColor TestColor(int index);

Bytes Save(TGIFImage& image);

std::string HexBytes(const Bytes& bytes, std::size_t from, std::size_t count);

} // namespace lv::gif::test
