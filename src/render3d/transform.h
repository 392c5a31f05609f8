// transform.h -- the sine table, and the rotation, eye translation and projection of vertices
#pragma once

#include <cstdint>

#include "render3d/object.h"

// The eye, kept by the frame loop and read here.
struct olho_H {
    float x, y, z;
};

// sin(i × 0.0175) for i = 0..449: entry a is the sine of angle a, entry a + 90 its cosine.
constexpr int seno_size = 450;
extern float seno[seno_size];

// Whether vertex v's px, py hold its projection: rz finite and above 0, and both ceilings
// within 16 bits. drawfaces leaves out a face with a corner that is not.
extern bool projected[vertex_count + 1];

// Called once by frameloop before its first frame.
void initseno();

// Once per frame after the angles advance; ax, ay, az in 0..359. Writes rx, ry, rz, px, py
// of vertices 1..8 and their `projected` flags.
void transform(Yvertex_H (&vertex)[vertex_count + 1], int16_t ax, int16_t ay, int16_t az,
               const olho_H& olho, int16_t maxx, int16_t midx, int16_t maxy, int16_t midy);
