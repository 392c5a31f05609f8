// object_obj.cpp -- parse_obj and format_obj: OBJ as 3D tools write it, and as export
// writes it for them
#include "object_obj.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace y3d::scene {
namespace {

// U and V of 0..1 run from the first texel to the last, so the scale is tex_size - 1 and not
// tex_size. parse_obj multiplies by it and format_obj divides by it; both must use the same value
// for an exported file to read back to the same texels.
constexpr int texel_max = tex_size - 1;

// A line without its comment: '#' where a word begins, to the end of the line.
std::string_view uncommented(std::string_view line)
{
    // A '#' inside a word stays, so a name such as wood#2 survives, while "wood #2" is cut to
    // "wood ".
    for (std::size_t i = 0; i < line.size(); i++)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// The lines of a text, numbered from 1, without their comments and line ends.
template <typename Each>
bool each_line(std::string_view text, Each each)
{
    int line_no = 0;
    // The bound is <= so that a last line without a newline, and an empty text, still give a line;
    // size() + 1 is the value that ends the loop.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::string_view line = text.substr(
            at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        if (!each(++line_no, uncommented(line)))
            return false;
    }
    return true;
}

// Setting bit 0x20 folds ASCII capitals onto small letters: 'K' is 0x4b and 'k' is 0x6b, and both
// become 0x6b.
bool same_keyword(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

// What follows a line's first word, trimmed: a name with its blanks.
std::string_view rest_of(std::string_view line, std::string_view first)
{
    // `first` must be the first word of `line`: only then does find() stop at the word itself and
    // not at a later match.
    return trimmed(line.substr(line.find(first) + first.size()));
}

// textureN -> N for N of 1..6, else 0.
int texture_named(std::string_view name, std::string_view suffix)
{
    constexpr std::string_view stem = "texture";
    // The length test comes first because it makes both substr calls and the digit's index below
    // valid. With suffix ".png" the name must have 7 + 1 + 4 = 12 characters.
    if (name.size() != stem.size() + 1 + suffix.size() || name.substr(0, stem.size()) != stem ||
        name.substr(stem.size() + 1) != suffix)
        return 0;
    const char n = name[stem.size()];
    return n >= '1' && n <= '0' + tex_count ? n - '0' : 0;
}

// A file named in a material, as a path from any system: its last part.
std::string_view file_part(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The whole word must be the number, so "1.5x" is refused. from_chars accepts "inf" and "nan",
// hence the isfinite test.
bool read_double(std::string_view w, double& out)
{
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// An OBJ index, 1-based or negative from the last of `count` read so far, as 1..count.
bool read_index(std::string_view w, long count, long& out)
{
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    if (ec != std::errc() || p != end || out == 0)
        return false;
    // With count 8, -1 becomes 8 and -8 becomes 1, while -9 becomes 0 and fails the range test
    // below. With count 0 no index passes.
    if (out < 0)
        out += count + 1;
    return out >= 1 && out <= count;
}

// Six decimals are far finer than one texel step of 1/63, so a coordinate written this way rounds
// back to its texel. snprintf cuts what does not fit the buffer, as a huge U in an error message
// might not.
std::string decimal6(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// has_map and texture are kept apart so that texture_of can tell a material without a picture from
// one whose picture is not an exported texture.
struct material {
    std::string library;
    int line = 0;       // of its newmtl
    std::string shown;  // its map_Kd's file, or "" without one
    int texture = 0;    // 1..6 when `shown` is one of the exported textures
    bool has_map = false;
};

// The materials of the mtllib files, read when a usemtl first needs them.
class materials {
public:
    // Nothing is opened here; the line number is kept for the message if the library later cannot
    // be read.
    void add_library(std::string name, int line)
    {
        libraries_.push_back({std::move(name), line});
    }

    // The texture that material `name` shows, or 0 with the reason in `why`.
    int texture_of(const std::string& name, const read_library& read, std::string& why)
    {
        // A material named texture1 .. texture6 is settled by its name before any library is
        // looked at, so an exported object reads back even without its .mtl file.
        if (const int n = texture_named(name, ""))
            return n;
        if (libraries_.empty()) {
            why = "material " + quoted(name) +
                  " is not texture1 .. texture6, and no mtllib line names a library";
            return 0;
        }
        if (!loaded_) {
            // Set before the reading, so the libraries are gone through once, whether or not that
            // succeeds; a failure is remembered in load_error_.
            loaded_ = true;
            for (const auto& [lib, line] : libraries_) {
                std::string text, reason;
                // An empty `read` function counts as a failed read, with no reason to show.
                if (!read || !read(lib, text, reason)) {
                    load_error_ = "mtllib " + quoted(lib) + " (line " + std::to_string(line) +
                                  "): " + reason;
                    break;
                }
                parse_library(lib, text);
            }
        }
        if (!load_error_.empty()) {
            why = "material " + quoted(name) + ": " + load_error_;
            return 0;
        }
        const auto it = found_.find(name);
        if (it == found_.end()) {
            why = "material " + quoted(name) +
                  " is not texture1 .. texture6, and no library defines it";
            return 0;
        }
        const material& m = it->second;
        const std::string at = m.library + ":" + std::to_string(m.line);
        // `why` is filled just where the texture is 0; on success it is left as it was.
        if (!m.has_map)
            why = "material " + quoted(name) + " (" + at +
                  ") has no map_Kd; give it one of the exported textures texture1.png .. "
                  "texture6.png, or name the material texture1 .. texture6";
        else if (!m.texture)
            why = "material " + quoted(name) + " (" + at + ") shows " + quoted(m.shown) +
                  ", not one of the exported textures texture1.png .. texture6.png";
        return m.texture;
    }

private:
    // Adds the materials of one library to found_. Lines before the first newmtl and keywords
    // other than newmtl and map_Kd have no effect.
    void parse_library(const std::string& lib, std::string_view text)
    {
        std::string current;
        bool in_material = false;
        each_line(text, [&](int line_no, std::string_view line) {
            const std::vector<std::string_view> w = words_of(line);
            if (w.empty())
                return true;
            if (same_keyword(w[0], "newmtl")) {
                // emplace inserts nothing when the name is already known, which turns in_material
                // off, and the map_Kd lines of the repeated definition are then passed over.
                current = std::string(rest_of(line, w[0]));
                // the first definition of a name stands
                in_material =
                    found_.emplace(current, material{lib, line_no, "", 0, false}).second;
            } else if (same_keyword(w[0], "map_Kd") && in_material && w.size() > 1) {
                // The entry exists already, since in_material is true only after an insertion
                // under `current`. A second map_Kd in the same material replaces the first.
                material& m = found_[current];
                m.has_map = true;
                m.shown = std::string(w.back());  // the options come before the file
                // "map_Kd -clamp on ../art/texture3.png" gives 3; the folder does not matter, but
                // the file name must match exactly, capitals included.
                m.texture = texture_named(file_part(m.shown), ".png");
            }
            return true;
        });
    }

    std::vector<std::pair<std::string, int>> libraries_;
    bool loaded_ = false;
    // Empty means that no library failed; a failure's text starts with "mtllib", so it cannot be
    // empty.
    std::string load_error_;
    std::map<std::string, material> found_;
};

}  // namespace

// The length must exceed 4, so a bare ".obj" is no name, while "cube.OBJ" is one.
bool is_obj_name(std::string_view path)
{
    return path.size() > 4 && same_keyword(path.substr(path.size() - 4), ".obj");
}

// Reads the text in one pass, so vertices and texture coordinates must stand above the faces that
// use them. `out` is reset first and filled on the way: after a false return it may hold part of
// an object, and `err` says why. err is not touched on success.
bool parse_obj(std::string_view text, const read_library& library, scene_object& out,
               object_error& err)
{
    out = {};
    int vertices = 0, triangles = 0;
    std::vector<std::pair<double, double>> uv;  // vt U V, in file order
    materials mats;
    struct {
        std::string name;
        int line = 0;
        int texture = -1;  // -1 until a face needs it
    } usemtl;
    int at_line = 0;
    // Returns false so that the line callback and parse_obj can both return it directly. It
    // reports at_line as it stands at the call, so a message about another line must set at_line
    // first.
    auto fail = [&](std::string message) {
        err = {at_line, std::move(message)};
        return false;
    };

    const bool read_all = each_line(text, [&](int line_no, std::string_view line) {
        at_line = line_no;
        const std::vector<std::string_view> w = words_of(line);
        if (w.empty())
            return true;
        const std::string_view kind = w[0];
        if (kind == "v") {
            if (w.size() < 4)
                return fail("a vertex line is 'v X Y Z', " + std::to_string(w.size() - 1) +
                            " numbers found");
            // Counted and checked before the store, so the index vertices - 1 stays within the
            // array.
            if (++vertices > vertex_count)
                return fail("a 9th vertex: an object has 8");
            float c[3];
            static constexpr const char* axis[3] = {"x", "y", "z"};
            for (int k = 0; k < 3; k++)
                if (!read_float(w[std::size_t(k + 1)], c[k]))
                    return fail("vertex " + std::to_string(vertices) + ": " + axis[k] + " " +
                                quoted(w[std::size_t(k + 1)]) + " is not a finite number");
            vertex& v = out.vertices[std::size_t(vertices - 1)];
            v.x = c[0];
            // OBJ has y up and z toward the viewer, the scene y down and z away: "v 30 30 30" is
            // stored as 30, -30, -30. Turning both signs is a half turn about x and not a mirror
            // image.
            v.y = -c[1];
            v.z = -c[2];
        } else if (kind == "vt") {
            // V may be missing and then stays 0, which is the bottom row, 63.
            double u = 0, v = 0;
            if (w.size() < 2 || w.size() > 4)
                return fail("a texture coordinate line is 'vt U V', " +
                            std::to_string(w.size() - 1) + " numbers found");
            for (std::size_t k = 1; k < w.size(); k++) {
                double c;
                if (!read_double(w[k], c))
                    return fail("vt " + std::to_string(uv.size() + 1) + ": " + quoted(w[k]) +
                                " is not a finite number");
                if (k == 1)
                    u = c;
                else if (k == 2)
                    v = c;  // a third number, w, is skipped
            }
            // The range is not checked here: a coordinate outside the texture is an error only
            // once a corner uses it.
            uv.emplace_back(u, v);
        } else if (kind == "f") {
            if (w.size() != 4 && w.size() != 5)
                return fail("a face of " + std::to_string(w.size() - 1) +
                            " corners: triangles and quads only (triangulate it in the 3D "
                            "tool)");
            if (usemtl.line == 0)
                return fail("a face before any usemtl line: no texture for it (usemtl "
                            "texture1 .. texture6)");
            // Resolved at the first face and kept for those that follow, so a usemtl that no face
            // uses may name an unknown material.
            if (usemtl.texture < 0) {
                std::string why;
                usemtl.texture = mats.texture_of(usemtl.name, library, why);
                if (!usemtl.texture) {
                    // The cause lies in the usemtl line, so the message points there and not at
                    // the face.
                    at_line = usemtl.line;
                    return fail(why);
                }
            }
            struct corner {
                std::int16_t vertex, col, row;
            };
            std::vector<corner> corners;
            for (std::size_t k = 1; k < w.size(); k++) {
                const std::string_view c = w[k];
                const std::string who = "corner " + std::to_string(k) + " " + quoted(c);
                // For "3/7/2" the slashes are at 1 and 3, and vt_word is "7". For "3//2" it is
                // empty and refused, because a face here needs its texels. The normal's index is
                // never read.
                const std::size_t s1 = c.find('/');
                const std::size_t s2 = s1 == std::string_view::npos ? s1 : c.find('/', s1 + 1);
                const std::string_view vt_word =
                    s1 == std::string_view::npos
                        ? std::string_view()
                        : c.substr(s1 + 1, s2 == std::string_view::npos ? std::string_view::npos
                                                                        : s2 - s1 - 1);
                if (vt_word.empty())
                    return fail(who + " has no texture coordinate: a corner is V/VT or "
                                      "V/VT/VN");
                if (s2 != std::string_view::npos &&
                    c.find('/', s2 + 1) != std::string_view::npos)
                    return fail(who + " is not V/VT or V/VT/VN");
                long vi, ti;
                if (!read_index(c.substr(0, s1), vertices, vi))
                    return fail(who + ": vertex " + quoted(c.substr(0, s1)) +
                                " is not one of the " + std::to_string(vertices) +
                                " read so far");
                if (!read_index(vt_word, long(uv.size()), ti))
                    return fail(who + ": vt " + quoted(vt_word) + " is not one of the " +
                                std::to_string(uv.size()) + " read so far");
                const auto [u, v] = uv[std::size_t(ti - 1)];
                // Rounds to the nearest texel: U 0.5 gives floor(31.5 + 0.5) = 32. V counts from
                // the bottom and rows from the top, so V 1 is row 0.
                const double col = std::floor(u * texel_max + 0.5);
                const double row = std::floor((1 - v) * texel_max + 0.5);
                const struct {
                    const char* name;
                    double value, texel;
                    const char* as;
                } parts[2] = {{"U", u, col, "column"}, {"V", v, row, "row"}};
                // The rounded texel is tested and not U or V, so a slight overshoot passes: 1.005
                // gives column 63, while 1.01 gives 64 and is refused. The casts to int16 below
                // thus see only 0..63.
                for (const auto& part : parts)
                    if (!(part.texel >= 0 && part.texel <= texel_max))
                        return fail(who + ": vt " + std::to_string(ti) + " has " + part.name +
                                    " " + decimal6(part.value) +
                                    ", outside the texture (0..1 is " + part.as + " 0..63)");
                corners.push_back({std::int16_t(vi), std::int16_t(col), std::int16_t(row)});
            }
            // A B C D -> A B C and A C D; each turned from OBJ's counter-clockwise to the
            // screen's clockwise: A C B and A D C.
            const int tris = int(corners.size()) - 2;
            for (int t = 0; t < tris; t++) {
                // The first triangle refused is the 13th, possibly the second half of a quad, and
                // it is refused before faces is indexed.
                if (++triangles > face_count)
                    return fail("a " + std::to_string(triangles) +
                                "th triangle (a quad counts as two): an object has 12");
                const corner& a = corners[0];
                const corner& b = corners[std::size_t(t + 2)];
                const corner& c = corners[std::size_t(t + 1)];
                face& f = out.faces[std::size_t(triangles - 1)];
                f = {};
                // Vertex numbers stay 1-based in the face, as format_obj expects them.
                f.p1 = a.vertex, f.p2 = b.vertex, f.p3 = c.vertex;
                f.tx1 = a.col, f.ty1 = a.row, f.tx2 = b.col, f.ty2 = b.row;
                f.tx3 = c.col, f.ty3 = c.row;
                f.txn = std::int16_t(usemtl.texture);
            }
        } else if (kind == "usemtl") {
            // The -1 makes the next face look the new name up, even if the same name was in force
            // before.
            usemtl = {std::string(rest_of(line, kind)), line_no, -1};
        } else if (kind == "mtllib") {
            for (std::size_t k = 1; k < w.size(); k++)
                mats.add_library(std::string(w[k]), line_no);
        } else if (kind == "o") {
            // A bare "o" sets an empty name, which still counts as the first object; without an
            // "o" line the name stays unset.
            if (out.name)
                return fail("a second object " + quoted(rest_of(line, kind)) +
                            ": the file holds one object of 8 vertices and 12 triangles");
            const std::string_view name = rest_of(line, kind);
            if (name.size() > 32)
                return fail("the object's name has " + std::to_string(name.size()) +
                            " characters, 32 at most");
            out.name = std::string(name);
        } else if (kind != "vn" && kind != "g" && kind != "s") {
            return fail(quoted(kind) +
                        " is not read here: v, vt, f, usemtl and o are, and vn, g, s and "
                        "mtllib are skipped");
        }
        return true;
    });
    if (!read_all)
        return false;
    at_line = 0;
    if (vertices != vertex_count)
        return fail(std::to_string(vertices) + " vertices; an object has 8");
    if (triangles != face_count)
        return fail(std::to_string(triangles) +
                    " triangles (a quad counts as two); an object has 12");
    return true;
}

// The reverse of parse_obj: the signs of y and z are turned back and the corners put back in OBJ's
// order. Faces come last, because a reader takes indices from what stands above them.
std::string format_obj(const scene_object& obj, const std::string& mtl_name)
{
    std::string t =
        "# y3d object: 8 vertices, 12 triangles, one texture each (y3d-scene build --object\n"
        "# reads it back). y is up and z toward the viewer, as 3D tools have them; the\n"
        "# scene file has y down and z away from the eye.\n"
        "mtllib " +
        mtl_name + "\n";
    if (obj.name)
        t += "o" + (obj.name->empty() ? "" : " " + *obj.name) + "\n";
    for (const vertex& v : obj.vertices)
        t += "v " + shortest(v.x) + " " + shortest(-v.y) + " " + shortest(-v.z) + "\n";

    // One vt for each texel position that a corner uses, in the order of first use.
    std::map<std::pair<int, int>, int> vt_of;
    // Collected apart, since new texture coordinates turn up while the faces are being written but
    // must all precede them.
    std::string vts, faces;
    int texture = 0;
    for (int k = 0; k < face_count; k++) {
        const face& f = obj.faces[std::size_t(k)];
        // p3 before p2 undoes the swap of parse_obj: a face stored as A C B is written A B C, and
        // reading it stores A C B again.
        const int corner[3][3] = {
            {f.p1, f.tx1, f.ty1}, {f.p3, f.tx3, f.ty3}, {f.p2, f.tx2, f.ty2}};
        std::string line = "f";
        for (const auto& [p, col, row] : corner) {
            if (p < 1 || p > vertex_count) {
                // The face becomes a comment, so the text can still be written, but with 11
                // triangles left parse_obj would refuse it.
                line = "# face " + std::to_string(k + 1) + " left out: its corner vertex " +
                       std::to_string(p) + " is not 1..8";
                break;
            }
            // The number offered is the size before insertion plus one, so the first is 1, as OBJ
            // counts. For a known position emplace changes nothing and gives the earlier number.
            const auto [it, added] = vt_of.emplace(std::pair{col, row}, int(vt_of.size()) + 1);
            if (added)
                vts += "vt " + decimal6(double(col) / texel_max) + " " +
                       decimal6(1 - double(row) / texel_max) + "\n";
            line += " " + std::to_string(p) + "/" + std::to_string(it->second);
        }
        // Written only where the texture changes. Starting from 0, which is none of 1..6, gives
        // the first textured face its usemtl line.
        if (f.txn != texture) {
            texture = f.txn;
            faces += "usemtl texture" + std::to_string(texture) + "\n";
        }
        faces += line + "\n";
    }
    return t + vts + faces;
}

// The material names and picture names must keep the forms that texture_named accepts, textureN
// and textureN.png, or parse_obj would not know the textures again.
std::string format_mtl()
{
    std::string t =
        "# y3d materials: one a texture, each showing the PNG that y3d-scene export\n"
        "# writes beside it\n";
    for (int k = 1; k <= tex_count; k++) {
        const std::string n = std::to_string(k);
        t += "\nnewmtl texture" + n +
             "\nKa 0.000000 0.000000 0.000000\nKd 1.000000 1.000000 1.000000\n"
             "Ks 0.000000 0.000000 0.000000\nillum 1\nmap_Kd texture" +
             n + ".png\n";
    }
    return t;
}

}  // namespace y3d::scene
