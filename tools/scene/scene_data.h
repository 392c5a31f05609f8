// scene_data.h -- a scene file's fields as y3d-scene edits them, and the 320 × 200 picture
//
// The layout of the file (record sizes and offsets) is the loader's, from app/scene.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/scene.h"

namespace y3d::scene {

inline constexpr int tex_size = 64;
inline constexpr int tex_count = 6;
inline constexpr int screen_w = 320;
inline constexpr int screen_h = 200;
inline constexpr std::size_t texture_bytes = tex_size * tex_size;
static_assert(tex_count * texture_bytes == texture_block_size);

struct rgb {
    std::uint8_t r = 0, g = 0, b = 0;  // 6-bit, 0..63, as the DAC takes them
    bool operator==(const rgb&) const = default;
};
using palette = std::array<rgb, 256>;

struct vertex {
    float x = 0, y = 0, z = 0;
    float rx = 0, ry = 0, rz = 0;  // working fields of the renderer
    std::int16_t px = 0, py = 0;   // working fields of the renderer
    bool operator==(const vertex&) const = default;
};

struct face {
    std::int16_t cor = 0;
    std::int16_t p1 = 0, p2 = 0, p3 = 0;  // vertex numbers, 1-based
    std::int16_t tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0, tx3 = 0, ty3 = 0;
    std::int16_t txn = 0;  // texture number, 1-based
    std::int16_t midz = 0, culled = 0;
    bool operator==(const face&) const = default;
};

using texture = std::array<std::uint8_t, texture_bytes>;  // texel (u, v) at v * 64 + u

struct scene_data {
    // Y3D_Header
    std::int16_t conf = scene_mark, flags = 0, versao = 1, texttype = 0;
    std::int16_t tex_start = static_cast<std::int16_t>(textures_offset);
    std::int16_t obj_start = static_cast<std::int16_t>(object_offset);
    std::int16_t lvl_start = static_cast<std::int16_t>(level_offset);
    std::int16_t texts = tex_count, objs = 1, levels = 1, players = 1;

    std::array<texture, tex_count> textures{};

    // Ylevel_Header
    std::array<char, 33> nome{};
    palette paleta{};
    std::int16_t level_objs = 1, level_flags = 0, lights = 0;
    vertex inipos{};
    std::array<std::int16_t, 3> inidir{};

    // Yobject_Header
    std::int16_t verts = vertex_count, faces = face_count, object_flags = 0;
    float max_raio = 0, mid_raio = 0;

    std::array<face, face_count> face_list{};
    std::array<vertex, vertex_count> vertex_list{};

    bool operator==(const scene_data&) const = default;
};

// A screen-sized picture of palette indices, top row first.
struct image {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(screen_w * screen_h);
    std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * screen_w + x]; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * screen_w + x]; }
};

}  // namespace y3d::scene
