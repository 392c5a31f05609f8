// present_transposed.cpp -- the viewport onto the screen, 16 × 16 blocks at a time
#include "app/present_transposed.h"

#include <cstdint>
#include <cstring>

#include "platform/dos.h"
#include "raster/buffers.h"

namespace y3d {

namespace {

// A 16 × 16 block of bytes, transposed: four rounds of interleaving row i with row i + 8
// (in vectors of the generic kind, SSE2 on x86-64).
typedef uint8_t bytes16 __attribute__((vector_size(16)));

void transpose16(bytes16 (&r)[16])
{
    for (int round = 0; round < 4; round++) {
        bytes16 o[16];
        for (int i = 0; i < 8; i++) {
            // the form of shuffle that both GCC and clang know
            o[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                               20, 5, 21, 6, 22, 7, 23);
            o[2 * i + 1] = __builtin_shufflevector(r[i], r[i + 8], 8, 24, 9, 25, 10, 26, 11, 27,
                                                   12, 28, 13, 29, 14, 30, 15, 31);
        }
        for (int i = 0; i < 16; i++)
            r[i] = o[i];
    }
}

}  // namespace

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
