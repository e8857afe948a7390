#include "gif/GIFEncoder.h"

#include "gif/GIFException.h"
#include "gif/GIFHashTable.h"
#include "platform/Stream.h"

namespace lv::gif {

namespace {

constexpr int kLastCode = 4094; // 4095 is never assigned; the next miss clears the table

} // namespace

void TGIFEncoder::EncodeRaster(lv::Stream& stream, int bitsPerPixel, int width, int height, bool interlaced,
    const std::uint8_t* pixels, int colorCount)
{
    if (bitsPerPixel < 0 || bitsPerPixel > 8)
        RaiseGIFError("Unsupported bits per pixel");
    stream_ = &stream;
    minCodeSize_ = bitsPerPixel < 2 ? 2 : bitsPerPixel;
    paletteSize_ = colorCount;
    width_ = width;
    height_ = height;
    interlaced_ = interlaced;
    pixels_ = pixels;

    const auto minCodeSizeByte = static_cast<std::uint8_t>(minCodeSize_);
    stream.write(&minCodeSizeByte, 1);

    codeWidth_ = minCodeSize_ + 1;
    largestCode_ = (1 << codeWidth_) - 1;
    clearCode_ = 1 << minCodeSize_;
    eoiCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    bitBuffer_ = 0;
    pendingBits_ = 0;
    clearPending_ = false;

    {
        TGIFWriter writer(stream); // a waiting block still goes out if encoding fails
        writer_ = &writer;
        try {
            EncodePixels();
            EmitCode(eoiCode_);
            writer.Finish();
        } catch (...) {
            writer_ = nullptr;
            throw;
        }
        writer_ = nullptr;
    }

    static constexpr std::uint8_t kBlockTerminator = 0;
    stream.write(&kBlockTerminator, 1);
}

void TGIFEncoder::EmitCode(int code)
{
    PackCode(code);
}

void TGIFEncoder::CheckIndex(unsigned index) const
{
    if (index >= static_cast<unsigned>(paletteSize_))
        RaiseGIFError(kColorNotInColorTable);
}

template <class Run>
void TGIFEncoder::WalkPixels(Run&& run) const
{
    const auto w = static_cast<std::size_t>(width_);
    if (!interlaced_) {
        run(pixels_, pixels_ + w * static_cast<std::size_t>(height_));
        return;
    }
    // Rows 0, 8, 16...; then 4, 12...; then 2, 6...; then 1, 3, 5...
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height_; y += kStep[pass]) {
            const std::uint8_t* row = pixels_ + static_cast<std::size_t>(y) * w;
            run(row, row + w);
        }
}

void TLZWEncoder::ResetTable()
{
    clearPending_ = true;
    Emit(clearCode_);
    table_->ClearSlots();
    nextCode_ = firstFreeCode_;
}

void TLZWEncoder::EncodePixels()
{
    THashTable table;
    table_ = &table;
    struct Detach {
        THashTable*& ref;
        ~Detach() { ref = nullptr; }
    } detach{table_};

    ResetTable();
    if (width_ <= 0 || height_ <= 0)
        return; // nothing between Clear and End of Information

    const bool check = MustCheckIndices();
    bool first = true;
    WalkPixels([&](const std::uint8_t* p, const std::uint8_t* end) {
        if (p == end)
            return;
        if (first) {
            if (check)
                CheckIndex(*p);
            matchCode_ = *p++;
            first = false;
        }
        int match = matchCode_;
        for (; p != end; ++p) {
            const unsigned pixel = *p;
            if (check && pixel >= static_cast<unsigned>(paletteSize_)) {
                matchCode_ = match;
                RaiseGIFError(kColorNotInColorTable);
            }
            const std::uint32_t key = (static_cast<std::uint32_t>(match) << 8) | pixel;
            // One probe serves both the lookup and, on a miss, the insertion.
            const std::uint32_t slot = table.Probe(key);
            const std::uint32_t stored = table.SlotValue(slot);
            if ((stored >> 12) == key) {
                match = static_cast<int>(stored & 0xFFF);
                continue;
            }
            Emit(match);
            match = static_cast<int>(pixel);
            if (nextCode_ > kLastCode) {
                ResetTable();
            } else {
                table.StoreAt(slot, key, nextCode_);
                ++nextCode_;
            }
        }
        matchCode_ = match;
    });
    Emit(matchCode_);
}

std::unique_ptr<TGIFEncoder> MakeEncoder(TGIFEncoding encoding)
{
    switch (encoding) {
    case TGIFEncoding::LZW: return std::make_unique<TLZWEncoder>();
    case TGIFEncoding::RLE: break;
    }
    RaiseGIFError("Unsupported raster encoding");
}

} // namespace lv::gif
