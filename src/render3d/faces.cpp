// faces.cpp -- sortfaces and drawfaces: far faces first, back faces and tiny faces dropped
#include "render3d/faces.h"

#include <cmath>

#include "raster/buffers.h"
#include "raster/tpoly.h"
#include "render3d/overdraw.h"
#include "render3d/transform.h"

int16_t odp[face_count + 1];

namespace {

bool corners_known(const Yface_H& f)
{
    auto known = [](int16_t p) { return p >= 1 && p <= vertex_count; };
    return known(f.p1) && known(f.p2) && known(f.p3);
}

// Truncation toward zero; a depth beyond 16 bits keeps the nearest 16-bit key.
int16_t depth_key(double mid)
{
    if (std::isnan(mid))
        return 0;
    double t = std::trunc(mid);
    if (t < -32768.0)
        return -32768;
    if (t > 32767.0)
        return 32767;
    return int16_t(t);
}

}  // namespace

void sortfaces(Yface_H (&face)[face_count + 1], const Yvertex_H (&vertex)[vertex_count + 1])
{
    // the sum stays in double: it is not rounded to single before the division
    for (int f = 1; f <= face_count; f++) {
        Yface_H& fc = face[f];
        if (corners_known(fc))
            fc.midz = depth_key((double(vertex[fc.p1].rz) + double(vertex[fc.p2].rz) +
                                 double(vertex[fc.p3].rz)) / 3.0);
        else
            fc.midz = 0;
        odp[f] = int16_t(f);
    }

    // exchange sort on the keys of slots 1..12; equal keys never change places
    for (int ctr1 = 1; ctr1 <= face_count - 1; ctr1++)
        for (int ctr2 = ctr1 + 1; ctr2 <= face_count; ctr2++)
            if (face[ctr1].midz > face[ctr2].midz) {
                int16_t key = face[ctr1].midz;
                face[ctr1].midz = face[ctr2].midz;
                face[ctr2].midz = key;
                int16_t f = odp[ctr1];
                odp[ctr1] = odp[ctr2];
                odp[ctr2] = f;
            }
}

namespace {

drawfaces_form faces_form = drawfaces_form::uncovered;

// A face that the table lets drawfaces hand on: corners among vertices 1..8, each with a
// position (transform gives none at or behind the eye, or beyond 16 bits), a texture 1..6.
bool drawable(const Yface_H& f)
{
    return corners_known(f) && f.txn >= 1 && f.txn <= texture_count && projected[f.p1] &&
           projected[f.p2] && projected[f.p3];
}

// Tpoly's arguments for each face that drawfaces hands on, in its order: farthest first,
// back faces and tiny faces dropped.
template <typename Draw>
void each_passing(const Yface_H (&face)[face_count + 1],
                  const Yvertex_H (&vertex)[vertex_count + 1], Draw&& draw)
{
    for (int k = face_count; k >= 1; k--) {
        const Yface_H& f = face[odp[k]];
        if (!drawable(f))
            continue;
        const int16_t x1 = vertex[f.p1].px, y1 = vertex[f.p1].py;
        const int16_t x2 = vertex[f.p2].px, y2 = vertex[f.p2].py;
        const int16_t x3 = vertex[f.p3].px, y3 = vertex[f.p3].py;

        // minus twice the signed area; 64 bits, as 16 would wrap for faces near the eye
        const int64_t visible = int64_t(x3 - x1) * int64_t(y2 - y1) -
                                int64_t(x2 - x1) * int64_t(y3 - y1);
        if (visible >= -100)
            continue;
        draw(face_call{
            {x1, y1, f.tx1, f.ty1, x2, y2, f.tx2, f.ty2, x3, y3, f.tx3, f.ty3, f.txn}});
    }
}

face_calls passing(const Yface_H (&face)[face_count + 1],
                   const Yvertex_H (&vertex)[vertex_count + 1])
{
    face_calls passed;
    each_passing(face, vertex, [&](const face_call& c) { passed.call[passed.n++] = c; });
    return passed;
}

}  // namespace

void drawfaces(const Yface_H (&face)[face_count + 1],
               const Yvertex_H (&vertex)[vertex_count + 1])
{
    // the uncovered form takes every face that passes, in the same order, before drawing
    if (faces_form == drawfaces_form::uncovered) {
        draw_uncovered(passing(face, vertex));
        return;
    }
    each_passing(face, vertex, [](const face_call& c) {
        const int16_t* a = c.a;
        Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
    });
}

bool drawfaces_uncovered_own_route(const Yface_H (&face)[face_count + 1],
                                   const Yvertex_H (&vertex)[vertex_count + 1])
{
    return uncovered_pays(passing(face, vertex));
}

drawfaces_form drawfaces_current_form()
{
    return faces_form;
}

void drawfaces_use_form(drawfaces_form form)
{
    faces_form = form;
}
