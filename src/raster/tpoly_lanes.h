// tpoly_lanes.h -- the lane forms of Tpoly: rows side by side in SIMD lanes
#pragma once

#include <cstdint>

#include "raster/tpoly_tables.h"

namespace tpoly_lanes {

// A ranked triangle (top, middle, bottom corner) whose corners all lie in the viewport and
// its texture (txn 1..6): its edges walked into Tedge1 and Tedge2 as Tscan walks them, its
// rows drawn as the plain form draws them, four at a time, with SSE2 or with AVX2; the
// caller checks that the machine has it.
void draw_inside_sse2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn);
void draw_inside_avx2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn);
// Any other triangle with a row in the viewport: its rows there, clipped to the viewport's
// columns (and, given `limits`, row y to columns limits[y].left .. right − 1) and wrapped
// into the table as the plain form does. Only the edge tables' rows 0..99 are written.
void draw_clipped_sse2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn,
                       const Tspan* limits);
void draw_clipped_avx2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn,
                       const Tspan* limits);

bool have_sse2();
bool have_avx2();

}  // namespace tpoly_lanes
