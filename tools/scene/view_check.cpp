// view_check.cpp -- a bound from the sine table's own steps, then a sweep where it fails
#include "view_check.h"

#include <algorithm>
#include <cmath>

#include "render3d/transform.h"

namespace y3d::scene {
namespace {

// The frame loop's projection and the block that it restores. Triangles fill their top row
// and left column but not their bottom row or right column, so a corner may sit on x 120
// or y 80 and leave the block untouched.
constexpr int16_t maxx = 160, midx = 80, maxy = 100, midy = 50;
constexpr int block_left = 40, block_right = 120, block_top = 20, block_bottom = 80;

bool in_block(int px, int py)
{
    return px >= block_left && px <= block_right && py >= block_top && py <= block_bottom;
}

void ready_seno()
{
    static const bool done = (initseno(), true);
    (void)done;
}

}  // namespace

double block_reach(const std::array<vertex, vertex_count>& vertices)
{
    ready_seno();
    // seno[a + 90] is the sine a little past a quarter turn, not quite the cosine: each of
    // the three plane rotations may stretch by sqrt(seno[a]² + seno[a + 90]²).
    double stretch = 1.0;
    for (int a = 0; a < 360; a++)
        stretch = std::max(stretch, std::sqrt(double(seno[a]) * seno[a] +
                                              double(seno[a + 90]) * seno[a + 90]));
    double radius = 0;
    for (const vertex& v : vertices) {
        const double r = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        if (!std::isfinite(r))
            return INFINITY;
        radius = std::max(radius, r);
    }
    // a little more for the rounding of each step to single precision
    radius = radius * stretch * stretch * stretch * (1 + 1e-5) + 1e-3;
    const double eye = -double(start_eye_z);
    if (radius >= eye)
        return INFINITY;
    // every point lies within the cone from the eye that touches this sphere
    const double slope = radius / std::sqrt(eye * eye - radius * radius);
    const double reach_x = maxx * slope * 0.82 + 1;  // + 1 for the ceiling
    const double reach_y = maxy * slope + 1;
    return std::max(reach_x / (midx - block_left), reach_y / (midy - block_top));
}

std::optional<view_escape> leaves_block(const std::array<vertex, vertex_count>& vertices)
{
    if (block_reach(vertices) < 1.0)
        return std::nullopt;
    Yvertex_H v[vertex_count + 1] = {};
    for (int k = 0; k < vertex_count; k++) {
        v[k + 1].x = vertices[std::size_t(k)].x;
        v[k + 1].y = vertices[std::size_t(k)].y;
        v[k + 1].z = vertices[std::size_t(k)].z;
    }
    const olho_H olho = {0.0f, 0.0f, start_eye_z};
    for (int16_t ax = 0; ax < 360; ax++)
        for (int16_t ay = 0; ay < 360; ay++)
            for (int16_t az = 0; az < 360; az++) {
                transform(v, ax, ay, az, olho, maxx, midx, maxy, midy);
                for (int k = 1; k <= vertex_count; k++)
                    if (!projected[k] || !in_block(v[k].px, v[k].py))
                        return view_escape{k, ax, ay, az, projected[k], v[k].px, v[k].py};
            }
    return std::nullopt;
}

}  // namespace y3d::scene
