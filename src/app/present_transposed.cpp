// present_transposed.cpp -- the viewport onto the screen, 16 × 16 blocks at a time
#include "app/present_transposed.h"

#include <cstdint>
#include <cstring>

#include "platform/dos.h"
#include "raster/buffers.h"
#include "raster/transpose16.h"

namespace y3d {

void present_transposed()
{
    uint8_t* screen = MK_FP(0xA000, 0);
    constexpr int block = 16, whole_rows = viewport_height / block * block;
    for (int y0 = 0; y0 < whole_rows; y0 += block)
        for (int x0 = 0; x0 < viewport_width; x0 += block) {
            bytes16 w[block];
            for (int i = 0; i < block; i++)
                std::memcpy(&w[i], &Virtual[(x0 + i) * viewport_height + y0], block);
            transpose16(w);
            for (int j = 0; j < block; j++)
                std::memcpy(&screen[(y0 + j) * 320 + x0], &w[j], block);
        }
    // the four rows below the last whole block
    for (int y = whole_rows; y < viewport_height; y++)
        for (int x = 0; x < viewport_width; x++)
            screen[y * 320 + x] = Virtual[x * viewport_height + y];
}

}  // namespace y3d
