// overdraw.h -- drawing only what nearer faces leave: the uncovered form of drawfaces
#pragma once

#include <cstdint>

#include "render3d/object.h"

// The faces that passed drawfaces' tests, farthest first, each with Tpoly's 13 arguments in
// order.
struct face_call {
    int16_t a[13];
};
struct face_calls {
    face_call call[face_count];
    int n = 0;
};

// Draws the faces into Virtual as Tpoly would one after the other, farthest first, leaving
// the same picture. Where it pays (some face reaches out of the viewport or is large, and
// the faces' areas inside the viewport add up to more than it holds by an eighth), it finds
// first, nearest face first, the columns of each row that nearer faces paint over, and
// draws each face only from the first to the last column of each row that they leave
// (faces that nearer ones cover whole not at all); otherwise each face goes to Tpoly whole.
void draw_uncovered(const face_calls& faces);
// Whether draw_uncovered finds what nearer faces cover (where it pays, as above) rather
// than handing every face to Tpoly whole.
bool uncovered_pays(const face_calls& faces);
