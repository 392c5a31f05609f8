// bmp_file.h -- fundo.bmp: the uncompressed 8-bit, bottom-up BMP that the background loader
// reads at fixed offsets
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene_data.h"

namespace y3d::scene {

// File header, information header, 256 colours, then the pixels.
inline constexpr std::size_t bmp_pixel_offset = 14 + 40 + 256 * 4;
inline constexpr std::size_t bmp_file_size = bmp_pixel_offset + screen_w * screen_h;
static_assert(bmp_file_size == 65078);

std::vector<std::uint8_t> encode_bmp(const image& img, const palette& pal);

}  // namespace y3d::scene
