// The exact mode's refinement frames: a still screen with more colours than
// a table holds (a photograph) shows them approximated, and each still frame
// after it brings the pixels furthest off closer, with a table made for what
// is still off, until the gain no longer pays for the bytes.
#include "gif/GIFAnimationWriter.h"

#include "gif/GIFColorMap.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFFrameParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lv::gif {

using namespace frame_parts;

namespace {

// A refinement frame is worth its bytes while it gains at least this many
// dB of its band's pixels off for each byte it spends per such pixel. After
// the first refinement or two of a photograph each frame gains much less
// and costs only a little less. Over 45 still frames of bench/images at
// 1920x1080, photo.png (32.0 dB in 535 KB at first) ends, with a bar of
// 1, 2, 3 or 4, at 41.9 dB in 4.6 MB, 41.1 dB in 3.8 MB, 39.7 dB in 2.6 MB,
// 38.8 dB in 2.0 MB; screenshot.png (38.7 dB in 229 KB) at 57.0 dB in 1.9
// MB, 56.5 dB in 1.8 MB, 55.0 dB in 1.5 MB, 53.6 dB in 1.2 MB. Below 2 the
// photograph's frames gain less than 0.1 dB per 100 KB; above it a small
// picture (a 160x100 photograph) stops after its first refinement, its
// table weighing on every byte per pixel.
constexpr double kRefineDbPerBytePerPixel = 2.0;
// The most pixels off a refinement takes at once: a band of a 1920x1080
// photograph, a quarter of it, costs about as much time as a frame that
// changes, and its table, made for fewer colours, fits them closer.
constexpr std::size_t kRefineBand = std::size_t{1} << 19;

// Squared distance of two colours, summed over the channels.
inline std::uint32_t SquaredDistance(std::uint32_t a, std::uint32_t b)
{
    const int red = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int green = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int blue = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return static_cast<std::uint32_t>(red * red + green * green + blue * blue);
}

} // namespace

bool TGIFAnimationWriter::WorthRefining(std::uint64_t before, std::uint64_t gain, std::size_t bytes, std::size_t off)
{
    if (gain >= before)
        return true; // every pixel off comes right
    const double db = 10.0 * std::log10(static_cast<double>(before) / static_cast<double>(before - gain));
    const double bytesPerPixel = static_cast<double>(bytes) / static_cast<double>(off);
    return db >= kRefineDbPerBytePerPixel * bytesPerPixel;
}

bool TGIFAnimationWriter::EncodeRefinement(const TFrameRows& frame)
{
    if (settled_ || inexact_.Count() == 0)
        return false;
    if (!residual_)
        residual_ = std::make_unique<TResidualPalette>();
    TResidualPalette& residual = *residual_;
    // The band: from the first row after the last band that is not settled
    // and has pixels off, the rows after it up to the budget of pixels off.
    const int left = inexact_.Left(), width = inexact_.Right() - left + 1;
    const int top = inexact_.Top(), rows = inexact_.Bottom() - top + 1;
    if (refineRow_ < top || refineRow_ >= top + rows)
        refineRow_ = top;
    int start = -1;
    for (int i = 0; i < rows && start < 0; ++i) {
        const int y = top + (refineRow_ - top + i) % rows;
        if (rowSettled_[static_cast<std::size_t>(y)] == 0 && inexact_.CountIn(y, left, width) > 0)
            start = y;
    }
    if (start < 0) {
        settled_ = true;
        return false;
    }
    int end = start;
    std::size_t off = 0;
    while (end < top + rows && rowSettled_[static_cast<std::size_t>(end)] == 0) {
        const std::size_t n = inexact_.CountIn(end, left, width);
        if (off > 0 && off + n > kRefineBand)
            break;
        off += n;
        ++end;
    }
    refineRow_ = end;
    const TRect box{left, start, width, end - start};
    const auto forEachOff = [&](auto&& visit) {
        for (int y = box.top; y < box.top + box.height; ++y) {
            const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
            const std::uint32_t* viewer = shown_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = box.left; x < box.left + box.width; ++x)
                if (inexact_.Test(x, y) && !visit(x, y, PixelAt(row, x), viewer[x]))
                    return false;
        }
        return true;
    };

    // The true colours of the pixels off, weighted by how far off: at the
    // finest step the table holds, coarser when there are too many.
    for (;;) {
        residual.Clear(residualShift_);
        const bool counted = forEachOff([&](int, int, std::uint32_t c, std::uint32_t s) {
            return residual.Add(c, std::max<std::uint32_t>(1, SquaredDistance(c, s)));
        });
        if (counted || residualShift_ >= 7)
            break;
        ++residualShift_;
    }
    // As pixels come right the colours left get fewer: the next time a finer step may do.
    if (residualShift_ > 0 && residual.Distinct() < TResidualPalette::kMostKeys / 8)
        --residualShift_;
    local_.clear();
    residual.Build(kTableColours, local_);
    if (local_.empty())
        return false;
    for (std::size_t i = 0; i < local_.size(); ++i)
        shownColours_[i] = TExactColorIndex::Pack(local_[i]);

    // Each pixel off: its box's colour where that is strictly closer, else transparent.
    const auto hole = static_cast<std::uint8_t>(local_.size());
    std::uint8_t* const indices = withHoles_.data();
    std::fill(indices, indices + static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), hole);
    int sentLeft = width_, sentRight = -1, sentTop = -1, sentBottom = -1;
    std::uint64_t before = 0, gain = 0;
    forEachOff([&](int x, int y, std::uint32_t c, std::uint32_t s) {
        const std::uint32_t old = SquaredDistance(c, s);
        before += old;
        const int index = residual.IndexOf(c);
        if (index < 0)
            return true;
        const std::uint32_t now = SquaredDistance(c, shownColours_[static_cast<std::size_t>(index)]);
        if (now >= old)
            return true;
        gain += old - now;
        indices[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(box.width)
            + static_cast<std::size_t>(x - box.left)] = static_cast<std::uint8_t>(index);
        sentLeft = std::min(sentLeft, x);
        sentRight = std::max(sentRight, x);
        if (sentTop < 0)
            sentTop = y;
        sentBottom = y;
        return true;
    });
    const auto settle = [&] {
        std::fill_n(rowSettled_.begin() + box.top, box.height, std::uint8_t{1});
        return false;
    };
    if (sentTop < 0)
        return settle();
    // The rectangle of the pixels sent, its rows moved up in place.
    const TRect rect{sentLeft, sentTop, sentRight - sentLeft + 1, sentBottom - sentTop + 1};
    for (int y = 0; y < rect.height; ++y)
        std::memmove(indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width),
            indices + static_cast<std::size_t>(y + rect.top - box.top) * static_cast<std::size_t>(box.width)
                + static_cast<std::size_t>(rect.left - box.left),
            static_cast<std::size_t>(rect.width));

    frameIsLocal_ = true;
    frameExact_ = false;
    const int tableBits = BitsForColorCount(static_cast<int>(local_.size()) + 1);
    BeginFrameBytes(scratch_, rect, tableBits);
    MakeEncoder(TGIFEncoding::LZW)
        ->EncodeRaster(scratch_, tableBits, rect.width, rect.height, false, indices, 1 << tableBits);
    const std::size_t bytes = scratch_.data().size();
    if (!WorthRefining(before, gain, bytes, off))
        return settle();
    frameRect_ = rect;
    frameIndices_ = indices;
    const std::size_t count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
    nextTransparent_ = std::find(indices, indices + count, hole) != indices + count;
    nextTransparentIndex_ = hole;
    return true;
}

} // namespace lv::gif
