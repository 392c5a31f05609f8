// tedge.h -- the edge tables that Tpoly writes and its rows' column runs, which Tpoly and
// the files of its faster forms share
#pragma once

#include <cstdint>

// Where one edge crosses one row: the column, and the texture column and row there.
struct Tedge {
    int16_t x, u, v;
};

// Indexed by screen row. Tedge1 takes the long edge, Tedge2 the two short ones; never
// cleared: a call reads only the rows that it has written itself.
constexpr int tedge_rows = 200;
extern Tedge Tedge1[tedge_rows];
extern Tedge Tedge2[tedge_rows];

// Columns left .. right − 1 of one viewport row; nothing where right ≤ left.
struct Tspan {
    int16_t left, right;
};
