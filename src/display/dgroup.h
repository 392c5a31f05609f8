// dgroup.h -- where the buffers that the video BIOS reads lie in the data segment
#pragma once

#include <cstdint>

constexpr uint16_t dgroup_pal_array = 0x0000;     // Pal_Array, 768 bytes
constexpr uint16_t dgroup_level_header = 0x0400;  // the level header with its palette
