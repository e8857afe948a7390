#pragma once
// Shared pieces of the benchmarks: a stream that only counts, and the kept
// 1920×1080 pictures of bench/images as 32-bit capture bitmaps.
#include "platform/Bitmap.h"
#include "platform/Stream.h"

#include <cstdio>
#include <string>

namespace lv::bench {

// Counts what is written, so the benchmarks measure the encoder and not memory growth.
class CountingStream final : public Stream {
public:
    std::size_t write(const void*, std::size_t count) override
    {
        written += count;
        return count;
    }
    std::size_t read(void*, std::size_t) override { return 0; }
    std::int64_t seek(std::int64_t, SeekOrigin) override { return 0; }
    std::size_t written = 0;
};

// bench/images/NAME.png as a 32-bit capture bitmap, as a screen grab would
// give it; ImageMagick only unpacks the PNG.
inline Bitmap LoadBenchPicture(const std::string& name)
{
    Bitmap b(1920, 1080, PixelFormat::Bits32, true);
    const std::string cmd = "convert '" LV_SOURCE_DIR "/bench/images/" + name + ".png' -depth 8 bgra:-";
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        for (int y = 0; y < b.height(); ++y)
            if (std::fread(b.row(y), 1, 1920 * 4, pipe) != 1920 * 4)
                break;
        ::pclose(pipe);
    }
    return b;
}

} // namespace lv::bench
