// The fixed palettes of the colour reduction.
#include "gif/ColorReduction.h"

#include <array>

namespace lv::gif {

namespace {

// Our stand-in for the display's twenty static colours, low ten then high ten.
constexpr std::array<TPaletteEntry, 20> kSystemColors{{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
    {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

TPaletteEntry gray(int v)
{
    const auto c = static_cast<std::uint8_t>(v);
    return {c, c, c};
}

} // namespace

TPalette BuildSystemPalette()
{
    return TPalette(kSystemColors.begin(), kSystemColors.end());
}

TPalette BuildGrayRampPalette()
{
    TPalette palette;
    palette.reserve(256);
    for (int i = 0; i < 256; ++i)
        palette.push_back(gray(i));
    return palette;
}

TPalette BuildBlackWhitePalette()
{
    return {gray(0), gray(255)};
}

TPalette BuildSystemGray4Palette()
{
    return {gray(0), gray(128), gray(192), gray(255)};
}

TPalette BuildNetscapePalette()
{
    TPalette palette;
    palette.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back({static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                    static_cast<std::uint8_t>(51 * b)});
    return palette;
}

TPalette BuildHalftonePalette()
{
    TPalette palette;
    palette.reserve(256);
    palette.insert(palette.end(), kSystemColors.begin(), kSystemColors.begin() + 10);
    const TPalette cube = BuildNetscapePalette();
    palette.insert(palette.end(), cube.begin(), cube.end());
    // Twenty greys evenly spread between black and white; none is a step of
    // the cube (a multiple of 51) or a system grey (128, 192).
    for (int i = 1; i <= 20; ++i)
        palette.push_back(gray((i * 255 + 10) / 21));
    palette.insert(palette.end(), kSystemColors.begin() + 10, kSystemColors.end());
    return palette;
}

} // namespace lv::gif
