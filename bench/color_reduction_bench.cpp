// Speed of the colour side of the GIF encoder on a full-HD screen picture.
#include "gif/ColorQuantizer.h"
#include "gif/ColorReduction.h"
#include "gif/DIB.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace lv;
using namespace lv::gif;

namespace {

// A 1920 × 1080 capture-like picture at 32 bits: flat window areas, a title
// bar gradient, lines of "text" and a noisy photo-like block.
Bitmap screenPicture()
{
    Bitmap b(1920, 1080, PixelFormat::Bits32, true);
    // A fixed seed gives the same pixels in every run, so timings of two builds compare like with
    // like.
    std::uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low byte, because the low bits of a generator modulo 2^32 repeat after very
        // short cycles, and the callers mask from bit 0.
        return seed >> 8;
    };
    for (int y = 0; y < b.height(); ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < b.width(); ++x) {
            std::uint8_t r = 240, g = 240, bl = 240; // window background
            if (y < 30) {                           // title bar gradient
                r = static_cast<std::uint8_t>(x * 255 / 1919);
                g = 80;
                bl = static_cast<std::uint8_t>(200 - x * 100 / 1919);
            } else if (x >= 1100 && x < 1800 && y >= 200 && y < 900) { // photo
                const std::uint32_t v = rnd();
                // Cannot wrap: at x = 1799 the ramp gives 699 / 3 = 233, and noise of at most 15
                // makes 248.
                r = static_cast<std::uint8_t>((x - 1100) / 3 + (v & 15));
                g = static_cast<std::uint8_t>((y - 200) / 3 + ((v >> 4) & 15));
                // The random draw comes last in the condition, so the sequence advances only
                // inside glyph cells, where about one pixel in four turns dark.
                bl = static_cast<std::uint8_t>(128 + ((v >> 8) & 63));
            } else if (y % 18 < 12 && x % 9 < 6 && (rnd() & 3) == 0) { // text
                r = g = bl = 20;
            }
            // Bytes go in blue, green, red order; the fourth is not written here.
            row[4 * x] = bl;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
        }
    }
    return b;
}

const Bitmap& picture()
{
    // Built on the first call, which each benchmark makes outside its timed stretch.
    static const Bitmap p = screenPicture();
    return p;
}

void BM_Reduce(benchmark::State& state)
{
    const auto reduction = static_cast<TColorReduction>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap source = picture();
        state.ResumeTiming();
        Bitmap result = ReduceToPalette(source, reduction, TDitherMode::Nearest, 8);
        // Both bitmaps are destroyed after this with the clock running, so their release is part
        // of the measured time.
        benchmark::DoNotOptimize(result.bits());
    }
}
BENCHMARK(BM_Reduce)
    ->Arg(static_cast<int>(TColorReduction::OptimizedWithSystemColors))
    ->Arg(static_cast<int>(TColorReduction::Optimized))
    ->Arg(static_cast<int>(TColorReduction::Halftone256))
    ->Arg(static_cast<int>(TColorReduction::SystemGray4))
    ->Arg(static_cast<int>(TColorReduction::BlackWhite))
    ->Arg(static_cast<int>(TColorReduction::Netscape216))
    ->Unit(benchmark::kMillisecond);

void BM_Octree(benchmark::State& state)
{
    Bitmap source = picture();
    TDIBReader reader(source, PixelFormat::Bits24);
    for (auto _ : state) {
        // Constructed inside the loop, so each pass scans into a new quantizer and its setup and
        // teardown are timed too.
        TColorQuantizer q(236, 8);
        q.ScanImage(reader);
        benchmark::DoNotOptimize(q.ExtractColors());
    }
}
BENCHMARK(BM_Octree)->Unit(benchmark::kMillisecond);

void BM_ConvertTo24(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion below works in place, so each pass needs a 32-bit bitmap again; without
        // it, later passes would start at 24 bits.
        Bitmap source = picture();
        state.ResumeTiming();
        source.setPixelFormat(PixelFormat::Bits24);
        benchmark::DoNotOptimize(source.bits());
    }
}
BENCHMARK(BM_ConvertTo24)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
