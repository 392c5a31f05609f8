// png_io.h -- PNG files in memory: indexed sheets out, indexed or true-colour pictures in
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d::scene {

using rgb8 = std::array<std::uint8_t, 3>;

struct png_picture {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<std::uint8_t> index;  // indexed: one palette index a pixel, top row first
    std::vector<rgb8> colours;        // indexed: the PNG's palette, 8 bits a component
    std::vector<std::uint8_t> rgba;   // always: four bytes a pixel, top row first
};

// Throws std::runtime_error with libpng's reason when the bytes are not a PNG it reads.
png_picture decode_png(const std::vector<std::uint8_t>& bytes);

// An 8-bit indexed PNG with the given palette (up to 256 colours).
std::vector<std::uint8_t> encode_indexed_png(int width, int height,
                                             const std::vector<std::uint8_t>& index,
                                             const std::vector<rgb8>& colours);

}  // namespace y3d::scene
