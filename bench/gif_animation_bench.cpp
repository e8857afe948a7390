// The animated GIF writer on a synthetic screencast of 640×480 at 15 frames a
// second for 10 seconds: text typed into a terminal and a window dragged
// across a wallpaper. Reports the time per frame and the file size.
//   gif_animation_bench [--dump DIR] [benchmark options]
// With --dump it writes the frames as DIR/frame-NNN.ppm and the GIF as
// DIR/lentevisor.gif, for bench/record-size.sh to hand the same frames to
// ImageMagick, and exits.
//   gif_animation_bench --encode|--encode-compact FPS OUT.gif FRAME.ppm...
//   gif_animation_bench --encode-webp|--encode-webp-lossy FPS OUT.webp FRAME.ppm...
// encodes binary PPM frames (maxval 255) taken at FPS in the exact or the
// compact GIF mode, or as a lossless or lossy WebP, for the bench scripts to
// give every writer the very same frames.
#include "gif/GIFAnimationWriter.h"
#include "BenchSupport.h"
#include "platform/Stream.h"
#include "webp/WebPAnimationWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace lv;
using namespace lv::gif;

namespace {

constexpr int kW = 640, kH = 480, kFrames = 150, kFps = 15;

struct Canvas {
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(kW * kH);
    void Fill(int left, int top, int w, int h, std::uint32_t c)
    {
        for (int y = std::max(top, 0); y < std::min(top + h, kH); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, kW); ++x)
                px[static_cast<std::size_t>(y) * kW + x] = c;
    }
};

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(r) << 16);
}

// A 6×10 glyph of character `c`, with two grey levels of antialiasing.
void Glyph(Canvas& canvas, int left, int top, int c, std::uint32_t ink, std::uint32_t soft)
{
    std::uint32_t seed = static_cast<std::uint32_t>(c) * 2654435761u;
    for (int y = 1; y < 9; ++y)
        for (int x = 0; x < 5; ++x) {
            seed = seed * 1103515245u + 12345u;
            const unsigned v = (seed >> 16) % 7;
            if (v < 2)
                canvas.Fill(left + x, top + y, 1, 1, ink);
            else if (v == 2)
                canvas.Fill(left + x, top + y, 1, 1, soft);
        }
}

std::vector<Canvas> MakeScene()
{
    std::vector<Canvas> frames(kFrames);
    const char* text = "$ ls -l /usr/share/doc | head -n 20 && make -j2 all && ctest --output-on-failure -R gif ";
    const std::size_t textLength = std::strlen(text);
    for (int i = 0; i < kFrames; ++i) {
        Canvas& f = frames[static_cast<std::size_t>(i)];
        for (int y = 0; y < kH; ++y) // the wallpaper: a smooth vertical gradient
            f.Fill(0, y, kW, 1, Rgb(20 + y / 8, 40 + y / 6, 90 + y / 5));
        // The terminal: typing two characters a frame, wrapping at 56 columns.
        f.Fill(20, 20, 360, 262, Rgb(48, 48, 48));
        f.Fill(20, 20, 360, 18, Rgb(70, 70, 80));
        f.Fill(22, 40, 356, 240, Rgb(12, 12, 12));
        const int typed = std::min(2 * i, 56 * 20);
        for (int k = 0; k < typed; ++k)
            Glyph(f, 26 + 6 * (k % 56), 44 + 11 * (k / 56), text[static_cast<std::size_t>(k) % textLength],
                Rgb(200, 200, 200), Rgb(110, 110, 110));
        if ((i / 4) % 2 == 0) // the blinking cursor
            f.Fill(26 + 6 * (typed % 56), 44 + 11 * (typed / 56), 6, 10, Rgb(200, 200, 200));
        // The dragged window, from frame 40 to 110.
        const int t = std::clamp(i - 40, 0, 70);
        const int wx = 420 - 4 * t, wy = 300 - t;
        f.Fill(wx, wy, 200, 150, Rgb(90, 90, 90));
        f.Fill(wx + 1, wy + 1, 198, 20, Rgb(50, 90, 160));
        f.Fill(wx + 1, wy + 21, 198, 128, Rgb(245, 245, 240));
        for (int line = 0; line < 9; ++line)
            for (int k = 0; k < 28; ++k)
                Glyph(f, wx + 8 + 6 * k, wy + 28 + 13 * line, k * 7 + line, line == 0 ? Rgb(180, 30, 30) : Rgb(30, 30, 30),
                    Rgb(150, 150, 150));
    }
    return frames;
}

const std::vector<Canvas>& Scene()
{
    static const std::vector<Canvas> scene = MakeScene();
    return scene;
}

std::size_t Record(Stream& out)
{
    TGIFAnimationWriter writer(out, kW, kH);
    const auto& scene = Scene();
    for (int i = 0; i < kFrames; ++i)
        writer.AddFrame({reinterpret_cast<const std::uint8_t*>(scene[static_cast<std::size_t>(i)].px.data()), 4 * kW},
            std::int64_t{i} * 1000000 / kFps);
    writer.Finish(std::int64_t{kFrames} * 1000000 / kFps);
    return writer.FramesWritten();
}

void BM_RecordScreencast640x480(benchmark::State& state)
{
    Scene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        MemoryStream out;
        Record(out);
        bytes = out.data().size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames); // frames a second
}
BENCHMARK(BM_RecordScreencast640x480)->Unit(benchmark::kMillisecond);

int Dump(const std::string& dir)
{
    const auto& scene = Scene();
    std::vector<std::uint8_t> rgb(3 * kW * kH);
    for (int i = 0; i < kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.ppm", i);
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        if (f == nullptr)
            return 1;
        for (std::size_t p = 0; p < scene[static_cast<std::size_t>(i)].px.size(); ++p) {
            const std::uint32_t c = scene[static_cast<std::size_t>(i)].px[p];
            rgb[3 * p] = static_cast<std::uint8_t>(c >> 16);
            rgb[3 * p + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[3 * p + 2] = static_cast<std::uint8_t>(c);
        }
        std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
    FileStream out(dir + "/lentevisor.gif");
    Record(out);
    return 0;
}

// One binary PPM with maxval 255 as 32-bit rows; false when it is not one.
bool ReadPpm(const char* path, int& width, int& height, std::vector<std::uint32_t>& px)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    int maxval = 0;
    const bool ok = std::fscanf(f, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 && std::fgetc(f) != EOF;
    std::vector<std::uint8_t> rgb(ok ? 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0);
    const bool read = ok && std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    std::fclose(f);
    px.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return read;
}

using WriterMaker = std::function<std::unique_ptr<IAnimationWriter>(Stream&, int width, int height)>;

int Encode(int fps, const char* out, int count, char** frames, const WriterMaker& make)
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    if (count < 1 || fps < 1 || !ReadPpm(frames[0], width, height, px))
        return 1;
    FileStream file(out);
    const std::unique_ptr<IAnimationWriter> writer = make(file, width, height);
    for (int i = 0; i < count; ++i) {
        int w = 0, h = 0;
        if (!ReadPpm(frames[i], w, h, px) || w != width || h != height)
            return 1;
        writer->AddFrame({reinterpret_cast<const std::uint8_t*>(px.data()), 4 * static_cast<std::size_t>(width)},
            std::int64_t{i} * 1000000 / fps);
    }
    writer->Finish(std::int64_t{count} * 1000000 / fps);
    return 0;
}

WriterMaker Gif(TGIFQuality quality)
{
    return [quality](Stream& file, int width, int height) {
        return std::make_unique<TGIFAnimationWriter>(file, width, height, quality);
    };
}

WriterMaker WebP(webp::TWebPCompression compression)
{
    return [compression](Stream& file, int width, int height) {
        return std::make_unique<webp::TWebPAnimationWriter>(file, width, height, compression);
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return Dump(argv[2]);
    const std::pair<const char*, WriterMaker> modes[] = {
        {"--encode", Gif(TGIFQuality::Exact)},
        {"--encode-compact", Gif(TGIFQuality::Compact)},
        {"--encode-webp", WebP(webp::TWebPCompression::Lossless)},
        {"--encode-webp-lossy", WebP(webp::TWebPCompression::Lossy)},
    };
    for (const auto& [mode, make] : modes)
        if (argc >= 5 && std::strcmp(argv[1], mode) == 0)
            return Encode(std::atoi(argv[2]), argv[3], argc - 4, argv + 4, make);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
