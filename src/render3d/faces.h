// faces.h -- face order by mid-depth, the area test, and the hand-over to Tpoly
#pragma once

#include <cstdint>

#include "render3d/object.h"

// Draw order, slots 1..12 (slot 0 unused): after sortfaces, odp[1] is the nearest face and
// odp[12] the farthest.
extern int16_t odp[face_count + 1];

// Right after transform: keys every face by its mid-depth and orders odp by exchange sort.
// The keys end up in midz slot by slot, no longer face by face.
void sortfaces(Yface_H (&face)[face_count + 1], const Yvertex_H (&vertex)[vertex_count + 1]);

// Right after sortfaces: from slot 12 down to 1, Tpoly for each face whose corners run
// clockwise on the screen with a doubled area above 100.
void drawfaces(const Yface_H (&face)[face_count + 1],
               const Yvertex_H (&vertex)[vertex_count + 1]);
