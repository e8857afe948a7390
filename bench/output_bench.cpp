// The capture writers on a full-HD capture, each beside its yardstick:
// WriteJpegFile at quality 80 against libjpeg-turbo's cjpeg (-quality 80
// -dct float) on the same pixels, and WriteBmpFile against writing the same
// number of bytes to a file.
#include "output/BmpWriter.h"
#include "output/JpegWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp below passes this on, so cjpeg runs with the same environment as the benchmark;
// POSIX leaves the declaration to the program.
extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Something like a desktop: flat panels, gradients, and text-like dots.
const lv::Bitmap& capture()
{
    // Built once, on the first call; later calls return the same bitmap, so the writers that use
    // it get identical pixels.
    static const lv::Bitmap bitmap = [] {
        lv::Bitmap b(kWidth, kHeight, lv::PixelFormat::Bits32, true);
        unsigned seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = b.row(y);
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = row + 4 * x;
                // A linear congruential step from a fixed seed: unsigned overflow wraps, so each
                // run draws the same picture. It steps for every pixel, used or not, which ties
                // the noise to the position alone.
                seed = seed * 1103515245u + 12345u;
                // Cells of 7 by 11 pixels form diagonal bands, one in five: x = 14, y = 33 gives 2
                // + 3 = 5, a band cell. About a quarter of its pixels turn dark. Bits 16 and 17
                // are taken because the lowest bits of such a generator repeat quickly.
                const bool text = ((x / 7 + y / 11) % 5 == 0) && ((seed >> 16) & 3) == 0;
                if (y < 40) { // title bar gradient
                    // No wrap here: x / 16 is at most 119, so blue ends at 239, and green ends at
                    // 60 + 39 = 99.
                    p[0] = static_cast<std::uint8_t>(120 + x / 16);
                    p[1] = static_cast<std::uint8_t>(60 + y);
                    p[2] = 30;
                } else if (x < 300) { // side panel
                    p[0] = p[1] = p[2] = text ? 20 : 235;
                } else { // document with a picture in it
                    const bool picture = x > 1200 && y > 300 && y < 800;
                    // The casts keep the low eight bits, so the picture is full of jumps: x =
                    // 1201, y = 301 gives 3904, stored as 64.
                    p[0] = picture ? static_cast<std::uint8_t>(x * 3 + y) : (text ? 0 : 255);
                    p[1] = picture ? static_cast<std::uint8_t>(y * 2) : (text ? 0 : 255);
                    p[2] = picture ? static_cast<std::uint8_t>(x ^ y) : (text ? 0 : 250);
                }
                p[3] = 0;
            }
        }
        return b;
    }();
    return bitmap;
}

std::string scratchPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("lv_bench_" + name)).string();
}

void BM_WriteJpegFile_q80(benchmark::State& state)
{
    const std::string path = scratchPath("capture.jpg");
    for (auto _ : state)
        lv::WriteJpegFile(capture(), 80, path);
    // Counted as three bytes a pixel, 6,220,800 a capture, although the bitmap holds four;
    // BM_Cjpeg_q80_float counts the same, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
    std::filesystem::remove(path);
}

// cjpeg reads the same pixels as a PPM and writes a JPEG file; process start included.
void BM_Cjpeg_q80_float(benchmark::State& state)
{
    const std::string in = scratchPath("capture.ppm");
    const std::string out = scratchPath("cjpeg.jpg");
    {
        // The PPM is written before the timed loop, so the conversion costs cjpeg's figure
        // nothing.
        std::FILE* f = std::fopen(in.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write the PPM");
            return;
        }
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = capture().row(y);
            for (int x = 0; x < kWidth; ++x) {
                // The bitmap keeps blue first and a fourth byte that is dropped; PPM wants red,
                // green, blue.
                rgb[3 * x] = row[4 * x + 2];
                rgb[3 * x + 1] = row[4 * x + 1];
                rgb[3 * x + 2] = row[4 * x];
            }
            std::fwrite(rgb.data(), 1, rgb.size(), f);
        }
        std::fclose(f);
    }
    std::vector<std::string> args = {"cjpeg", "-quality", "80", "-dct", "float", "-outfile", out, in};
    // Holds pointers into the strings of args, which must therefore stay alive and unchanged until
    // the last spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        // Searches PATH and returns an error number. A cjpeg that cannot be started may instead
        // show up as a child that exits with 127, which the status check catches.
        if (posix_spawnp(&pid, "cjpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot run cjpeg");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit code means something only after a normal exit, so a child killed by a signal
        // counts as failed too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cjpeg failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

void BM_WriteBmpFile_32(benchmark::State& state)
{
    const std::string path = scratchPath("capture.bmp");
    for (auto _ : state)
        lv::WriteBmpFile(capture(), path);
    // 54 + 1920 * 1080 * 4 = 8,294,454 bytes, exactly what BM_CopyBytesToFile writes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (54 + kWidth * kHeight * 4));
    std::filesystem::remove(path);
}

// The floor for a BMP file: create it and write as many bytes in one piece.
void BM_CopyBytesToFile(benchmark::State& state)
{
    const std::string path = scratchPath("copy.bin");
    const std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(kWidth) * kHeight * 4, 0x5A);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure as well, since the bytes must go out in one call.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("cannot write the file");
            if (fd >= 0)
                ::close(fd);
            break;
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_WriteJpegFile_q80)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is essential here: the work happens in a child process, which this process's own
// CPU time would leave out.
BENCHMARK(BM_Cjpeg_q80_float)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBmpFile_32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyBytesToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
