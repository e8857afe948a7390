#include "gif/GIFEncoder.h"

#include "gif/GIFException.h"
#include "gif/GIFHashTable.h"
#include "platform/Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace lv::gif {

namespace {

constexpr int kLastCode = 4094; // 4095 is never assigned; the next miss clears the table
constexpr std::size_t kRecentSlots = 4096;

// How many of the bytes from `p` (at most `limit`, none past `end`) equal `c`.
std::size_t CountRepeats(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t c, std::size_t limit)
{
    const std::size_t available = static_cast<std::size_t>(end - p);
    const std::size_t n = limit < available ? limit : available;
    const std::uint64_t pattern = 0x0101010101010101ull * c;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) { // the first byte is the lowest
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (const std::uint64_t diff = word ^ pattern; diff != 0)
                return i + static_cast<std::size_t>(std::countr_zero(diff) / 8);
        }
    }
    while (i < n && p[i] == c)
        ++i;
    return i;
}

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
        RaiseGIFError(sColorNotInTable);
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
    std::memset(recent_, 0, kRecentSlots * sizeof *recent_);
    std::fill(std::begin(runs_->longest), std::end(runs_->longest), std::uint16_t{1});
    for (auto& codes : runs_->codes)
        codes.clear();
    nextCode_ = firstFreeCode_;
}

void TLZWEncoder::EncodePixels()
{
    THashTable table;
    auto recent = std::make_unique<std::uint32_t[]>(kRecentSlots);
    const auto runStore = std::make_unique<TRunCodes>();
    table_ = &table;
    recent_ = recent.get();
    runs_ = runStore.get();
    struct Detach {
        TLZWEncoder& encoder;
        ~Detach()
        {
            encoder.table_ = nullptr;
            encoder.recent_ = nullptr;
            encoder.runs_ = nullptr;
        }
    } detach{*this};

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
        EncodeStretch(p, end, check);
    });
    Emit(matchCode_);
}

void TLZWEncoder::EncodeStretch(const std::uint8_t* p, const std::uint8_t* const end, const bool check)
{
    // What the loop reads for every pixel is held in locals: through members
    // or captured references, each lookup would first reload its pointer, as
    // the calls on the emitting path might have changed it.
    std::uint32_t* const recentCodes = recent_;
    TRunCodes& runs = *runs_;
    THashTable& table = *table_;
    const auto colors = static_cast<unsigned>(paletteSize_);
    int match = matchCode_;
    for (; p != end; ++p) {
        const unsigned pixel = *p;
        if (check && pixel >= colors) {
            matchCode_ = match;
            RaiseGIFError(sColorNotInTable);
        }
        const std::uint32_t seen = recentCodes[match];
        if ((seen >> 12) == pixel + 1) {
            match = static_cast<int>(seen & 0xFFF);
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(match) << 8) | pixel;
        // One probe serves both the lookup and, on a miss, the insertion.
        const std::uint32_t slot = table.Probe(key);
        const std::uint32_t stored = table.SlotValue(slot);
        if ((stored >> 12) == key) {
            recentCodes[match] = ((pixel + 1) << 12) | (stored & 0xFFF);
            match = static_cast<int>(stored & 0xFFF);
            continue;
        }
        const int prefix = match;
        Emit(match);
        match = static_cast<int>(pixel);
        if (nextCode_ > kLastCode) {
            ResetTable();
            continue;
        }
        table.StoreAt(slot, key, nextCode_);
        recentCodes[prefix] = ((pixel + 1) << 12) | static_cast<std::uint32_t>(nextCode_);
        unsigned longest = runs.longest[pixel];
        std::vector<std::uint16_t>& repeats = runs.codes[pixel];
        const int longestCode = longest == 1 ? static_cast<int>(pixel) : repeats[longest - 2];
        if (prefix == longestCode) { // the new entry is the pixel once more than ever before
            repeats.push_back(static_cast<std::uint16_t>(nextCode_));
            runs.longest[pixel] = static_cast<std::uint16_t>(++longest);
        }
        ++nextCode_;
        // The match is the pixel alone. Where the same pixel follows, every
        // longer repetition already in the table would be found one lookup
        // at a time; take as many of them as the run holds at once.
        if (longest > 1 && p + 1 != end && p[1] == pixel) {
            const std::size_t more = CountRepeats(p + 1, end, static_cast<std::uint8_t>(pixel), longest - 1);
            match = repeats[more - 1]; // the pixel 1 + more times
            p += more;
        }
    }
    matchCode_ = match;
}

void TRLEEncoder::Send(int code)
{
    PackCode(code);
    if (code == clearCode_) {
        codeWidth_ = minCodeSize_ + 1;
        nextCode_ = firstFreeCode_;
        afterClear_ = true;
        return;
    }
    if (afterClear_) { // the first code after a Clear adds no entry
        afterClear_ = false;
        return;
    }
    if (nextCode_ < 4096) {
        ++nextCode_;
        if (nextCode_ == (1 << codeWidth_) && codeWidth_ < 12)
            ++codeWidth_;
    }
}

void TRLEEncoder::ResetTable()
{
    Send(clearCode_);
}

void TRLEEncoder::SendLiteral(int pixel)
{
    if (nextCode_ > kLastCode)
        ResetTable();
    Send(pixel);
}

void TRLEEncoder::SendRun(int pixel, std::size_t count)
{
    while (count > 0) {
        // After a Clear, the pixel and then codes Clear+2, Clear+3... (each
        // the decoder's next entry) cover 1, 2, 3... pixels: m codes cover
        // m(m+1)/2. The entries must stay below the last code.
        const std::size_t maxM = static_cast<std::size_t>(kLastCode - 1 - clearCode_);
        std::size_t m = 1;
        while (m < maxM && (m + 1) * (m + 2) / 2 <= count)
            ++m;
        const std::size_t covered = m * (m + 1) / 2;
        const std::size_t rest = count - covered;
        const std::size_t cost = (afterClear_ ? 0 : 1) + m + (rest > 0 && rest <= m ? 1 : 0);
        if (rest <= m && count <= cost) {
            for (std::size_t i = 0; i < count; ++i)
                SendLiteral(pixel);
            return;
        }
        if (!afterClear_)
            ResetTable();
        Send(pixel);
        for (std::size_t j = 2; j <= m; ++j)
            Send(clearCode_ + static_cast<int>(j)); // equals the decoder's next code: pixel repeated j times
        if (rest == 0)
            return;
        if (rest <= m) {
            if (rest == 1)
                SendLiteral(pixel);
            else
                Send(clearCode_ + static_cast<int>(rest)); // the entry of `rest` repeats
            return;
        }
        count = rest; // the table ran out: another round
    }
}

void TRLEEncoder::EncodePixels()
{
    nextCode_ = firstFreeCode_;
    ResetTable();
    const bool check = MustCheckIndices();
    int runPixel = -1;
    std::size_t runLength = 0;
    WalkPixels([&](const std::uint8_t* p, const std::uint8_t* end) {
        for (; p != end; ++p) {
            const int pixel = *p;
            if (check)
                CheckIndex(static_cast<unsigned>(pixel));
            if (pixel == runPixel) {
                ++runLength;
                continue;
            }
            if (runLength > 0)
                SendRun(runPixel, runLength);
            runPixel = pixel;
            runLength = 1;
        }
    });
    if (runLength > 0)
        SendRun(runPixel, runLength);
}

std::unique_ptr<TGIFEncoder> MakeEncoder(TGIFEncoding encoding)
{
    switch (encoding) {
    case TGIFEncoding::LZW: return std::make_unique<TLZWEncoder>();
    case TGIFEncoding::RLE: return std::make_unique<TRLEEncoder>();
    }
    RaiseGIFError("Unsupported raster encoding");
}

} // namespace lv::gif
