#pragma once
// Raster encoders of a GIF frame. EncodeRaster writes the LZW minimum code
// size, the code stream in data sub-blocks and the block terminator. Codes
// are packed least significant bit first into a 32-bit buffer.
#include "gif/GIFStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lv {
class Stream;
}

namespace lv::gif {

// How a frame's raster data is compressed.
enum class TGIFEncoding : std::uint8_t { LZW = 0, RLE = 1 };

class THashTable;


class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;
    TGIFEncoder() = default;
    TGIFEncoder(const TGIFEncoder&) = delete;
    TGIFEncoder& operator=(const TGIFEncoder&) = delete;

    // Writes the raster data of one frame of width × height pixel indices
    // (rows top to bottom, no padding), each below colorCount.
    void EncodeRaster(lv::Stream& stream, int bitsPerPixel, int width, int height, bool interlaced,
        const std::uint8_t* pixels, int colorCount);

protected:
    virtual void EmitCode(int code);
    virtual void ResetTable() = 0;
    virtual void EncodePixels() = 0;

    // Appends one code of CodeWidth bits; End of Information also sends the
    // bits left over, padded with zeros to a whole byte.
    void PackCode(int code)
    {
        bitBuffer_ |= static_cast<std::uint32_t>(code) << pendingBits_;
        pendingBits_ += codeWidth_;
        while (pendingBits_ >= 8) {
            writer_->PutByte(static_cast<std::uint8_t>(bitBuffer_));
            bitBuffer_ >>= 8;
            pendingBits_ -= 8;
        }
        if (code == eoiCode_ && pendingBits_ > 0) {
            writer_->PutByte(static_cast<std::uint8_t>(bitBuffer_));
            bitBuffer_ = 0;
            pendingBits_ = 0;
        }
    }

    // Calls `run(begin, end)` for each stretch of pixels in walk order: the
    // whole buffer at once, or row by row in the four interlace passes.
    template <class Run>
    void WalkPixels(Run&& run) const;
    // Raises "Color not in color table" unless every index < PaletteSize is
    // guaranteed by the index type itself.
    bool MustCheckIndices() const { return paletteSize_ < 256; }
    void CheckIndex(unsigned index) const;

    lv::Stream* stream_ = nullptr;
    TGIFWriter* writer_ = nullptr;
    int minCodeSize_ = 0;
    int paletteSize_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool interlaced_ = false;
    const std::uint8_t* pixels_ = nullptr;
    int codeWidth_ = 0;
    int largestCode_ = 0;
    int clearCode_ = 0;
    int eoiCode_ = 0;
    int firstFreeCode_ = 0;
    std::uint32_t bitBuffer_ = 0;
    int pendingBits_ = 0;
    bool clearPending_ = false;
};

class TLZWEncoder final : public TGIFEncoder {
public:
    static constexpr int kRunChars = 256;

protected:
    void EmitCode(int code) override { Emit(code); }
    void ResetTable() override;
    void EncodePixels() override;

private:
    // Packs the code, then moves the code width: back to MinCodeSize + 1
    // after a Clear code, one up once NextCode has passed the largest code
    // the width admits (up to 12 bits).
    void Emit(int code)
    {
        PackCode(code);
        if (nextCode_ > largestCode_ || clearPending_) {
            if (clearPending_) {
                codeWidth_ = minCodeSize_ + 1;
                largestCode_ = (1 << codeWidth_) - 1;
                clearPending_ = false;
            } else {
                ++codeWidth_;
                largestCode_ = codeWidth_ == 12 ? 4096 : (1 << codeWidth_) - 1;
            }
        }
    }

    // Encodes pixels [p, end) on from MatchCode.
    void EncodeStretch(const std::uint8_t* p, const std::uint8_t* end, bool check);

    int matchCode_ = 0;
    int nextCode_ = 0;
    THashTable* table_ = nullptr;
    // For each code, the last pixel looked up after it and the code that
    // followed: (pixel + 1) × 4096 + code, 0 when none. Runs and repeated
    // patterns then skip the hash probe; the table stays the dictionary.
    std::uint32_t* recent_ = nullptr;
    // The entries that repeat one pixel: codes[c][n - 2] is the code of c
    // taken n times, for n from 2 up to longest[c] (every shorter repetition
    // of an entry is an entry too; once is c itself). A run of one index then
    // costs a lookup per code it yields, not per pixel. The lists grow only
    // for the indices that repeat.
    struct TRunCodes {
        std::uint16_t longest[kRunChars];
        std::vector<std::uint16_t> codes[kRunChars];
    };
    TRunCodes* runs_ = nullptr;
};

// The run-length variant: no string table of its own. Each run of one index
// goes out either as single-pixel codes or, after a Clear code, as the codes
// of the entries a decoder forms from the repeated pixel (1, 2, 3... pixels
// each), whichever takes fewer codes. It follows the decoder's code width by
// counting the codes it sends, and clears the table before it fills.
class TRLEEncoder final : public TGIFEncoder {
protected:
    void ResetTable() override;
    void EncodePixels() override;

private:
    // Packs one code and moves the code width as a decoder does.
    void Send(int code);
    void SendLiteral(int pixel);
    void SendRun(int pixel, std::size_t count);

    int nextCode_ = 0;
    bool afterClear_ = false;
};

// Builds the encoder for a document's raster encoding.
std::unique_ptr<TGIFEncoder> MakeEncoder(TGIFEncoding encoding);

} // namespace lv::gif
