// transpose16.h -- a 16 × 16 block of bytes transposed in vectors: between the column-major
// viewport and rows of pixels
#pragma once

#include <cstdint>

typedef uint8_t bytes16 __attribute__((vector_size(16)));

// Four rounds of interleaving row i with row i + 8 (vectors of the generic kind, SSE2 on
// x86-64): afterwards r[j] holds byte j of every row, in row order.
inline void transpose16(bytes16 (&r)[16])
{
    for (int round = 0; round < 4; round++) {
        bytes16 o[16];
        for (int i = 0; i < 8; i++) {
            // the form of shuffle that both GCC and clang know
            o[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20,
                                               5, 21, 6, 22, 7, 23);
            o[2 * i + 1] = __builtin_shufflevector(r[i], r[i + 8], 8, 24, 9, 25, 10, 26, 11, 27,
                                                   12, 28, 13, 29, 14, 30, 15, 31);
        }
        for (int i = 0; i < 16; i++)
            r[i] = o[i];
    }
}
