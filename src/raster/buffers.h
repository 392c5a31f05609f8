// buffers.h -- the viewport buffer, its saved background and the texture table
//
// CONVENTIONS
//   Screen and viewport: x grows to the right, y downwards, (0, 0) top left.
//   Virtual   160 × 100 palette indices standing for the screen's top-left corner, stored
//             column by column: pixel (x, y) is byte x × 100 + y.
//   VrtBack   the central 80 × 60 block of the viewport (x 40..119, y 20..79), column by
//             column: pixel (x, y) is byte (x − 40) × 60 + (y − 20).
//   textable  six 64 × 64 textures numbered from 1: texel (u, v) of texture k is byte
//             (k − 1) × 4096 + v × 64 + u.
//   Vertices 1..8, faces 1..12, draw-order slots 1..12 and textures 1..6 count from 1.
#pragma once

#include <cstdint>

constexpr int viewport_width = 160;
constexpr int viewport_height = 100;
constexpr int texture_count = 6;
constexpr int texture_size = 64 * 64;

extern uint8_t Virtual[viewport_width * viewport_height];
extern uint8_t VrtBack[80 * 60];
extern uint8_t textable[texture_count * texture_size];
