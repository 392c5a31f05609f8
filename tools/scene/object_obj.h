// object_obj.h -- the object as Wavefront OBJ, the form that 3D tools read and write
//
// Read:
//   v X Y Z            vertices 1..8 in file order (further numbers, w or a colour, skipped)
//   vt U V             texture coordinates, 0..1 across the texture
//   f A/a B/b C/c      a triangle; A/a/n with a normal; a quad A B C D is split along the
//                      diagonal from its first corner to its third: A B C and A C D
//                      (negative numbers count back from the last v or vt read)
//   usemtl NAME        the texture of the faces that follow: texture1 .. texture6, or a
//                      material of the mtllib files whose map_Kd is texture1.png ..
//                      texture6.png
//   o NAME             the level's name (one object a file)
//   vn, g, s, mtllib, '#' comments: skipped (mtllib is read when a material needs it)
//
// OBJ's frame has y up and z toward the viewer, the scene's y down and z away from the
// eye: (x, y, z) here is (x, -y, -z) there, a half turn about x, so that a tool's front
// view is the demonstration's view at the start. A front face runs counter-clockwise in
// OBJ and clockwise on the demonstration's screen: OBJ corners A B C are scene corners
// A C B. Texel column = round(U × 63), row = round((1 − V) × 63), halves up: OBJ's V
// grows upward, a texture's rows downward.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "object_text.h"

namespace y3d::scene {

// Reads the material library NAME (as mtllib gives it) into `text`, or says why not in
// `why`.
using read_library =
    std::function<bool(const std::string& name, std::string& text, std::string& why)>;

// Fills `out` and returns true, or returns false with the first fault in `err` (its line
// in the OBJ; a material library's line is named in the message). Reads only the text and
// what `library` gives: fit for a fuzzer.
bool parse_obj(std::string_view text, const read_library& library, scene_object& out,
               object_error& err);

// The object as OBJ naming the material library `mtl_name`, which parse_obj reads back to
// the same fields; and that library: materials texture1 .. texture6 showing textureN.png.
std::string format_obj(const scene_object& obj, const std::string& mtl_name);
std::string format_mtl();

// Whether a file name is an OBJ's (it ends in .obj, in either case).
bool is_obj_name(std::string_view path);

}  // namespace y3d::scene
