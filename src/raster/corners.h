// corners.h -- the rules that Poly and Tpoly share: which corner is top, middle and bottom,
// and how a running edge value is kept in 16 bits
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The top, middle and bottom corner of three, as indexes.
struct corner_ranks {
    int16_t min, mid, max;
};

// Corners ranked by row: corner 1 is the candidate on a tie; corner 2 replaces it only when
// strictly beyond. Any corner type with a row `y`.
template <typename Corner>
inline corner_ranks rank_by_row(const Corner (&c)[3])
{
    int16_t min = c[0].y < c[1].y ? 0 : 1;
    if (c[min].y > c[2].y)
        min = 2;
    int16_t max = c[0].y > c[1].y ? 0 : 1;
    if (c[max].y < c[2].y)
        max = 2;
    return {min, int16_t(3 - min - max), max};
}

// The ceiling of a running sum, kept in 16 bits: a value carried past them stays at the
// limit (converting a float beyond int16_t would be undefined).
inline int16_t ceil_to_int16(float running)
{
    const double c = std::ceil(double(running));
    return int16_t(std::clamp(c, -32768.0, 32767.0));
}
