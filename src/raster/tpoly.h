// tpoly.h -- affine textured triangles into Virtual, through two edge tables
#pragma once

#include <cstdint>

#include "raster/tpoly_forms.h"
#include "raster/tpoly_tables.h"

// Walks one edge from its upper corner down to yf (both rows included) into Tedge1 (e = 1)
// or Tedge2 (any other e). Rows outside 0..199 are not stored; the sums still run over them.
void Tscan(int16_t xi, int16_t yi, int16_t txi, int16_t tyi, int16_t xf, int16_t yf,
           int16_t txf, int16_t tyf, int16_t e);

// Fills one triangle of Virtual from texture txn (1..6); corners in any order and winding.
// Called by drawfaces. Top row in, bottom row out; left column in, right column out.
// Only the 160 × 100 viewport is written; what lands there is what the whole triangle
// would put there. The current form of tpoly_forms.h may draw it instead: the same bytes.
void Tpoly(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
           int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
           int16_t txn);

// Tpoly in the given form, whatever the current one (tests and benchmarks compare them);
// the form must be available.
inline void Tpoly_form(tpoly_form form, int16_t x1, int16_t y1, int16_t tx1, int16_t ty1,
                       int16_t x2, int16_t y2, int16_t tx2, int16_t ty2, int16_t x3, int16_t y3,
                       int16_t tx3, int16_t ty3, int16_t txn)
{
    const tpoly_form was = tpoly_current_form();
    if (form == was) {
        Tpoly(x1, y1, tx1, ty1, x2, y2, tx2, ty2, x3, y3, tx3, ty3, txn);
        return;
    }
    tpoly_use_form(form);
    Tpoly(x1, y1, tx1, ty1, x2, y2, tx2, ty2, x3, y3, tx3, ty3, txn);
    tpoly_use_form(was);
}
