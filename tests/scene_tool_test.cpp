// scene_tool_test.cpp -- checks the default assets y3d-scene makes: byte layout, cube winding,
// images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "default_art.h"
#include "scene_cli.h"
#include "scene_file.h"

namespace ys = y3d::scene;
namespace fs = std::filesystem;

namespace {

// Little-endian readers of our own, so the layout is checked independently of the encoder.
int rd16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The detour through uint16 gives the sign back: bytes FF FF read as -1, not 65535. at()
    // throws when a field would lie behind the end.
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8)));
}
std::uint32_t rd32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Each byte is widened before its shift; a plain byte would become a signed int, and 0x80 or
    // more shifted by 24 would reach its sign bit.
    return static_cast<std::uint32_t>(b.at(at)) |
           static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 |
           static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}
float rdf(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::bit_cast<float>(rd32(b, at));
}

std::vector<std::uint8_t> slurp(const fs::path& p)
{
    // A file that cannot be opened gives an empty vector rather than an error, so callers check
    // the size before they index.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder per test, removed afterwards.
class scratch_dir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name goes into the path, so tests of different names do not share a
        // folder. SetUp clears what an aborted run left but does not create the folder; a test
        // that needs it makes it.
        dir_ = fs::temp_directory_path() / (std::string("y3d_scene_test_") + info->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    int run(std::vector<std::string> args)
    {
        // Both streams are emptied first, so checks after a call see that call's output alone.
        out_.str("");
        err_.str("");
        return ys::run_cli(args, out_, err_);
    }
    fs::path dir_;
    std::ostringstream out_, err_;
};

// ---- scene file layout ----------------------------------------------------

TEST(scene_file, records_sit_at_their_offsets)
{
    const std::vector<std::uint8_t> b = ys::encode_scene(ys::make_scene());
    ASSERT_EQ(b.size(), scene_file_size);
    // The mark 0x2666 with its low byte first.
    EXPECT_EQ(b[0], 0x66);
    EXPECT_EQ(b[1], 0x26);

    // Y3D_Header: conf flags versao texttype tex_start obj_start lvl_start texts objs levels
    // players
    EXPECT_EQ(rd16(b, 4), 1);
    EXPECT_EQ(rd16(b, 8), int(textures_offset));
    EXPECT_EQ(rd16(b, 10), int(object_offset));
    EXPECT_EQ(rd16(b, 12), int(level_offset));
    EXPECT_EQ(rd16(b, 14), 6);
    EXPECT_EQ(rd16(b, 16), 1);
    EXPECT_EQ(rd16(b, 18), 1);
    EXPECT_EQ(rd16(b, 20), 1);

    // Texture k at 22 + (k-1)*4096, texel (u, v) at v*64 + u.
    for (int k = 1; k <= 6; ++k) {
        const ys::texture t = ys::make_texture(k);
        // Points such as (17,40) catch swapped axes: v * 64 + u is 2577, while u * 64 + v would be
        // 1128. The first pair is spelled out so that the list has a type.
        for (auto [u, v] : {std::pair{0, 0}, {63, 0}, {0, 63}, {17, 40}, {32, 32}, {63, 63}})
            EXPECT_EQ(b[textures_offset + (k - 1) * 4096 + v * 64 + u], t[v * 64 + u])
                << "texture " << k << " at " << u << "," << v;
    }

    // Ylevel_Header
    constexpr std::size_t lvl = level_offset;
    // Reading the name as a C string relies on a zero behind its 8 characters; the loop below
    // checks the whole padding.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[lvl])), "y3d cube");
    for (std::size_t i = lvl + 8; i < lvl + level_paleta_offset; ++i)
        EXPECT_EQ(b[i], 0) << "name padding at " << i;
    const ys::palette pal = ys::make_palette();
    for (int i : {0, 1, 40, 128, 200, 255}) {
        EXPECT_EQ(b[lvl + level_paleta_offset + 3 * i], pal[i].r) << "palette " << i;
        EXPECT_EQ(b[lvl + level_paleta_offset + 3 * i + 1], pal[i].g) << "palette " << i;
        EXPECT_EQ(b[lvl + level_paleta_offset + 3 * i + 2], pal[i].b) << "palette " << i;
    }
    EXPECT_EQ(rd16(b, lvl + 801), 1);                                // objs
    EXPECT_FLOAT_EQ(rdf(b, lvl + level_inipos_offset + 8), -240.f);  // inipos.z

    // Yobject_Header
    constexpr std::size_t obj = object_offset;
    EXPECT_EQ(rd16(b, obj), 8);
    EXPECT_EQ(rd16(b, obj + 2), 12);
    // The distance from the centre to a corner, half side times root 3; the next field is the
    // distance to the middle of a side.
    EXPECT_FLOAT_EQ(rdf(b, obj + 6), ys::cube_half_side * std::sqrt(3.f));
    EXPECT_FLOAT_EQ(rdf(b, obj + 10), ys::cube_half_side);

    // Faces: txn is the 11th int16 of 26 bytes; working fields are zero.
    const ys::scene_data s = ys::make_scene();
    for (std::size_t f = 0; f < 12; ++f) {
        const std::size_t at = faces_offset + face_record_size * f;
        EXPECT_EQ(rd16(b, at + 2), s.face_list[f].p1);
        EXPECT_EQ(rd16(b, at + 6), s.face_list[f].p3);
        // txn is at 10 * 2 = 20.
        EXPECT_EQ(rd16(b, at + 20), s.face_list[f].txn);
        EXPECT_EQ(rd16(b, at), 0);
        EXPECT_EQ(rd16(b, at + 22), 0);
        EXPECT_EQ(rd16(b, at + 24), 0);
    }
    // Vertices: x y z, then rx ry rz and px py left zero.
    for (std::size_t v = 0; v < 8; ++v) {
        const std::size_t at = vertices_offset + vertex_record_size * v;
        // Only the size of each coordinate is checked here; the cube tests below find out whether
        // the signs make proper sides.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(std::abs(rdf(b, at + 4 * c)), ys::cube_half_side) << "vertex " << v;
        for (std::size_t z = at + 12; z < at + vertex_record_size; ++z)
            EXPECT_EQ(b[z], 0) << "vertex " << v << " byte " << z - at;
    }
}

TEST(scene_file, decode_reads_back_what_encode_writes)
{
    const ys::scene_data s = ys::make_scene();
    std::vector<std::uint8_t> b = ys::encode_scene(s);
    EXPECT_EQ(ys::decode_scene(b), s);

    EXPECT_EQ(ys::refusal(b), "");

    // Short files read as the loader reads them, the rest zero; the demonstration refuses them.
    std::vector<std::uint8_t> short_file(b.begin(), b.end() - vertex_record_size);
    // Without the last 28 bytes the eighth vertex is gone and reads as zero, while the seventh
    // must still be whole.
    EXPECT_EQ(ys::decode_scene(short_file).vertex_list[7].z, 0.0f);
    EXPECT_EQ(ys::decode_scene(short_file).vertex_list[6].z, ys::cube_half_side);
    EXPECT_NE(ys::refusal(short_file), "");
    // Cut anywhere, in a texture read whole or a field read byte by byte: what is there
    // reads as itself, the rest as zero.
    for (std::size_t cut :
         {std::size_t(0), std::size_t(1), textures_offset + 1, textures_offset + 4096 * 3 + 7,
          level_offset, level_offset + 5, std::size_t(scene_file_size) - 1}) {
        // The reference keeps the full length with zeros from the cut on; decoding it must give
        // the same scene as decoding the shortened file.
        std::vector<std::uint8_t> whole = b;
        std::fill(whole.begin() + std::ptrdiff_t(cut), whole.end(), 0);
        const std::vector<std::uint8_t> cut_file(b.begin(), b.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(ys::decode_scene(cut_file), ys::decode_scene(whole)) << cut << " bytes";
    }
    b[0] = 0x26;
    b[1] = 0x66;  // mark with its bytes swapped, as a big-endian writer would leave it
    EXPECT_NE(ys::refusal(b), "");
}

// ---- cube geometry --------------------------------------------------------

struct vec3 {
    float x, y, z;
};
struct screen_pt {
    int x, y;
};

// Faces name their corners by vertex number, 1..8.
vec3 position(const ys::scene_data& s, int number)
{
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A wrong number
    // still cannot read outside the list: 0 wraps to a huge index and at() throws.
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 8);
    const ys::vertex& v = s.vertex_list.at(static_cast<std::size_t>(number - 1));
    return {v.x, v.y, v.z};
}

float coord(const vec3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The side a triangle lies on: the axis on which its corners agree, and that coordinate's sign.
struct side_of {
    // Axis -1 means that no side was found; callers must check it before they use the result.
    int axis = -1, sign = 0;
};
side_of find_side(const vec3& a, const vec3& b, const vec3& c)
{
    // With h as the half side, corners (h,-h,-h), (h,h,-h) and (h,-h,h) agree only in x, which
    // gives axis 0, sign 1. The abs test rejects a plane that cuts through the cube.
    for (int axis = 0; axis < 3; ++axis) {
        const float k = coord(a, axis);
        if (k == coord(b, axis) && k == coord(c, axis) && std::abs(k) == ys::cube_half_side)
            return {axis, k > 0 ? 1 : -1};
    }
    return {};
}

// A quarter or half turn that brings the side's outward normal to (0,0,-1), toward the eye.
vec3 turn_to_eye(const vec3& p, side_of s)
{
    // All branches are rotations, not mirrorings, so the winding under test survives. For example,
    // the normal (1,0,0) of the side at positive x goes through {z, y, -x} and becomes (0,0,-1).
    if (s.axis == 2)
        return s.sign < 0 ? p : vec3{-p.x, p.y, -p.z};
    if (s.axis == 0)
        return s.sign > 0 ? vec3{p.z, p.y, -p.x} : vec3{-p.z, p.y, p.x};
    return s.sign < 0 ? vec3{p.x, -p.z, p.y} : vec3{p.x, p.z, -p.y};
}
vec3 half_turn(const vec3& p)
{
    // Half a turn about the y axis takes a side from nearest the eye to farthest, where its
    // triangles must appear with the opposite winding.
    return {-p.x, p.y, -p.z};
}

// The demonstration's view at angles 0, eye at z = -240.
screen_pt project(const vec3& p)
{
    // The distance from the eye along z, so p.z must stay above -240. The point (24,0,0) gives
    // 131.2 * 24 / 240 + 80 = 93.12, rounded up to x = 94, with y = 50.
    const float rz = p.z + 240.f;
    return {static_cast<int>(std::ceil(131.2f * p.x / rz + 80.f)),
            static_cast<int>(std::ceil(100.f * p.y / rz + 50.f))};
}
int visible(screen_pt a, screen_pt b, screen_pt c)
{
    // Twice the signed area of the triangle. With y growing downward, (0,0), (10,0), (0,10) run
    // clockwise and give 0 * 0 - 10 * 10 = -100: negative is drawn, zero or positive is not.
    return (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
}

TEST(cube, every_face_is_drawn_facing_the_eye_and_culled_facing_away)
{
    const ys::scene_data s = ys::make_scene();
    for (std::size_t f = 0; f < s.face_list.size(); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const ys::face& fc = s.face_list[f];
        const vec3 w[3] = {position(s, fc.p1), position(s, fc.p2), position(s, fc.p3)};
        const side_of side = find_side(w[0], w[1], w[2]);
        // Must stop the test here: turn_to_eye would treat axis -1 like a y side and turn the
        // corners anyway.
        ASSERT_NE(side.axis, -1) << "corners do not lie on one side of the cube";

        vec3 front[3], back[3];
        for (int i = 0; i < 3; ++i) {
            front[i] = turn_to_eye(w[i], side);
            back[i] = half_turn(front[i]);
            // Exact comparison holds because the turns only swap and negate coordinates.
            ASSERT_EQ(front[i].z, -ys::cube_half_side) << "the test's turn missed the eye";
        }
        const screen_pt p[3] = {project(front[0]), project(front[1]), project(front[2])};
        // Being twice the area, this asks for more than 50 pixels, so a triangle that collapses to
        // a line fails as well. Facing away, only the sign matters.
        EXPECT_LT(visible(p[0], p[1], p[2]), -100);
        EXPECT_GT(visible(project(back[0]), project(back[1]), project(back[2])), 0);

        // Upright: texture u grows to the right on screen and v grows downward.
        const int tx[3] = {fc.tx1, fc.tx2, fc.tx3}, ty[3] = {fc.ty1, fc.ty2, fc.ty3};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Corners with equal texture coordinates are not compared. As i and j run over
                // both orders, each unequal pair is checked once, in its rising direction.
                if (tx[i] > tx[j]) {
                    EXPECT_GT(p[i].x, p[j].x)
                        << "texture mirrored or turned, corners " << i << "," << j;
                }
                if (ty[i] > ty[j]) {
                    EXPECT_GT(p[i].y, p[j].y)
                        << "texture mirrored or turned, corners " << i << "," << j;
                }
            }
    }
}

TEST(cube, each_side_is_two_triangles_sharing_a_diagonal_with_its_own_texture)
{
    const ys::scene_data s = ys::make_scene();
    // The map holds pointers into s.face_list, so s must stay alive and unchanged while it is
    // used.
    std::map<int, std::vector<const ys::face*>> by_texture;
    for (const ys::face& f : s.face_list)
        by_texture[f.txn].push_back(&f);
    ASSERT_EQ(by_texture.size(), 6u);

    std::set<std::pair<int, int>> sides_seen;
    for (const auto& [txn, faces] : by_texture) {
        SCOPED_TRACE("texture " + std::to_string(txn));
        ASSERT_GE(txn, 1);
        ASSERT_LE(txn, 6);
        // Checked before faces[0] and faces[1] are read below.
        ASSERT_EQ(faces.size(), 2u);
        // Texture coordinates of each vertex as each triangle sees them.
        std::map<int, std::pair<int, int>> uv[2];
        for (int t = 0; t < 2; ++t) {
            const ys::face& f = *faces[t];
            // Keyed by vertex number: a triangle that names one vertex twice ends up with fewer
            // than three entries.
            uv[t] = {{f.p1, {f.tx1, f.ty1}}, {f.p2, {f.tx2, f.ty2}}, {f.p3, {f.tx3, f.ty3}}};
            ASSERT_EQ(uv[t].size(), 3u) << "degenerate triangle";
        }
        std::set<int> all, shared;
        for (const auto& [v, c] : uv[0])
            all.insert(v);
        for (const auto& [v, c] : uv[1]) {
            // insert reports false for a vertex the first triangle already has. Triangles 1,2,3
            // and 1,3,4 give all = {1,2,3,4} and shared = {1,3}.
            if (!all.insert(v).second)
                shared.insert(v);
        }
        ASSERT_EQ(all.size(), 4u) << "the two triangles leave a corner of the side uncovered";
        ASSERT_EQ(shared.size(), 2u);

        std::vector<vec3> corners;
        for (int v : all)
            corners.push_back(position(s, v));
        const side_of side = find_side(corners[0], corners[1], corners[2]);
        ASSERT_NE(side.axis, -1);
        // find_side looked at three corners only; the fourth has to lie in the same plane.
        EXPECT_EQ(coord(corners[3], side.axis), coord(corners[0], side.axis));
        // Six textures, each on a side not seen before, cover all six sides of the cube.
        EXPECT_TRUE(sides_seen.insert({side.axis, side.sign}).second)
            << "two textures on one side";

        // The shared edge is the diagonal, and both triangles map it to the same texels.
        const vec3 a = position(s, *shared.begin()), b = position(s, *shared.rbegin());
        for (int axis = 0; axis < 3; ++axis) {
            // The side's own axis is equal for all its corners. A diagonal differs in both other
            // axes, an outer edge in just one.
            if (axis == side.axis)
                continue;
            EXPECT_NE(coord(a, axis), coord(b, axis)) << "shared edge is not the diagonal";
        }
        for (int v : shared)
            EXPECT_EQ(uv[0][v], uv[1][v]) << "texture seam along the diagonal at vertex " << v;
        // Both texture corners (0,0) and (63,63) lie on the diagonal; the others are the two
        // far corners.
        std::set<std::pair<int, int>> diag_uv;
        for (int v : shared)
            diag_uv.insert(uv[0][v]);
        EXPECT_EQ(diag_uv, (std::set<std::pair<int, int>>{{0, 0}, {63, 63}}));
    }
}

// ---- textures and palette -------------------------------------------------

int brightness(const ys::rgb& c)
{
    // Whole-number weights that count green most and blue least; the brightest six-bit colour
    // gives 630. Only comparisons between these values matter.
    return 3 * c.r + 6 * c.g + c.b;
}

TEST(textures, are_distinct_with_a_darker_border)
{
    const ys::palette pal = ys::make_palette();
    std::vector<ys::texture> tex;
    for (int k = 1; k <= 6; ++k)
        tex.push_back(ys::make_texture(k));

    for (std::size_t a = 0; a < tex.size(); ++a)
        for (std::size_t b = a + 1; b < tex.size(); ++b) {
            // plus and equal_to turn the inner product into a count of positions where both
            // textures hold the same palette index; a quarter of the 4096 texels or more is too
            // alike.
            const auto same = std::inner_product(tex[a].begin(), tex[a].end(), tex[b].begin(),
                                                 0, std::plus<>(), std::equal_to<>());
            EXPECT_LT(same, 4096 / 4)
                << "textures " << a + 1 << " and " << b + 1 << " look alike";
        }

    for (std::size_t k = 0; k < tex.size(); ++k) {
        long inside = 0, count = 0;
        int brightest_border = 0;
        for (int v = 0; v < 64; ++v)
            for (int u = 0; u < 64; ++u) {
                // Texels are palette indexes, so they are compared by the brightness of their
                // colours and not by their own values.
                const int lum = brightness(pal[tex[k][v * 64 + u]]);
                if (u == 0 || v == 0 || u == 63 || v == 63) {
                    brightest_border = std::max(brightest_border, lum);
                } else {
                    inside += lum;
                    ++count;
                }
            }
        // Even the brightest border texel must stay below half the average of the 62 * 62 inner
        // ones.
        EXPECT_LT(brightest_border * 2, inside / count)
            << "texture " << k + 1 << " border does not stand out";
    }
}

TEST(palette, is_black_then_smooth_six_bit_ramps)
{
    const ys::palette pal = ys::make_palette();
    EXPECT_EQ(pal[0], (ys::rgb{0, 0, 0}));
    for (const ys::rgb& c : pal) {
        EXPECT_LE(c.r, 63);
        EXPECT_LE(c.g, 63);
        EXPECT_LE(c.b, 63);
    }
    // Relies on the ramps being numbered from 0 without gaps, with dusk last; a ramp added behind
    // dusk would not be checked here.
    for (int k = 0; k <= static_cast<int>(ys::ramp::dusk); ++k) {
        const auto r = static_cast<ys::ramp>(k);
        // Starting at 1 compares neighbours within one ramp only; the step from one ramp to the
        // next may jump.
        for (int i = 1; i < ys::ramp_size(r); ++i) {
            const ys::rgb& lo = pal[ys::ramp_base(r) + i - 1];
            const ys::rgb& hi = pal[ys::ramp_base(r) + i];
            SCOPED_TRACE("ramp " + std::to_string(k) + " step " + std::to_string(i));
            EXPECT_GT(brightness(hi), brightness(lo)) << "ramp does not run dark to light";
            EXPECT_LE(
                std::max({std::abs(hi.r - lo.r), std::abs(hi.g - lo.g), std::abs(hi.b - lo.b)}),
                5)
                << "jump";
        }
    }
    // The last ramp must end exactly at the end of the 256 colours.
    EXPECT_EQ(ys::ramp_base(ys::ramp::dusk) + ys::ramp_size(ys::ramp::dusk), 256);
}

// ---- background image -----------------------------------------------------

TEST(background, bmp_header_and_bottom_up_rows)
{
    ys::image img;
    img.at(5, 0) = 200;    // top screen row
    img.at(7, 199) = 100;  // bottom screen row
    img.at(319, 0) = 42;
    const ys::palette pal = ys::make_palette();
    const std::vector<std::uint8_t> b = ys::encode_bmp(img, pal);

    ASSERT_EQ(b.size(), ys::bmp_file_size);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // 14 + 40 header bytes and 256 colours of 4 bytes make 1078; 320 * 200 pixels bring it to
    // 65078.
    EXPECT_EQ(rd32(b, 2), 65078u);  // bfSize
    EXPECT_EQ(rd32(b, 10), 1078u);  // bfOffBits
    EXPECT_EQ(rd32(b, 14), 40u);    // biSize
    EXPECT_EQ(rd32(b, 18), 320u);   // biWidth
    EXPECT_EQ(rd32(b, 22), 200u);   // biHeight, positive: bottom-up
    EXPECT_EQ(rd16(b, 26), 1);      // biPlanes
    EXPECT_EQ(rd16(b, 28), 8);      // biBitCount
    EXPECT_EQ(rd32(b, 30), 0u);     // biCompression
    EXPECT_EQ(rd32(b, 46), 256u);   // biClrUsed

    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        // BMP stores blue, green, red and a zero byte, the reverse of the scene's order. Six-bit
        // values are multiplied by 4, so 63 becomes 252.
        EXPECT_EQ(b[54 + 4 * i], pal[i].b * 4);
        EXPECT_EQ(b[54 + 4 * i + 1], pal[i].g * 4);
        EXPECT_EQ(b[54 + 4 * i + 2], pal[i].r * 4);
        EXPECT_EQ(b[54 + 4 * i + 3], 0);
    }

    // Rows are stored from the bottom up, so screen row 0 is the last one in the file. A row of
    // 320 bytes is already a multiple of four and needs no padding.
    constexpr std::size_t last_row = 1078 + 199 * 320;
    EXPECT_EQ(b[last_row + 5], 200);
    EXPECT_EQ(b[last_row + 319], 42);
    EXPECT_EQ(b[1078 + 7], 100);
    // The pixel set in the top row must not turn up in the first stored row.
    EXPECT_EQ(b[1078 + 5], 0);
}

// ---- the command line -----------------------------------------------------

using cli = scratch_dir;

TEST_F(cli, new_writes_matching_scene_and_background_deterministically)
{
    // Neither a nor b exists yet, so the command has to create the parent folders too. The second
    // run goes elsewhere, so the two results can be compared.
    ASSERT_EQ(run({"new", (dir_ / "a" / "b").string()}), 0) << err_.str();
    ASSERT_EQ(run({"new", (dir_ / "c").string()}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "");

    const auto scene = slurp(dir_ / "a" / "b" / "teste.y3d");
    const auto bmp = slurp(dir_ / "a" / "b" / "fundo.bmp");
    // These size checks also catch a missing file, which slurp returns as empty.
    ASSERT_EQ(scene.size(), scene_file_size);
    ASSERT_EQ(bmp.size(), ys::bmp_file_size);
    EXPECT_EQ(scene, slurp(dir_ / "c" / "teste.y3d"));
    EXPECT_EQ(bmp, slurp(dir_ / "c" / "fundo.bmp"));
    EXPECT_EQ(scene, ys::encode_scene(ys::make_scene()));

    // The background's colours, divided by 4, are the scene palette exactly.
    for (int i = 0; i < 256; ++i) {
        const std::size_t in_scene = level_offset + level_paleta_offset + 3 * i,
                          in_bmp = 54 + 4 * i;
        // Red is the third byte of a BMP colour but the first of a scene colour; the division
        // undoes the factor of 4 without loss.
        EXPECT_EQ(bmp[in_bmp + 2] / 4, scene[in_scene]) << "red of " << i;
        EXPECT_EQ(bmp[in_bmp + 1] / 4, scene[in_scene + 1]) << "green of " << i;
        EXPECT_EQ(bmp[in_bmp] / 4, scene[in_scene + 2]) << "blue of " << i;
    }

    ASSERT_EQ(run({"info", (dir_ / "c" / "teste.y3d").string()}), 0);
    EXPECT_NE(out_.str().find("0x2666"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("y3d cube"), std::string::npos) << out_.str();
}

TEST_F(cli, bad_usage_and_failures_give_their_own_status)
{
    fs::create_directories(dir_);
    {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // any command runs.
        std::ofstream(dir_ / "plain") << "not a scene";
    }
    const std::string plain = (dir_ / "plain").string();

    struct case_t {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 stands for a command line that makes no sense, 1 for a proper command that failed
    // at its work.
    const std::vector<case_t> cases = {
        {{}, 2},
        {{"new"}, 2},
        {{"draw", "x"}, 2},
        {{"new", "x", "y"}, 2},
        {{"info", (dir_ / "missing").string()}, 1},        // no such file
        {{"new", (fs::path(plain) / "sub").string()}, 1},  // a file is in the way
    };
    for (const case_t& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += " " + a;
        SCOPED_TRACE("y3d-scene" + joined);
        EXPECT_EQ(run(c.args), c.status);
        // Failures must leave standard output empty and speak on the error stream alone.
        EXPECT_EQ(out_.str(), "");
        if (c.status == 2) {
            EXPECT_NE(err_.str().find("try 'y3d-scene"), std::string::npos) << err_.str();
        } else {
            const std::string e = err_.str();
            ASSERT_FALSE(e.empty());
            // Counting newlines also demands that the single line is ended.
            EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1)
                << "failure message is not one line: " << e;
        }
    }

    // Asking for help is a success, so its text goes to standard output and not to the error
    // stream.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out_.str().find("Usage:"), std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

}  // namespace
