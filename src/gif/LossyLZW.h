#pragma once
// An LZW encoder that may show a pixel in a near colour: where the string
// being matched goes on with an index whose colour is within the pixel's
// tolerance of its true colour (or with the transparent index, where the
// pixel may keep what the viewer already shows), the string goes on, and
// fewer, longer codes carry the frame. Each pixel's own index is always
// taken when the table has it; a pixel with no tolerance is never changed.
// Once the table is full it is kept as it is, no longer growing, rather than
// cleared at once: the strings a screen of text has taught it go on serving
// (GIF decoders stop adding entries at 4096 codes), until they cover
// clearly fewer pixels than while it filled. The stream is plain LZW.
#include "gif/GIFEncoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::gif {

// What one pixel may become. `slack` holds the tolerance (largest difference
// in any channel) in its low seven bits, and kMayKeep when the pixel may
// stay transparent.
struct TLossyPixels {
    static constexpr std::uint8_t kMayKeep = 0x80;
    static constexpr std::uint8_t kToleranceMask = 0x7F;

    // The pixel's own index; for a pixel that may keep, its colour's index
    // where the table has it exactly, else the transparent one.
    const std::uint8_t* wanted = nullptr;
    bool keepsAsHoles = false; // a pixel that may keep wants the transparent index in any case
    const std::uint8_t* slack = nullptr;
    std::uint8_t* chosen = nullptr; // out: the index each pixel was given
    // The true colours: rows of 32-bit pixels (blue, green, red, unused) as
    // wide as the frame, `stride` bytes apart.
    const std::uint8_t* rows = nullptr;
    std::size_t stride = 0;
};

class TLossyLZWEncoder final : public TGIFEncoder {
public:
    // Encodes width × height pixels (rows top to bottom, not interlaced).
    // `palette` holds the colours of the indices below `paletteSize`; the
    // other indices but `transparent` are never chosen in a pixel's stead.
    void Encode(lv::Stream& stream, int bitsPerPixel, int width, int height, const TLossyPixels& pixels,
        const std::array<std::uint32_t, 256>& palette, int paletteSize, int transparent);

protected:
    void EmitCode(int code) override { Emit(code); }
    void ResetTable() override;
    void EncodePixels() override;

private:
    static constexpr int kCodes = 4096;
    // Steps of the search past the first way down the tree.
    static constexpr std::size_t kSearchBudget = 64;
    // First pixels tried besides a string's own, at most.
    static constexpr int kMostRoots = 4;
    // The codes over which a full table's strings are measured.
    static constexpr std::size_t kWindowCodes = 256;
    static constexpr int kOwnNext = -2;  // the pixel's own child is still to try
    static constexpr int kNearNext = -3; // the other children are still to try
    static constexpr int kDone = -1;
    struct TStep {
        int node;
        std::size_t at; // the pixel its children would match
        int next;       // kOwnNext, kNearNext, or the next sibling to try (kDone: none)
    };

    void Emit(int code);
    std::uint32_t ColourAt(std::size_t at) const;
    bool Accepts(unsigned index, std::size_t at) const;
    // The code of `node` followed by `pixel`, or THashTable::kNotFound.
    int Child(int node, unsigned pixel);
    unsigned Wanted(std::size_t at) const
    {
        return in_.keepsAsHoles && (in_.slack[at] & TLossyPixels::kMayKeep) != 0 ? static_cast<unsigned>(transparent_)
                                                                                 : in_.wanted[at];
    }
    // The longest string the table holds from `root` on that the pixels from
    // `at` accept, searched for `budgetAfter` steps past the greedy way.
    // Returns the string's last code; `length` its pixels.
    int Walk(int root, std::size_t at, std::size_t end, std::size_t& length, std::size_t budgetAfter);
    void AddEntry(int prefix, unsigned pixel);

    TLossyPixels in_;
    const std::array<std::uint32_t, 256>* palette_ = nullptr;
    int paletteUsed_ = 0;
    int transparent_ = -1;

    THashTable* table_ = nullptr;
    int nextCode_ = 0;
    int pendingPrefix_ = -1;
    // The table as a tree, to find a near child when the pixel's own is missing.
    std::array<std::int16_t, kCodes> firstChild_{};
    std::array<std::int16_t, kCodes> nextSibling_{};
    std::array<std::int16_t, kCodes> parent_{};
    std::array<std::uint8_t, kCodes> lastPixel_{};
    // Per code, the last child found and its pixel: (pixel + 1) × 4096 + code.
    std::array<std::uint32_t, kCodes> recent_{};
    std::vector<TStep> stack_;
};

} // namespace lv::gif
