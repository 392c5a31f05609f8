// tpoly_tables.h -- what Tpoly keeps while it draws: its corners (the edge tables: tedge.h),
// and the rules that its forms share
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/buffers.h"
#include "raster/tedge.h"

// One corner as Tpoly keeps it: screen column and row, texture column and row.
struct Tpoint {
    int16_t x, y, tx, ty;
};

// The corners of the current call, in the order given.
extern Tpoint tp[3];

// The top, middle and bottom corner of three, as indexes.
struct tpoly_ranks {
    int16_t min, mid, max;
};
// Corners ranked by row: corner 1 is the candidate on a tie; corner 2 replaces it only when
// strictly beyond.
inline tpoly_ranks tpoly_rank(const Tpoint (&c)[3])
{
    int16_t min = c[0].y < c[1].y ? 0 : 1;
    if (c[min].y > c[2].y)
        min = 2;
    int16_t max = c[0].y > c[1].y ? 0 : 1;
    if (c[max].y < c[2].y)
        max = 2;
    return {min, int16_t(3 - min - max), max};
}

// A table entry keeps 16 bits; a ceiling carried past them by the sums stays at the limit.
inline int16_t tedge_value(float running)
{
    const double c = std::ceil(double(running));
    return int16_t(std::clamp(c, -32768.0, 32767.0));
}

// Inside the texture table a texel is read where it lies; outside, where it wraps into it.
inline int32_t texel_index(int32_t offset)
{
    constexpr int32_t size = texture_count * texture_size;
    if (offset >= 0 && offset < size)
        return offset;
    offset %= size;
    return offset < 0 ? offset + size : offset;
}
