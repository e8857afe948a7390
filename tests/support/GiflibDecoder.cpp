// DecodeWithGiflib (Decoders.h): the one decoder that is a library, not a
// program, and the only file here that needs giflib's header.
#include "Decoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace lv::test {

namespace {

// A read position in bytes that the caller owns. giflib keeps a pointer to this struct, so it and
// the bytes must outlive the GIF handle.
struct MemoryReader {
    const std::vector<std::uint8_t>* data;
    std::size_t pos;
};

// The input callback for giflib. It copies at most what is left and returns that number; a result
// below count is how giflib notices that the file ends early.
int readFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->data->size() - reader->pos;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(out, reader->data->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

// Closes the file on every way out of a decoder. Closing also frees the decoded frames, so
// whatever the result needs has to be copied out before the handle goes.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// The whole file as giflib reads it, or null after a test failure that says why.
GifHandle slurp(MemoryReader& reader)
{
    int error = 0;
    // Opening already reads the start of the file, so bytes that are no GIF fail here. The reason
    // comes back in error, as there is no GIF object yet to hold it.
    GifHandle gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open: " << GifErrorString(error);
        return nullptr;
    }
    // Decodes all frames into SavedImages at once; from here on the error code is in the GIF
    // object.
    if (DGifSlurp(gif.get()) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot decode: " << GifErrorString(gif->Error);
        return nullptr;
    }
    return gif;
}

} // namespace

DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& file)
{
    DecodedGif result;
    MemoryReader reader{&file, 0};
    const GifHandle gif = slurp(reader);
    if (!gif)
        return result;
    result.screenWidth = gif->SWidth;
    result.screenHeight = gif->SHeight;
    result.frames = gif->ImageCount;
    if (gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        result.width = frame.ImageDesc.Width;
        result.height = frame.ImageDesc.Height;
        result.interlaced = frame.ImageDesc.Interlace;
        // A frame's own colour table takes precedence over the one for the whole screen. With
        // neither, the palette stays empty.
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (map)
            for (int i = 0; i < map->ColorCount; ++i) {
                result.palette.push_back(map->Colors[i].Red);
                result.palette.push_back(map->Colors[i].Green);
                result.palette.push_back(map->Colors[i].Blue);
            }
        // One byte per pixel without padding between rows. giflib puts interlaced rows back in
        // order, so the interlaced flag does not change how the indices are read.
        const std::size_t n = static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height);
        result.indices.assign(frame.RasterBits, frame.RasterBits + n);
    }
    return result;
}

DecodedAnimation DecodeAnimationWithGiflib(const std::vector<std::uint8_t>& file)
{
    DecodedAnimation result;
    MemoryReader reader{&file, 0};
    const GifHandle gif = slurp(reader);
    if (!gif)
        return result;
    result.screenWidth = gif->SWidth;
    result.screenHeight = gif->SHeight;
    // One canvas serves all frames and starts out black. Each frame draws over it and a copy is
    // kept, so pixels that a frame leaves alone carry over to the next picture.
    Rgb canvas{gif->SWidth, gif->SHeight,
        std::vector<std::uint8_t>(3 * static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight))};
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& frame = gif->SavedImages[f];
        for (int e = 0; e < frame.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = frame.ExtensionBlocks[e];
            // The loop count is not in the block with the name but in the one after it, hence the
            // check that there is a next one. Its bytes are a 1 and then the count, low byte
            // first: 1, 44, 1 means 44 + 256 = 300.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < frame.ExtensionBlockCount) {
                const ExtensionBlock& data = frame.ExtensionBlocks[e + 1];
                if (data.ByteCount >= 3 && data.Bytes[0] == 1)
                    result.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        GraphicsControlBlock control{};
        // A frame without a graphics control block then counts as having no transparent colour.
        // Zero would not do as the default, because it is a valid colour index.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif.get(), f, &control);
        result.delays.push_back(control.DelayTime);
        result.transparent.push_back(control.TransparentColor != NO_TRANSPARENT_COLOR);
        const GifImageDesc& desc = frame.ImageDesc;
        result.localTable.push_back(desc.ColorMap != nullptr);
        result.rects.push_back({desc.Left, desc.Top, desc.Width, desc.Height});
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = frame.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                // Tested before the colour table, so a transparent index may lie beyond the
                // table's end without failing the test.
                if (index == control.TransparentColor)
                    continue;
                if (map == nullptr || index >= map->ColorCount) {
                    ADD_FAILURE() << "frame " << f << " has index " << index << " outside its colour table";
                    continue;
                }
                const int cx = desc.Left + x, cy = desc.Top + y;
                // Parts of a frame beyond the right or bottom edge of the screen are dropped, or
                // they would be written outside the canvas. GIF stores positions unsigned, so the
                // other two edges need no check.
                if (cx >= canvas.width || cy >= canvas.height)
                    continue;
                auto* p = canvas.pixels.data() + 3 * (static_cast<std::size_t>(cy) * canvas.width + cx);
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
        result.pictures.push_back(canvas);
    }
    return result;
}

} // namespace lv::test
