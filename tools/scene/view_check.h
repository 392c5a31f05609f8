// view_check.h -- whether the object stays inside the central block of the viewport that
// every frame puts back (x 40..119, y 20..79), at the start distance, for every rotation
#pragma once

#include <array>
#include <optional>

#include "scene_data.h"

namespace y3d::scene {

inline constexpr float start_eye_z = -240.0f;

struct view_escape {
    int vertex;      // 1..8
    int ax, ay, az;  // the angles of the frame
    bool projected;  // false: at or behind the eye, or beyond 16 bits
    int px, py;      // where it lands, when projected
};

// ax, ay, az: rotations come in that order, ax first, each from 0 up.
using rotation = std::array<int, 3>;
inline constexpr rotation after_every_rotation = {360, 0, 0};

// The first rotation (ax, then ay, then az from 0 up) at which a vertex lands outside the
// block, or none. Uses the demonstration's own transform; a bound on the rotated vertices
// settles most objects, and bounds over boxes of angles the rest, so that only rotations
// near the block's edge are tried one by one.
std::optional<view_escape> leaves_block(const std::array<vertex, vertex_count>& vertices);

// The same over the angles lo..hi (each inclusive, within 0..359) only.
std::optional<view_escape> leaves_block_within(const std::array<vertex, vertex_count>& vertices,
                                               std::array<int, 3> lo, std::array<int, 3> hi);

// The first rotation before `until` at which vertex v alone lands outside the block, or
// none. An object's first escape is the earliest of its vertices' (escape_at names it), so
// that a caller who keeps the answers of vertices seen before searches only for new ones,
// and only before the earliest escape known.
std::optional<rotation> vertex_leaves_block(const vertex& v,
                                            const rotation& until = after_every_rotation);

// The first vertex outside the block at rotation r, and where it lands; none if all are in
// (or r is no rotation, as after_every_rotation).
std::optional<view_escape> escape_at(const std::array<vertex, vertex_count>& vertices,
                                     const rotation& r);

// The bound alone: the largest distance from the block's centre, as a fraction of the way
// to its edge, that any rotation can give. Below 1 the object stays inside.
double block_reach(const std::array<vertex, vertex_count>& vertices);

}  // namespace y3d::scene
