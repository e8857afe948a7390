// The GIF capture road stage by stage on the two kept pictures (a desktop
// screenshot and a photograph, 1920×1080): conversion to 24 bits, octree
// scan, mapping walk, LZW, and the whole road from a 32-bit capture.
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Stream.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace lv;
using namespace lv::gif;

namespace {

using bench::CountingStream;

const char* const kPictures[] = {"screenshot", "photo"};

// The picture as a 32-bit capture bitmap, as a screen grab would give it.
const Bitmap& Capture(int which)
{
    static const Bitmap captures[2] = {bench::LoadBenchPicture(kPictures[0]), bench::LoadBenchPicture(kPictures[1])};
    return captures[which];
}

void BM_ConvertTo24(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap capture = Capture(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        capture.setPixelFormat(PixelFormat::Bits24);
        benchmark::DoNotOptimize(capture.bits());
    }
}

void BM_OctreeScan(benchmark::State& state)
{
    Bitmap capture = Capture(static_cast<int>(state.range(0)));
    TDIBReader reader(capture, PixelFormat::Bits24);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildOptimizedPalette(reader, 236, 8, true));
}

// Every pixel matched against the optimised palette through the cached
// nearest-colour matcher, in serpentine order, written through the DIB writer.
void BM_MappingWalk(benchmark::State& state)
{
    Bitmap capture = Capture(static_cast<int>(state.range(0)));
    capture.setPixelFormat(PixelFormat::Bits24);
    const TPalette palette = BuildOptimizedPaletteForBitmap(capture, 236, 8, true);
    for (auto _ : state) {
        Bitmap reduced = ReduceToPalette(capture, TColorReduction::CustomPalette, TDitherMode::Nearest, 8, &palette);
        benchmark::DoNotOptimize(reduced.bits());
    }
}

void BM_LZW(benchmark::State& state)
{
    Bitmap capture = Capture(static_cast<int>(state.range(0)));
    const Bitmap reduced
        = ReduceToPalette(capture, TColorReduction::OptimizedWithSystemColors, TDitherMode::Nearest, 8);
    std::vector<std::uint8_t> indices(1920 * 1080);
    for (int y = 0; y < 1080; ++y)
        std::copy_n(reduced.row(y), 1920, indices.begin() + static_cast<std::ptrdiff_t>(y) * 1920);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingStream out;
        TLZWEncoder encoder;
        encoder.EncodeRaster(out, 8, 1920, 1080, false, indices.data(), 256);
        bytes = out.written;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WholeRoad(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap capture = Capture(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        TGIFImage image;
        image.ColorReduction = TColorReduction::OptimizedWithSystemColors;
        image.AssignBitmap(capture);
        CountingStream out;
        image.SaveToStream(out);
        benchmark::DoNotOptimize(out.written);
    }
}

// Argument 0: the screenshot; 1: the photograph.
BENCHMARK(BM_ConvertTo24)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZW)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
