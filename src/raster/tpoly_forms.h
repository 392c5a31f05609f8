// tpoly_forms.h -- the faster forms of Tpoly, and the port's own ways of drawing a triangle
#pragma once

#include <cstdint>

#include "raster/buffers.h"
#include "raster/tpoly_tables.h"

// The forms that draw a triangle. Each writes the same bytes as the plain one (tpoly.cpp,
// every row and pixel walked); `scalar` takes rows above the tables and columns left of the
// viewport in closed form (tpoly_sums.h); the lane forms take the common case (every corner
// inside the viewport and its texture, txn 1..6) a row per SIMD lane, and clip any other
// triangle row by row.
enum class tpoly_form : uint8_t { plain, scalar, sse2, avx2 };
constexpr tpoly_form tpoly_forms[] = {tpoly_form::plain, tpoly_form::scalar, tpoly_form::sse2,
                                      tpoly_form::avx2};
const char* tpoly_form_name(tpoly_form form);
// Whether this machine (and this build) can run the form.
bool tpoly_form_available(tpoly_form form);
// The form Tpoly uses: the widest that the build and the machine have, unless told otherwise.
tpoly_form tpoly_current_form();
// Makes Tpoly use `form` (tests and benchmarks force each narrower form); false, and
// nothing changed, when it is not available.
bool tpoly_use_form(tpoly_form form);

// Tpoly's triangle, its corners stored in tp and ranked, in the current form: true when
// that form drew it (tables and Virtual as the plain form leaves them), false when the
// form is the plain one, which Tpoly then runs itself.
bool tpoly_drawn_faster(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn);

// What Tpoly writes on each viewport row, exactly: its run of columns, clipped to the
// viewport. Only the corners' rows and columns matter; the edge tables are not touched.
void Tpoly_runs(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                Tspan (&runs)[viewport_height]);
// Tpoly in the current form, drawing row y only on columns limits[y].left .. right − 1 of
// its run: those pixels as Tpoly writes them, no other.
void Tpoly_limited(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
                   int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
                   int16_t txn, const Tspan (&limits)[viewport_height]);
