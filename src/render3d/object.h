// object.h -- the object's records: vertices 1..8 and faces 1..12, as the 3D stages use them
//
// The scene loader fills them from teste.y3d and the frame loop hands them on; they sit here,
// below both, so that the 3D stages need nothing from the application.
#pragma once

#include <cstdint>

constexpr int face_count = 12;
constexpr int vertex_count = 8;

struct vertice_3d {
    float x, y, z;
    float rx, ry, rz;  // rotated and moved into the eye's frame
    int16_t px, py;    // projected into the viewport
};
using Yvertex_H = vertice_3d;

struct Yface_H {
    int16_t cor;
    int16_t p1, p2, p3;  // vertex numbers 1..8, in the face's corner order
    int16_t tx1, ty1, tx2, ty2, tx3, ty3;
    int16_t txn;   // texture number 1..6
    int16_t midz;  // sort key, rewritten every frame
    int16_t culled;
};
