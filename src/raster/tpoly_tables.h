// tpoly_tables.h -- what Tpoly keeps while it draws: its corners (the edge tables: tedge.h),
// and the rules that its forms share
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/buffers.h"
#include "raster/corners.h"
#include "raster/tedge.h"

// One corner as Tpoly keeps it: screen column and row, texture column and row.
struct Tpoint {
    int16_t x, y, tx, ty;
};

// The corners of the current call, in the order given.
extern Tpoint tp[3];

// Inside the texture table a texel is read where it lies; outside, where it wraps into it.
inline int32_t texel_index(int32_t offset)
{
    constexpr int32_t size = texture_count * texture_size;
    if (offset >= 0 && offset < size)
        return offset;
    offset %= size;
    return offset < 0 ? offset + size : offset;
}
