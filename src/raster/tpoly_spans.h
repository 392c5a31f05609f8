// tpoly_spans.h -- clipped rows of few texels, drawn a span of one texel at a time
#pragma once

#include <cstdint>

struct Tspan;

namespace tpoly_spans {

// Of rows top .. bottom − 1 (already within the viewport's) of the triangle in Tedge1 and
// Tedge2, clipped to the viewport and, given `limits`, row y to limits[y], draws the rows
// whose texture column and row move by 1/32 a pixel or less together, as the plain form
// draws them: the columns over which both ceilings hold are found in closed form, binade by
// binade, and each such span gets its one texel. Returns the limits under which the other
// rows are still to be drawn, or null when none is left. `avx2`: the machine has AVX2.
const Tspan* fill_few(int32_t top, int32_t bottom, int16_t txn, const Tspan* limits, bool avx2);

// The columns, from a sum s that moves by m a column, over which ceil(s) stays as it is:
// how many of the next `most` adds keep it, each in closed form (`step`: what each adds to
// the bits of s). 0 where the next add must be taken as it stands.
int32_t steady_adds(float s, float m, int32_t most, int32_t& step);

// steady_adds for eight sums at once, a lane each, as the AVX2 form finds eight rows' spans
// side by side (its caller checks that the machine has AVX2).
void steady_adds_avx2(const float (&s)[8], const float (&m)[8], const int32_t (&most)[8],
                      int32_t (&kept)[8], int32_t (&step)[8]);

}  // namespace tpoly_spans
