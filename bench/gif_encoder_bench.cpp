// Speed of the GIF encoder's own side: the LZW encoder on a full-HD frame of
// palette indices, the 8-bit import, and the whole road from a capture to a
// GIF stream (reduction included) on the desktop screenshot.
#include "gif/GIFEncoder.h"
#include "gif/GIFImage.h"
#include "BenchSupport.h"
#include "platform/Bitmap.h"
#include "platform/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace lv;
using namespace lv::gif;

namespace {

using bench::CountingStream;

const Bitmap& Screenshot()
{
    static const Bitmap capture = bench::LoadBenchPicture("screenshot");
    return capture;
}

// Palette indices shaped like a reduced screen: flat areas, text-like
// speckle and a noisy block.
const std::vector<std::uint8_t>& ScreenIndices()
{
    static const std::vector<std::uint8_t> px = [] {
        std::vector<std::uint8_t> v(1920 * 1080);
        std::uint32_t seed = 99;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                seed = seed * 1664525u + 1013904223u;
                std::uint8_t i = 200;
                if (y < 30)
                    i = static_cast<std::uint8_t>(x * 40 / 1920);
                else if (x >= 1100 && x < 1800 && y >= 200 && y < 900)
                    i = static_cast<std::uint8_t>(50 + (seed >> 24) % 120);
                else if (y % 18 < 12 && x % 9 < 6 && ((seed >> 20) & 3) == 0)
                    i = 3;
                v[static_cast<std::size_t>(y) * 1920 + x] = i;
            }
        return v;
    }();
    return px;
}

void BM_LZWEncodeFullHD(benchmark::State& state)
{
    const auto& px = ScreenIndices();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingStream out;
        TLZWEncoder encoder;
        encoder.EncodeRaster(out, 8, 1920, 1080, false, px.data(), 256);
        bytes = out.written;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_LZWEncodeFullHD)->Unit(benchmark::kMillisecond);

void BM_Import8BitAndSave(benchmark::State& state)
{
    Bitmap indexed(1920, 1080, PixelFormat::Bits8);
    for (int y = 0; y < 1080; ++y)
        std::memcpy(indexed.row(y), ScreenIndices().data() + static_cast<std::size_t>(y) * 1920, 1920);
    for (auto _ : state) {
        TGIFImage image;
        image.AssignBitmap(indexed);
        CountingStream out;
        image.SaveToStream(out);
        benchmark::DoNotOptimize(out.written);
    }
}
BENCHMARK(BM_Import8BitAndSave)->Unit(benchmark::kMillisecond);

// The capture road: a 32-bit capture, one palette choice, AssignBitmap and SaveToStream.
void BM_CaptureToGif(benchmark::State& state)
{
    const auto reduction = static_cast<TColorReduction>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap capture = Screenshot();
        state.ResumeTiming();
        TGIFImage image;
        image.ColorReduction = reduction;
        image.AssignBitmap(capture);
        CountingStream out;
        image.SaveToStream(out);
        benchmark::DoNotOptimize(out.written);
    }
}
BENCHMARK(BM_CaptureToGif)
    ->Arg(static_cast<int>(TColorReduction::OptimizedWithSystemColors))
    ->Arg(static_cast<int>(TColorReduction::Halftone256))
    ->Arg(static_cast<int>(TColorReduction::SystemGray4))
    ->Arg(static_cast<int>(TColorReduction::BlackWhite))
    ->Arg(static_cast<int>(TColorReduction::Netscape216))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
