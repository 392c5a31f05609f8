// tpoly_sums.h -- n single-precision additions of one step, taken binade by binade
#pragma once

#include <cstdint>

// The value of s after n times s ← s + m (n ≥ 0), each sum rounded to single precision,
// bit for bit; what the loop would give, in a few steps per binade. Used by Tscan for rows
// above the table and by Tpoly for columns left of the viewport.
float repeated_sum(float s, float m, int64_t n);
