// default_art.h -- the scene and background that `y3d-scene new` draws from code
#pragma once

#include <string>

#include "scene_data.h"

namespace y3d::scene {

// Palette ramps: index 0 is black, then ramps of ramp_len shades, dark to light.
inline constexpr int ramp_len = 32;
enum class ramp : int { grey = 0, red, green, blue, gold, purple, cyan, dusk };
inline constexpr int ramp_base(ramp r)
{
    return 1 + static_cast<int>(r) * ramp_len;
}
// The last ramp is one shade short: 1 + 7 * 32 + 31 == 256.
inline constexpr int ramp_size(ramp r)
{
    return r == ramp::dusk ? ramp_len - 1 : ramp_len;
}

inline constexpr float cube_half_side = 30.0f;
inline constexpr const char* default_name = "y3d cube";

palette make_palette();
texture make_texture(int number);  // number 1..6
image make_background();

// The whole default scene: textures, palette, level name and eye, the cube.
scene_data make_scene();
// Vertices and faces of the default cube, and the radii that follow from them.
void put_default_cube(scene_data& s);
// The level's name (cut to 32 characters) and the eye's start, as `new` writes them.
void set_level_defaults(scene_data& s, const std::string& name);
// max_raio and mid_raio from the vertices.
void set_radii(scene_data& s);

}  // namespace y3d::scene
