// object_text.h -- the object as a text file: 8 vertices and 12 faces, one a line
//
//   # comments run from '#' to the end of the line
//   name y3d cube                                 (optional: the level's name, 32 at most)
//   vertex N  X Y Z                               N = 1..8, once each
//   face N  P1 P2 P3  TX1 TY1 TX2 TY2 TX3 TY3  T  N = 1..12 once each; corners by vertex
//                                                 number 1..8, texels 0..63, texture 1..6
//
// Corners run clockwise on the screen when the face is seen from its front.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_data.h"

namespace y3d::scene {

struct scene_object {
    std::optional<std::string> name;  // none when the file has no name line
    std::array<vertex, vertex_count> vertices{};
    std::array<face, face_count> faces{};
};

struct object_error {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string message;
};

// Fills `out` and returns true, or returns false with the first fault in `err`. Reads only
// the text: fit for a fuzzer.
bool parse_object(std::string_view text, scene_object& out, object_error& err);

// The object's text, which parse_object reads back to the same fields.
std::string format_object(const scene_object& obj);

scene_object object_of(const scene_data& s);
void put_object(scene_data& s, const scene_object& obj);

// Helpers of the text forms (this one and OBJ).
// The words of a line, split at blanks (a CR of a CR LF line counts as one).
std::vector<std::string_view> words_of(std::string_view line);
std::string_view trimmed(std::string_view s);  // without blanks at either end
std::string quoted(std::string_view w);        // in single quotes
// A float as its shortest text that reads back to the same bits, and the reading of it:
// false unless the whole word is a finite number.
std::string shortest(float v);
bool read_float(std::string_view w, float& out);

}  // namespace y3d::scene
