// DecodeWithGiflib (Decoders.h): the one decoder that is a library, not a
// program, and the only file here that needs giflib's header.
#include "Decoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace lv::test {

namespace {

struct MemoryReader {
    const std::vector<std::uint8_t>* data;
    std::size_t pos;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->data->size() - reader->pos;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(out, reader->data->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

} // namespace

DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& file)
{
    DecodedGif result;
    MemoryReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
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

} // namespace lv::test
