// tpoly_sums.h -- n single-precision additions of one step, taken binade by binade
#pragma once

#include <cstdint>

// Runs of adds side by side, each lane its own: s[l] after n[l] times s ← s + m[l]
// (n[l] ≥ 0), each sum rounded to single precision, bit for bit what the loop would give, in
// a few steps per binade. Used by Tscan for rows above the table and by Tpoly for columns
// left of the viewport. Eight lanes or sixteen: the runs of a vector take as long as its
// longest, and the vectors' steps interleave. The AVX2 form runs eight to a vector; its
// caller checks that the machine has AVX2.
void repeated_sums(float (&s)[8], const float (&m)[8], const int32_t (&n)[8]);
void repeated_sums(float (&s)[16], const float (&m)[16], const int32_t (&n)[16]);
void repeated_sums_avx2(float (&s)[8], const float (&m)[8], const int32_t (&n)[8]);
void repeated_sums_avx2(float (&s)[16], const float (&m)[16], const int32_t (&n)[16]);
// Sixty-four lanes, eight vectors interleaved: for many runs at once, whose rounds then
// overlap instead of waiting on each other.
void repeated_sums(float (&s)[64], const float (&m)[64], const int32_t (&n)[64]);
void repeated_sums_avx2(float (&s)[64], const float (&m)[64], const int32_t (&n)[64]);
// One run alone (the baseline form).
float repeated_sum(float s, float m, int32_t n);
