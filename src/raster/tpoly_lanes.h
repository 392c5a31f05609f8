// tpoly_lanes.h -- the fast forms of Tpoly's row filling: rows side by side in SIMD lanes
#pragma once

#include <cstdint>

struct Tspan;

namespace tpoly_lanes {

// Tedge1 and Tedge2 again, one row in 16 bytes (x, u, v, 0) as the lanes load them; written
// beside the tables by the edge walk of the lane forms' own case.
extern int32_t edge_rows[2][200][4];

// Rows top .. bottom − 1 from Tedge1 and Tedge2, as the plain filling draws them, for a
// triangle whose corners all lie in the viewport and its texture (txn 1..6). Four rows at a
// time, with SSE2 or with AVX2; the caller checks that the machine has it.
void fill_sse2(int32_t top, int32_t bottom, int16_t txn);
void fill_avx2(int32_t top, int32_t bottom, int16_t txn);
// Any other triangle: rows top .. bottom − 1 (already within the viewport's rows), clipped
// to its columns (and, given `limits`, row y to columns limits[y].left .. right − 1) and
// wrapped into the table as the plain form does.
void fill_clipped_sse2(int32_t top, int32_t bottom, int16_t txn, const Tspan* limits = nullptr);
void fill_clipped_avx2(int32_t top, int32_t bottom, int16_t txn, const Tspan* limits = nullptr);

bool have_sse2();
bool have_avx2();

}  // namespace tpoly_lanes
