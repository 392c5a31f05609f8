// tpoly_sums.h -- n single-precision additions of one step, taken binade by binade
#pragma once

#include <cstdint>

// Eight runs of adds side by side, each lane its own: s[l] after n[l] times s ← s + m[l]
// (n[l] ≥ 0), each sum rounded to single precision, bit for bit what the loop would give, in
// a few steps per binade. Used by Tscan for rows above the table and by Tpoly for columns
// left of the viewport. The AVX2 form runs the eight in one vector; its caller checks that
// the machine has AVX2.
void repeated_sums(float (&s)[8], const float (&m)[8], const int32_t (&n)[8]);
void repeated_sums_avx2(float (&s)[8], const float (&m)[8], const int32_t (&n)[8]);
