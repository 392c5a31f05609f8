// window_icon.h -- the window's icon, drawn from the default scene at build time (y3d-icon)
#pragma once

#include <cstdint>

constexpr int host_window_icon_size = 64;
// RGBA, row by row; transparent around the cube.
extern const uint8_t host_window_icon[host_window_icon_size * host_window_icon_size * 4];
