// scene_file.h -- teste.y3d to bytes and back, in the loader's layout
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene_data.h"

namespace y3d::scene {

std::vector<std::uint8_t> encode_scene(const scene_data& s);

// Reads the first 25,989 bytes as the loader does: what a short file does not hold reads as
// 0, and bytes past the end are ignored. Nothing is checked.
scene_data decode_scene(const std::vector<std::uint8_t>& bytes);

// Why the demonstration would refuse these bytes (a wrong mark or a short file), or "".
std::string refusal(const std::vector<std::uint8_t>& bytes);

}  // namespace y3d::scene
