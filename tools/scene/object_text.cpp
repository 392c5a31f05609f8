// object_text.cpp -- parse_object and format_object; floats written shortest, read exactly
#include "object_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace y3d::scene {

// Cuts the line into maximal runs of non-blank characters, so several blanks in a row give no
// empty word and a blank line gives an empty vector. The words are views into the caller's text:
// that text must outlive them.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            i++;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            i++;
        // Blanks at the end of the line leave the scan with nothing after them: without this test
        // "face " would give a second, empty word and upset the word counts that parse_object
        // checks.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string quoted(std::string_view w)
{
    std::string q(1, '\'');
    q += w;
    q += '\'';
    return q;
}

// from_chars takes no leading blank or plus sign, and p == end refuses a word with anything left
// over, such as "1.5x". It does accept "inf" and "nan", which is why isfinite is tested as well.
// An empty word fails as an invalid argument.
bool read_float(std::string_view w, float& out)
{
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

std::string shortest(float v)
{
    // The longest shortest form of a float, such as -1.17549435e-38, has 15 characters, so
    // to_chars cannot run out of room here and its error code is not looked at.
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, p);
}

// Only the view shrinks, the text is not copied. A carriage return is dropped at the back alone,
// where a CR LF line ending leaves it.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

namespace {

// A whole word as a number in lo..hi, both included. As in read_float, leftover characters fail:
// "3a" is refused and not read as 3. A number too large for long comes back as an error from
// from_chars and is refused too.
bool read_int(std::string_view w, long lo, long hi, long& out)
{
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

}  // namespace

// Goes through the text line by line and stops at the first fault. `out` is cleared at the start
// and filled as lines are read, so after a false return it may hold part of an object. The two
// have_ arrays catch a number given twice at once, and a number left out after the last line.
// Lines may come in any order.
bool parse_object(std::string_view text, scene_object& out, object_error& err)
{
    out = {};
    std::array<bool, vertex_count> have_vertex{};
    std::array<bool, face_count> have_face{};
    int line_no = 0;
    // Returns false so that a fault can be reported and the function left in one statement. It
    // holds line_no by reference and thus reports the value at the time of the call.
    auto fail = [&](std::string message) {
        err = {line_no, std::move(message)};
        return false;
    };

    std::size_t at = 0;
    // `<=` together with size() + 1 as the end mark lets a last line without a newline be read and
    // still ends the loop. For "a\n" the second pass starts at 2, equal to the size, sees an empty
    // line, and sets `at` to 3.
    while (at <= text.size()) {
        const std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(
            at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        line_no++;
        // The comment goes before the line is split, so its words do not count toward the 5 or 12
        // expected, and a name ends at a '#' as well.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> w = words_of(line);
        if (w.empty())
            continue;

        if (w[0] == "name") {
            if (out.name)
                return fail("a second name line");
            // The name is taken from the line and not from `w`, which keeps the blanks inside it.
            // The first "name" found is the keyword itself, as only blanks can stand before w[0].
            // A bare "name" gives an empty name, which differs from no name.
            const std::string_view rest = trimmed(line.substr(line.find("name") + 4));
            if (rest.size() > 32)
                return fail("the name has " + std::to_string(rest.size()) +
                            " characters, 32 at most");
            out.name = std::string(rest);
        } else if (w[0] == "vertex") {
            if (w.size() != 5)
                return fail("a vertex line is 'vertex N X Y Z', " + std::to_string(w.size()) +
                            " words found");
            long n;
            if (!read_int(w[1], 1, vertex_count, n))
                return fail("vertex number " + quoted(w[1]) + " is not 1..8");
            if (have_vertex[std::size_t(n - 1)])
                return fail("vertex " + std::to_string(n) + " a second time");
            have_vertex[std::size_t(n - 1)] = true;
            vertex& v = out.vertices[std::size_t(n - 1)];
            float* xyz[3] = {&v.x, &v.y, &v.z};
            static constexpr const char* axis[3] = {"x", "y", "z"};
            for (int c = 0; c < 3; c++)
                if (!read_float(w[std::size_t(2 + c)], *xyz[c]))
                    return fail("vertex " + std::to_string(n) + ": " + axis[c] + " " +
                                quoted(w[std::size_t(2 + c)]) + " is not a finite number");
        } else if (w[0] == "face") {
            if (w.size() != 12)
                return fail("a face line is 'face N P1 P2 P3 TX1 TY1 TX2 TY2 TX3 TY3 T', " +
                            std::to_string(w.size()) + " words found");
            long n;
            if (!read_int(w[1], 1, face_count, n))
                return fail("face number " + quoted(w[1]) + " is not 1..12");
            if (have_face[std::size_t(n - 1)])
                return fail("face " + std::to_string(n) + " a second time");
            have_face[std::size_t(n - 1)] = true;
            face& f = out.faces[std::size_t(n - 1)];
            struct field {
                std::int16_t* to;
                const char* name;
                long lo, hi;
            };
            // In the order of the words on the line: entry k takes word 2 + k, after "face" and
            // its number. Each range fits std::int16_t, so the cast below loses nothing. Corners
            // stay 1-based as in the file.
            const field fields[10] = {{&f.p1, "corner 1", 1, vertex_count},
                                      {&f.p2, "corner 2", 1, vertex_count},
                                      {&f.p3, "corner 3", 1, vertex_count},
                                      {&f.tx1, "TX1", 0, 63},
                                      {&f.ty1, "TY1", 0, 63},
                                      {&f.tx2, "TX2", 0, 63},
                                      {&f.ty2, "TY2", 0, 63},
                                      {&f.tx3, "TX3", 0, 63},
                                      {&f.ty3, "TY3", 0, 63},
                                      {&f.txn, "texture", 1, tex_count}};
            for (int k = 0; k < 10; k++) {
                long v;
                const field& fd = fields[k];
                if (!read_int(w[std::size_t(2 + k)], fd.lo, fd.hi, v))
                    return fail("face " + std::to_string(n) + ": " + fd.name + " " +
                                quoted(w[std::size_t(2 + k)]) + " is not " +
                                std::to_string(fd.lo) + ".." + std::to_string(fd.hi));
                *fd.to = std::int16_t(v);
            }
        } else {
            return fail(quoted(w[0]) + " is not name, vertex or face");
        }
    }
    line_no = 0;
    for (int k = 0; k < vertex_count; k++)
        if (!have_vertex[std::size_t(k)])
            return fail("no line for vertex " + std::to_string(k + 1) +
                        " (an object has 8 vertices)");
    for (int k = 0; k < face_count; k++)
        if (!have_face[std::size_t(k)])
            return fail("no line for face " + std::to_string(k + 1) +
                        " (an object has 12 faces)");
    return true;
}

// Writes vertices and faces in order from number 1, with the word counts that parse_object
// demands; the doubled spaces only group the columns. The coordinates go through shortest, so
// read_float gets the same bits back.
std::string format_object(const scene_object& obj)
{
    std::string t = "# y3d object: 8 vertices, 12 faces\n";
    if (obj.name)
        t += "name " + *obj.name + "\n";
    t += "\n# vertex N  X Y Z\n";
    for (int k = 0; k < vertex_count; k++) {
        const vertex& v = obj.vertices[std::size_t(k)];
        t += "vertex " + std::to_string(k + 1) + "  " + shortest(v.x) + " " + shortest(v.y) +
             " " + shortest(v.z) + "\n";
    }
    t += "\n# face N  corners P1 P2 P3  texels TX1 TY1 TX2 TY2 TX3 TY3  texture\n";
    for (int k = 0; k < face_count; k++) {
        const face& f = obj.faces[std::size_t(k)];
        auto s = [](std::int16_t v) { return std::to_string(v); };
        t += "face " + s(std::int16_t(k + 1)) + "  " + s(f.p1) + " " + s(f.p2) + " " + s(f.p3) +
             "  " + s(f.tx1) + " " + s(f.ty1) + " " + s(f.tx2) + " " + s(f.ty2) + " " +
             s(f.tx3) + " " + s(f.ty3) + "  " + s(f.txn) + "\n";
    }
    return t;
}

// The name is set even when it is empty, unlike that of a parsed file without a name line. Copying
// stops at the first zero byte or at the end of the array, so a name that fills `nome` needs no
// terminator.
scene_object object_of(const scene_data& s)
{
    scene_object obj;
    obj.name.emplace();
    for (char c : s.nome) {
        if (c == '\0')
            break;
        *obj.name += c;
    }
    obj.vertices = s.vertex_list;
    obj.faces = s.face_list;
    return obj;
}

// Replaces the geometry only; obj.name is not looked at, and cmd_build hands it to
// set_level_defaults instead. Each vertex is reset before its three coordinates go in, so no other
// field keeps an old value.
void put_object(scene_data& s, const scene_object& obj)
{
    for (int k = 0; k < vertex_count; k++) {
        const vertex& v = obj.vertices[std::size_t(k)];
        s.vertex_list[std::size_t(k)] = {};
        s.vertex_list[std::size_t(k)].x = v.x;
        s.vertex_list[std::size_t(k)].y = v.y;
        s.vertex_list[std::size_t(k)].z = v.z;
    }
    for (int k = 0; k < face_count; k++) {
        face f = obj.faces[std::size_t(k)];
        // These three are not part of the object's text, so whatever the caller's face holds in
        // them is cleared before it reaches the scene.
        f.cor = f.midz = f.culled = 0;
        s.face_list[std::size_t(k)] = f;
    }
}

}  // namespace y3d::scene
