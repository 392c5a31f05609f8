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

// The forms of drawfaces; both leave the same picture in Virtual. `plain` hands every face
// to Tpoly whole. `uncovered` finds first, nearest face first, the columns of each row
// that nearer faces paint over, and draws each face only on what of its rows they leave
// (faces that nearer ones cover whole not at all). It takes that route only for frames
// whose faces overlap: one reaching out of the viewport or a large one, and their areas
// inside the viewport adding up to more than it holds.
enum class drawfaces_form : uint8_t { plain, uncovered };
drawfaces_form drawfaces_current_form();
void drawfaces_use_form(drawfaces_form form);
// Whether the uncovered form takes a route of its own for this frame (asked right after
// sortfaces, as drawfaces is): where it does not, it hands Tpoly the plain form's faces
// whole, in the same order, the same calls.
bool drawfaces_uncovered_own_route(const Yface_H (&face)[face_count + 1],
                                   const Yvertex_H (&vertex)[vertex_count + 1]);
