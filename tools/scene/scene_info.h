// scene_info.h -- `y3d-scene info`: the fields of a scene file, and what would keep the
// demonstration from showing it as intended
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scene_data.h"
#include "view_check.h"

namespace y3d::scene {

struct finding {
    std::string where;  // "file", "conf", "face 3", "vertex 2", "palette 17", "object"
    std::string field;  // the field named, or ""
    std::string message;
    bool harmless = false;  // the demonstration shows the scene as intended all the same
};

// Why colour 0, the colour of the cleared screen, is not black as the demonstration means
// it to be; "" when it is.
std::string clear_colour_not_black(const palette& pal);

// `escape_of` is how the object's rotations are tried: leaves_block, or an answer of it kept
// for the same vertices.
using escape_finder =
    std::optional<view_escape> (*)(const std::array<vertex, vertex_count>& vertices);
std::vector<finding> check_scene(const std::vector<std::uint8_t>& bytes, const scene_data& s,
                                 escape_finder escape_of = leaves_block);

// No finding but harmless ones: info's verdict, and its exit status 0.
bool shows_as_intended(const std::vector<finding>& findings);

// The report as text or as JSON; `name` is the file as the user gave it.
void print_info(const std::string& name, const std::vector<std::uint8_t>& bytes,
                const scene_data& s, const std::vector<finding>& findings, std::ostream& out);
void print_info_json(const std::string& name, const std::vector<std::uint8_t>& bytes,
                     const scene_data& s, const std::vector<finding>& findings,
                     std::ostream& out);

}  // namespace y3d::scene
