// tpoly.cpp -- affine textured triangles into Virtual: Tscan walks edges, Tpoly fills rows
//
// Every running value is a single-precision sum, one addition per row or per pixel, and
// ceil sees that value: the pixels depend on each rounding, so nothing here is reordered,
// fused or turned into fixed point. A single-precision add or divide gives the same bits as
// the double one rounded to single, so the arithmetic stays in float. This is the form that
// every faster one (tpoly_forms.h) is held against.
#include "raster/tpoly.h"

#include <cmath>

#include "raster/buffers.h"
#include "raster/tpoly_forms.h"
#include "raster/tpoly_tables.h"

void Tscan(int16_t xi, int16_t yi, int16_t txi, int16_t tyi, int16_t xf, int16_t yf,
           int16_t txf, int16_t tyf, int16_t e)
{
    // differences taken wider than 16 bits: an edge may span the whole 16-bit range
    const float dy = float(int32_t(yf) - yi);
    const float dx = float(int32_t(xf) - xi);
    const float dtx = float(int32_t(txf) - txi);
    const float dty = float(int32_t(tyf) - tyi);
    if (dy == 0)
        return;  // a horizontal edge writes no row
    Tedge* table = e == 1 ? Tedge1 : Tedge2;
    float xx = xi, tx = txi, ty = tyi;
    const float m = dx / dy, mtx = dtx / dy, mty = dty / dy;
    for (int32_t y = yi; y <= yf; y++) {
        if (y >= 0 && y < tedge_rows)  // rows outside the table are walked, not stored
            table[y] = {ceil_to_int16(xx), ceil_to_int16(tx), ceil_to_int16(ty)};
        xx += m;
        tx += mtx;
        ty += mty;
    }
}

void Tpoly(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
           int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
           int16_t txn)
{
    tp[0] = {x1, y1, tx1, ty1};
    tp[1] = {x2, y2, tx2, ty2};
    tp[2] = {x3, y3, tx3, ty3};
    const corner_ranks r = rank_by_row(tp);
    const Tpoint& top = tp[r.min];
    const Tpoint& mdl = tp[r.mid];
    const Tpoint& bot = tp[r.max];
    if (tpoly_drawn_faster(top, mdl, bot, txn))
        return;

    // the long edge into Tedge1, the two short ones into Tedge2
    Tscan(top.x, top.y, top.tx, top.ty, bot.x, bot.y, bot.tx, bot.ty, 1);
    Tscan(top.x, top.y, top.tx, top.ty, mdl.x, mdl.y, mdl.tx, mdl.ty, 2);
    Tscan(mdl.x, mdl.y, mdl.tx, mdl.ty, bot.x, bot.y, bot.tx, bot.ty, 2);

    // Rows from the top corner's up to, not including, the bottom corner's; a row runs from
    // the left end's column up to, not including, the right end's. Only the viewport's rows
    // and columns are stored; columns left of it still advance the sums.
    const int32_t tex_base = (int32_t(txn) - 1) * texture_size;
    for (int32_t y = top.y; y < bot.y; y++) {
        if (y < 0 || y >= viewport_height)
            continue;
        const Tedge& e1 = Tedge1[y];
        const Tedge& e2 = Tedge2[y];
        const Tedge& left = e1.x < e2.x ? e1 : e2;
        const Tedge& right = e1.x < e2.x ? e2 : e1;

        const float dx = float(int32_t(right.x) - left.x);
        const float dtx = float(int32_t(right.u) - left.u);
        const float dty = float(int32_t(right.v) - left.v);
        if (dx == 0)
            continue;  // a row of zero width: no pixel, no division
        const float mtx = dtx / dx, mty = dty / dx;
        float tx = left.u, ty = left.v;
        for (int32_t x = left.x; x < right.x && x < viewport_width; x++) {
            if (x >= 0) {
                const int32_t ofs = int32_t(std::ceil(double(ty))) * 64 +
                                    int32_t(std::ceil(double(tx)));
                Virtual[x * viewport_height + y] = textable[texel_index(tex_base + ofs)];
            }
            tx += mtx;
            ty += mty;
        }
    }
}
