// colour.h -- the VGA's 6-bit colours against 8-bit pictures: conversions, dithered
// remapping to a palette, and quantisation of a picture to 256 colours
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/dac_colour.h"
#include "png_io.h"
#include "scene_data.h"

namespace y3d::scene {

// 6 bits to 8 as y3d-demo shows them (platform/host/dac_colour.h), so that an exported
// texture and a screenshot carry the same colours; to6 gives each back exactly.
inline rgb8 to8(const rgb& c)
{
    return {dac_to_8bit(c.r), dac_to_8bit(c.g), dac_to_8bit(c.b)};
}
// 8 bits to the nearest 6-bit level.
inline rgb to6(const rgb8& c)
{
    return {dac_from_8bit(c[0]), dac_from_8bit(c[1]), dac_from_8bit(c[2])};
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
