// tpoly.h -- affine textured triangles into Virtual, through two edge tables
#pragma once

#include <cstdint>

#include "raster/buffers.h"
#include "raster/tedge.h"

// One corner as Tpoly keeps it: screen column and row, texture column and row.
struct Tpoint {
    int16_t x, y, tx, ty;
};

// The corners of the current call, in the order given.
extern Tpoint tp[3];

// Walks one edge from its upper corner down to yf (both rows included) into Tedge1 (e = 1)
// or Tedge2 (any other e). Rows outside 0..199 are not stored; the sums still run over them.
void Tscan(int16_t xi, int16_t yi, int16_t txi, int16_t tyi, int16_t xf, int16_t yf,
           int16_t txf, int16_t tyf, int16_t e);

// Fills one triangle of Virtual from texture txn (1..6); corners in any order and winding.
// Called by drawfaces. Top row in, bottom row out; left column in, right column out.
// Only the 160 × 100 viewport is written; what lands there is what the whole triangle
// would put there.
void Tpoly(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
           int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
           int16_t txn);

// The forms that draw a triangle. Each writes the same bytes as the plain one; the lane
// forms take the common case (every corner inside the viewport and its texture, txn 1..6)
// a row per SIMD lane and hand any other triangle to the plain form.
enum class tpoly_form : uint8_t { plain, sse2, avx2 };
constexpr tpoly_form tpoly_forms[] = {tpoly_form::plain, tpoly_form::sse2, tpoly_form::avx2};
const char* tpoly_form_name(tpoly_form form);
// Whether this machine (and this build) can run the form.
bool tpoly_form_available(tpoly_form form);
// The form Tpoly uses: the widest that the build and the machine have, unless told otherwise.
tpoly_form tpoly_current_form();
// Makes Tpoly use `form` (tests and benchmarks force each narrower form); false, and
// nothing changed, when it is not available.
bool tpoly_use_form(tpoly_form form);
// Tpoly in the given form, whatever the current one; the form must be available.
void Tpoly_form(tpoly_form form, int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2,
                int16_t y2, int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3,
                int16_t ty3, int16_t txn);

// What Tpoly writes on each viewport row, exactly: its run of columns, clipped to the
// viewport. Only the corners' rows and columns matter; the edge tables are not touched.
void Tpoly_runs(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                Tspan (&runs)[viewport_height]);
// Tpoly in the current form, drawing row y only on columns limits[y].left .. right − 1 of
// its run: those pixels as Tpoly writes them, no other.
void Tpoly_limited(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
                   int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
                   int16_t txn, const Tspan (&limits)[viewport_height]);
