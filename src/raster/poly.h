// poly.h -- flat-colour triangles straight onto the mode-13h screen, through HLine
//
// CONVENTIONS
//   Corners in screen columns 0..319 and rows 0..199, any order, either winding.
//   A triangle covers the rows from its top corner's row (included) to its bottom corner's
//   row (excluded), and on each row the columns from the rounded-up left edge (included)
//   to the rounded-up right edge (excluded): the pixels that Tpoly covers for the same
//   corners. Rows, columns and table rows off the screen are left out; what is drawn on
//   the screen is what the whole triangle would put there.
#pragma once

#include <cstdint>

struct Pcorner {
    int16_t x, y;
};

// The corners of the current call, and where its edges cross each screen row: edge1 the
// long edge (top to bottom corner), edge2 the two short ones. Only rows that the current
// call wrote are read.
extern Pcorner p[3];
extern int16_t edge1[200];
extern int16_t edge2[200];

// Toolkit only: the demonstration never calls it. Only the low 8 bits of `c` are drawn.
void Poly(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t c);
// Walks one edge from (xi, yi) down to (xf, yf), yi ≤ yf, one column per row into edge1
// when e is 1, into edge2 otherwise.
void scan(int16_t xi, int16_t yi, int16_t xf, int16_t yf, int16_t e);
