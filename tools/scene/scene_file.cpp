// scene_file.cpp -- encode_scene and decode_scene: the records field by field, in file order
#include "scene_file.h"

#include <initializer_list>
#include <stdexcept>

#include "le_bytes.h"

namespace y3d::scene {
namespace {

// A vertex takes 28 bytes: six floats of 4, then two 16-bit numbers. It serves both inipos and the
// vertex list, and get_vertex reads the same fields in the same order, so a change here needs one
// there.
void put_vertex(le_writer& w, const vertex& v)
{
    for (float f : {v.x, v.y, v.z, v.rx, v.ry, v.rz})
        w.f32(f);
    w.i16(v.px);
    w.i16(v.py);
}

vertex get_vertex(le_reader& r)
{
    vertex v;
    // Pointers, because a braced list of the floats themselves would hold copies and leave v
    // unset.
    for (float* f : {&v.x, &v.y, &v.z, &v.rx, &v.ry, &v.rz})
        *f = r.f32();
    v.px = r.i16();
    v.py = r.i16();
    return v;
}

// The encoder's own check that each record starts where the loader looks for it.
void check_at(std::size_t pos, std::size_t expected)
{
    if (pos != expected)
        throw std::logic_error("scene record out of place");
}

std::string with_commas(std::size_t n)
{
    // Goes from the right end leftwards, so a comma put in does not shift the places still to
    // come. 25989 has five digits: i = 2 gives 25,989, and the next i, -1, ends the loop.
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(s.begin() + i, ',');
    return s;
}

}  // namespace

// Writes the values as they stand, in or out of range; what is checked is only where each record
// starts. By the sizes: 22 of header + 6 * 4096 of textures + 841 of level + 14 of object + 12 *
// 26 of faces + 8 * 28 of vertices = 25,989.
std::vector<std::uint8_t> encode_scene(const scene_data& s)
{
    le_writer w;
    for (std::int16_t v : {s.conf, s.flags, s.versao, s.texttype, s.tex_start, s.obj_start,
                           s.lvl_start, s.texts, s.objs, s.levels, s.players})
        w.i16(v);
    check_at(w.size(), textures_offset);
    for (const texture& t : s.textures)
        w.bytes(t.data(), t.size());
    check_at(w.size(), level_offset);
    for (char c : s.nome)
        w.u8(std::uint8_t(c));
    for (const rgb& c : s.paleta) {
        w.u8(c.r);
        w.u8(c.g);
        w.u8(c.b);
    }
    w.i16(s.level_objs);
    w.i16(s.level_flags);
    w.i16(s.lights);
    check_at(w.size(), level_offset + level_inipos_offset);
    put_vertex(w, s.inipos);
    check_at(w.size(), level_offset + level_inidir_offset);
    for (std::int16_t v : s.inidir)
        w.i16(v);
    check_at(w.size(), object_offset);
    w.i16(s.verts);
    w.i16(s.faces);
    w.i16(s.object_flags);
    w.f32(s.max_raio);
    w.f32(s.mid_raio);
    check_at(w.size(), faces_offset);
    for (const face& f : s.face_list)
        for (std::int16_t v : {f.cor, f.p1, f.p2, f.p3, f.tx1, f.ty1, f.tx2, f.ty2, f.tx3,
                               f.ty3, f.txn, f.midz, f.culled})
            w.i16(v);
    check_at(w.size(), vertices_offset);
    for (const vertex& v : s.vertex_list)
        put_vertex(w, v);
    check_at(w.size(), scene_file_size);
    return w.take();
}

// Mirrors encode_scene field by field but has no check_at, so a field moved in one and not in the
// other shifts all that is read after it.
scene_data decode_scene(const std::vector<std::uint8_t>& bytes)
{
    le_reader r(bytes);
    scene_data s;
    for (std::int16_t* v :
         {&s.conf, &s.flags, &s.versao, &s.texttype, &s.tex_start, &s.obj_start, &s.lvl_start,
          &s.texts, &s.objs, &s.levels, &s.players})
        *v = r.i16();
    for (texture& t : s.textures)
        r.bytes(t.data(), t.size());
    for (char& c : s.nome)
        c = char(r.u8());
    for (rgb& c : s.paleta) {
        c.r = r.u8();
        c.g = r.u8();
        c.b = r.u8();
    }
    s.level_objs = r.i16();
    s.level_flags = r.i16();
    s.lights = r.i16();
    s.inipos = get_vertex(r);
    for (std::int16_t& v : s.inidir)
        v = r.i16();
    s.verts = r.i16();
    s.faces = r.i16();
    s.object_flags = r.i16();
    s.max_raio = r.f32();
    s.mid_raio = r.f32();
    for (face& f : s.face_list)
        for (std::int16_t* v : {&f.cor, &f.p1, &f.p2, &f.p3, &f.tx1, &f.ty1, &f.tx2, &f.ty2,
                                &f.tx3, &f.ty3, &f.txn, &f.midz, &f.culled})
            *v = r.i16();
    for (vertex& v : s.vertex_list)
        v = get_vertex(r);
    return s;
}

std::string refusal(const std::vector<std::uint8_t>& bytes)
{
    // The size test comes first, as the two bytes after it may not exist. 66 26 is the mark 0x2666
    // with its low byte first.
    if (bytes.size() < 2 || bytes[0] != 0x66 || bytes[1] != 0x26)
        return "not a scene file: no mark 66 26 at its start";
    // Only a short file is refused for its size; a longer one gets "".
    if (bytes.size() < scene_file_size)
        return with_commas(bytes.size()) + " bytes, a scene file has " +
               with_commas(scene_file_size);
    return "";
}

}  // namespace y3d::scene
