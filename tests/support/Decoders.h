#pragma once
// Independent witnesses: pictures our writers made, decoded by someone else's
// code (ImageMagick, libjpeg-turbo's djpeg, giflib, python3's zlib) rather
// than by ours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::test {

// A decoded picture: width, height and RGB bytes.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // red, green, blue, top row first
    const std::uint8_t* at(int x, int y) const { return pixels.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
};

// These raise std::runtime_error with the decoder's message when it refuses the file.
Rgb DecodeWithImageMagick(const std::string& path);
// The same for a file held in memory; `suffix` (".gif") names its kind.
Rgb DecodeWithImageMagick(const std::vector<std::uint8_t>& file, const std::string& suffix);
Rgb DecodeWithDjpeg(const std::string& path);
// A PNG read by a few lines of python3 over its zlib, without libpng: every
// chunk's checksum checked, IEND last, and only 8-bit RGB without interlace
// accepted, so that anything else our writer might make is refused.
Rgb DecodeRgbPngWithPython(const std::string& path);
// Parses a binary PPM (P6, maxval 255) held in memory.
Rgb ParsePpm(const std::vector<std::uint8_t>& ppm);

// The first frame of a GIF as giflib reads it: the screen, the frame's size,
// its colour table (r, g, b triplets) and its pixel indices.
struct DecodedGif {
    int screenWidth = 0;
    int screenHeight = 0;
    int frames = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> indices;
};
// Fails the test (and returns what it got so far) on any giflib error.
DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& file);

// Every frame of an animated GIF as giflib reads it, drawn over the frames
// before it the way a player draws them (disposal 0 and 1: left in place;
// transparent pixels show what was there): the picture after each frame, its
// delay in centiseconds, and the loop count of the NETSCAPE2.0 extension
// (-1 when there is none).
struct DecodedAnimation {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<Rgb> pictures;
    std::vector<int> delays;
    std::vector<bool> transparent;      // per frame: a transparent index is set
    std::vector<bool> localTable;       // per frame: the frame has its own colour table
    std::vector<std::array<int, 4>> rects; // per frame: left, top, width, height
    int loopCount = -1;
};
// Fails the test (and returns what it got so far) on any giflib error.
DecodedAnimation DecodeAnimationWithGiflib(const std::vector<std::uint8_t>& file);

} // namespace lv::test
