#include "Decoders.h"

#include "Files.h"
#include "Process.h"
#include "TempDir.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace lv::test {

Rgb ParsePpm(const std::vector<std::uint8_t>& ppm)
{
    Rgb rgb;
    int maxval = 0;
    int consumed = 0;
    const std::string head(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ppm.size(), 64)));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &rgb.width, &rgb.height, &maxval, &consumed) != 3 || maxval != 255)
        throw std::runtime_error("not an 8-bit PPM");
    const std::size_t offset = static_cast<std::size_t>(consumed) + 1;
    const std::size_t size = static_cast<std::size_t>(rgb.width) * static_cast<std::size_t>(rgb.height) * 3;
    if (ppm.size() < offset + size)
        throw std::runtime_error("truncated PPM");
    rgb.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(offset), ppm.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return rgb;
}

Rgb DecodeWithImageMagick(const std::string& path)
{
    const RunResult r = RunProgram({"convert", path, "-depth", "8", "ppm:-"});
    if (r.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + path + ": " + r.err);
    return ParsePpm(r.out);
}

Rgb DecodeWithImageMagick(const std::vector<std::uint8_t>& file, const std::string& suffix)
{
    ScratchDir dir;
    const std::string path = dir.path("picture" + suffix);
    WriteFile(path, file);
    return DecodeWithImageMagick(path);
}

Rgb DecodeWithDjpeg(const std::string& path)
{
    const RunResult r = RunProgram({"djpeg", "-ppm", path});
    if (r.exitCode != 0)
        throw std::runtime_error("djpeg cannot read " + path + ": " + r.err);
    return ParsePpm(r.out);
}

} // namespace lv::test
