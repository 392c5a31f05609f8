// dgroup.h -- where the buffers that the video BIOS reads lie in the data segment
#pragma once

#include <cstdint>

constexpr uint16_t dgroup_pal_array = 0x0000;     // Pal_Array, 768 bytes
constexpr uint16_t dgroup_level_header = 0x0400;  // the level header with its palette
constexpr uint16_t dgroup_toolkit_palette = 0x0800;  // y3d-toolkit's palette, 768 bytes
