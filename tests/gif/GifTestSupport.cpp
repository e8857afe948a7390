#include "GifTestSupport.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lv::gif::test {

namespace {

struct MemoryReader {
    const Bytes* data;
    std::size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->data->size() - reader->pos;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(out, reader->data->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

} // namespace

DecodedGif DecodeWithGiflib(const Bytes& file)
{
    DecodedGif result;
    MemoryReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open: " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot decode: " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.screenWidth = gif->SWidth;
    result.screenHeight = gif->SHeight;
    result.frames = gif->ImageCount;
    if (gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        result.width = frame.ImageDesc.Width;
        result.height = frame.ImageDesc.Height;
        result.interlaced = frame.ImageDesc.Interlace;
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (map)
            for (int i = 0; i < map->ColorCount; ++i) {
                result.palette.push_back(map->Colors[i].Red);
                result.palette.push_back(map->Colors[i].Green);
                result.palette.push_back(map->Colors[i].Blue);
            }
        const std::size_t n = static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height);
        result.indices.assign(frame.RasterBits, frame.RasterBits + n);
    }
    DGifCloseFile(gif, &error);
    return result;
}

bool DecodeWithImageMagick(const Bytes& file, Bytes& rgb, std::string& error)
{
    char dir[] = "/tmp/lv-gif-im-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        error = "mkdtemp failed";
        return false;
    }
    const std::string gifPath = std::string(dir) + "/in.gif";
    const std::string rgbPath = std::string(dir) + "/out.rgb";
    {
        std::ofstream out(gifPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // Argument vector, no shell: the paths go to convert as they are.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string target = "rgb:" + rgbPath;
        ::execlp("convert", "convert", gifPath.c_str(), "-depth", "8", target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok) {
        std::ifstream in(rgbPath, std::ios::binary);
        rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        error = "convert failed with status " + std::to_string(status);
    }
    std::filesystem::remove_all(dir);
    return ok;
}

RasterData ParseRaster(const Bytes& data, std::size_t offset)
{
    RasterData r;
    std::size_t pos = offset;
    r.minCodeSize = data.at(pos++);
    for (;;) {
        const int count = data.at(pos++);
        if (count == 0)
            break;
        r.blockSizes.push_back(count);
        r.codeBytes.insert(r.codeBytes.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
            data.begin() + static_cast<std::ptrdiff_t>(pos + static_cast<std::size_t>(count)));
        pos += static_cast<std::size_t>(count);
    }
    r.endOffset = pos;

    // Read codes as a decoder does: the width grows when the next free code
    // reaches 2^width (up to 12), and falls back after each Clear code.
    const int clear = 1 << r.minCodeSize;
    const int eoi = clear + 1;
    int width = r.minCodeSize + 1;
    int next = clear + 2;
    bool firstAfterClear = true;
    std::size_t bit = 0;
    const std::size_t totalBits = r.codeBytes.size() * 8;
    while (bit + static_cast<std::size_t>(width) <= totalBits) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((r.codeBytes[bit / 8] >> (bit % 8)) & 1) << i;
        r.codes.push_back({code, width});
        if (code == eoi)
            break;
        if (code == clear) {
            width = r.minCodeSize + 1;
            next = clear + 2;
            firstAfterClear = true;
            continue;
        }
        if (firstAfterClear) {
            firstAfterClear = false;
            continue;
        }
        if (next < 4096)
            ++next;
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return r;
}

std::size_t LimitedStream::write(const void* data, std::size_t count)
{
    const std::size_t room = data_.size() < limit_ ? limit_ - data_.size() : 0;
    const std::size_t n = std::min(room, count);
    const auto* p = static_cast<const std::uint8_t*>(data);
    data_.insert(data_.end(), p, p + n);
    return n;
}

std::uint64_t Fnv1a(const Bytes& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

TGIFColor TestColor(int index)
{
    // Distinct for every index: red and green carry the index, blue its complement.
    const auto i = static_cast<std::uint8_t>(index);
    return MakeGIFColor(i, static_cast<std::uint8_t>(i * 7 + 3), static_cast<std::uint8_t>(255 - i));
}

std::unique_ptr<TGIFSubImage> MakeFrame(TGIFImage& image, int width, int height, int colors, std::uint32_t seed)
{
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->SetPlacement(0, 0, width, height);
    for (int i = 0; i < colors; ++i)
        frame->ColorMap().AppendColor(TestColor(i));
    std::uint32_t state = seed;
    auto random = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto& px = frame->PixelIndices();
    std::size_t i = 0;
    while (i < px.size()) {
        // Alternate stretches of noise and runs of one index.
        const std::size_t len = 1 + random() % 40;
        const bool run = (random() & 1) != 0;
        const auto value = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
        for (std::size_t k = 0; k < len && i < px.size(); ++k, ++i)
            px[i] = run ? value : static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
    }
    return frame;
}

Bytes Save(TGIFImage& image)
{
    lv::MemoryStream stream;
    image.SaveToStream(stream);
    return stream.data();
}

std::string HexBytes(const Bytes& bytes, std::size_t from, std::size_t count)
{
    std::string s;
    char buf[4];
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (!s.empty())
            s += ' ';
        s += buf;
    }
    return s;
}

} // namespace lv::gif::test
