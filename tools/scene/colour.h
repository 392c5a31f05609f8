// colour.h -- the VGA's 6-bit colours against 8-bit pictures: conversions, dithered
// remapping to a palette, and quantisation of a picture to 256 colours
#pragma once

#include <cstdint>
#include <vector>

#include "png_io.h"
#include "scene_data.h"

namespace y3d::scene {

// 6 bits to 8 with the top bits repeated, so that 63 is 255; >> 2 brings it back.
inline rgb8 to8(const rgb& c)
{
    auto up = [](std::uint8_t v) { return std::uint8_t(v << 2 | v >> 4); };
    return {up(c.r), up(c.g), up(c.b)};
}
// 8 bits to 6 as the DAC takes them: the two low bits dropped.
inline rgb to6(const rgb8& c)
{
    return {std::uint8_t(c[0] >> 2), std::uint8_t(c[1] >> 2), std::uint8_t(c[2] >> 2)};
}

std::vector<rgb8> palette8(const palette& pal);

// Floyd–Steinberg error diffusion, serpentine, onto the palette's nearest colours.
// rgba: four bytes a pixel (alpha ignored), top row first.
std::vector<std::uint8_t> dither_to_palette(const std::vector<std::uint8_t>& rgba, int width,
                                            int height, const palette& pal);

// 256 colours (at most) chosen by libimagequant for all the pictures together, as 6-bit
// values, black among them at index 0; the entries that it leaves unused are black too.
// Throws std::runtime_error.
palette choose_palette(const std::vector<const png_picture*>& pictures);

}  // namespace y3d::scene
