// poly.cpp -- flat-colour triangles straight onto the mode-13h screen, through HLine
#include "raster/poly.h"

#include <cmath>

#include "display/video.h"
#include "raster/corners.h"

Pcorner p[3];
int16_t edge1[200];
int16_t edge2[200];

namespace {

constexpr int screen_width = 320;
constexpr int screen_rows = 200;

int16_t clip_column(int16_t x)
{
    return x < 0 ? int16_t(0) : x > screen_width ? int16_t(screen_width) : x;
}

}  // namespace

// The differences are taken wider than 16 bits: for corners on the screen they are the
// same numbers, and far-off corners cannot overflow.
void scan(int16_t xi, int16_t yi, int16_t xf, int16_t yf, int16_t e)
{
    float dy = float(int32_t(yf) - int32_t(yi));
    float dx = float(int32_t(xf) - int32_t(xi));
    if (dy == 0)
        return;  // a horizontal edge: no row, no division
    int16_t* table = e == 1 ? edge1 : edge2;
    float xx = xi;
    float m = dx / dy;
    // One single-precision addition per row, never recomputed from the row number; rows off
    // the table are walked but not stored, so the rows on it see the same sums.
    for (int y = yi; y <= yf; y++) {
        if (y >= 0 && y < screen_rows)
            table[y] = ceil_to_int16(xx);
        xx = xx + m;
    }
}

void Poly(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t c)
{
    p[0] = {x1, y1};
    p[1] = {x2, y2};
    p[2] = {x3, y3};

    // The same ranking as Tpoly's.
    const corner_ranks r = rank_by_row(p);
    const int16_t min = r.min, mid = r.mid, max = r.max;

    scan(p[min].x, p[min].y, p[max].x, p[max].y, 1);
    scan(p[min].x, p[min].y, p[mid].x, p[mid].y, 2);
    // Rewrites the middle row with the middle corner's exact column.
    scan(p[mid].x, p[mid].y, p[max].x, p[max].y, 2);

    uint8_t col = uint8_t(c);
    // The bottom corner's row is never drawn; equal ends give a zero-width span.
    for (int y = p[min].y; y < p[max].y; y++) {
        if (y < 0 || y >= screen_rows)
            continue;
        int16_t xi, xf;
        if (edge1[y] < edge2[y]) {
            xi = edge1[y];
            xf = edge2[y];
        } else {
            xi = edge2[y];
            xf = edge1[y];
        }
        HLine(int16_t(y), clip_column(xi), clip_column(xf), col);
    }
}
