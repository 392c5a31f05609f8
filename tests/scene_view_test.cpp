// scene_view_test.cpp -- the bundled cube stays inside the block that each frame restores,
// at the start distance and for every rotation; nearer, it reaches outside (trails)
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "default_art.h"
#include "scene_file.h"
#include "raster/buffers.h"
#include "render3d/faces.h"
#include "render3d/transform.h"
#include "view_check.h"

namespace {

namespace ys = y3d::scene;

constexpr int block_left = 40, block_right = 120, block_top = 20, block_bottom = 80;

bool in_block(int x, int y)
{
    return x >= block_left && x < block_right && y >= block_top && y < block_bottom;
}

// The default scene in the records that the 3D stages read.
struct loaded_scene {
    Yface_H face[face_count + 1] = {};
    Yvertex_H vertex[vertex_count + 1] = {};

    explicit loaded_scene(const ys::scene_data& s)
    {
        for (int k = 0; k < texture_count; k++)
            std::memcpy(textable + k * texture_size, s.textures[size_t(k)].data(),
                        texture_size);
        for (int f = 1; f <= face_count; f++) {
            const ys::face& m = s.face_list[size_t(f - 1)];
            face[f] = {0,     m.p1,  m.p2,  m.p3,  m.tx1, m.ty1, m.tx2,
                       m.ty2, m.tx3, m.ty3, m.txn, 0,     0};
        }
        for (int v = 1; v <= vertex_count; v++) {
            const ys::vertex& m = s.vertex_list[size_t(v - 1)];
            vertex[v] = {m.x, m.y, m.z, 0, 0, 0, 0, 0};
        }
        initseno();
    }

    // Draws one frame over a viewport of `mark` and counts the pixels written outside the
    // block.
    int outside_after_frame(int16_t ax, int16_t ay, int16_t az, float eye_z, uint8_t mark)
    {
        std::memset(Virtual, mark, sizeof Virtual);
        transform(vertex, ax, ay, az, {0, 0, eye_z}, 160, 80, 100, 50);
        sortfaces(face, vertex);
        drawfaces(face, vertex);
        int outside = 0;
        for (int x = 0; x < viewport_width; x++)
            for (int y = 0; y < viewport_height; y++)
                outside += !in_block(x, y) && Virtual[x * viewport_height + y] != mark;
        return outside;
    }
};

// A palette index that no texture of the default scene uses.
uint8_t unused_index(const ys::scene_data& s)
{
    bool used[256] = {};
    for (const ys::texture& t : s.textures)
        for (uint8_t b : t)
            used[b] = true;
    for (int i = 255; i >= 0; i--)
        if (!used[i])
            return uint8_t(i);
    ADD_FAILURE() << "every index is used";
    return 0;
}

TEST(DefaultCube, BoundHoldsForEveryRotationAtTheStartDistance)
{
    const ys::scene_data s = ys::make_scene();
    // below 1 for the stretched rotations of the sine table's 360 steps, ceilings included
    EXPECT_LT(ys::block_reach(s.vertex_list), 1.0);
    EXPECT_FALSE(ys::leaves_block(s.vertex_list).has_value());
}

TEST(DefaultCube, EveryCornerLandsInsideTheBlockOverADenseSweep)
{
    loaded_scene scene(ys::make_scene());
    const olho_H eye = {0, 0, ys::start_eye_z};
    int worst_x = 0, worst_y = 0;
    for (int16_t ax = 0; ax < 360; ax += 3)
        for (int16_t ay = 1; ay < 360; ay += 3)
            for (int16_t az = 2; az < 360; az += 3) {
                transform(scene.vertex, ax, ay, az, eye, 160, 80, 100, 50);
                for (int v = 1; v <= vertex_count; v++) {
                    ASSERT_TRUE(projected[v]);
                    const int px = scene.vertex[v].px, py = scene.vertex[v].py;
                    ASSERT_TRUE(px >= block_left && px <= block_right && py >= block_top &&
                                py <= block_bottom)
                        << "vertex " << v << " at (" << px << ", " << py << "), angles " << ax
                        << " " << ay << " " << az;
                    worst_x = std::max(worst_x, std::abs(px - 80));
                    worst_y = std::max(worst_y, std::abs(py - 50));
                }
            }
    // the sweep reaches near the bound: it is not testing a cube that never turns
    EXPECT_GE(worst_x, 25);
    EXPECT_GE(worst_y, 18);
}

TEST(DefaultCube, FramesDrawOutsideTheBlockOnlyOnceTheEyeComesNearer)
{
    const ys::scene_data s = ys::make_scene();
    loaded_scene scene(s);
    const uint8_t mark = unused_index(s);
    for (int16_t ax = 0; ax < 360; ax += 15)
        for (int16_t ay = 5; ay < 360; ay += 15)
            for (int16_t az = 10; az < 360; az += 15)
                ASSERT_EQ(scene.outside_after_frame(ax, ay, az, ys::start_eye_z, mark), 0)
                    << "angles " << ax << " " << ay << " " << az;

    // Six presses of + (eye z -180) bring the corners out of the block at some angle.
    int frames_with_trails = 0;
    for (int16_t ax = 0; ax < 360; ax += 15)
        for (int16_t ay = 5; ay < 360; ay += 15)
            frames_with_trails += scene.outside_after_frame(ax, ay, 40, -180.0f, mark) > 0;
    EXPECT_GT(frames_with_trails, 0);
}

TEST(LeavesBlock, NamesTheVertexAndAnglesOfABiggerCube)
{
    ys::scene_data s = ys::make_scene();
    for (ys::vertex& v : s.vertex_list) {
        v.x *= 1.5f;
        v.y *= 1.5f;
        v.z *= 1.5f;
    }
    EXPECT_GE(ys::block_reach(s.vertex_list), 1.0);
    const auto escape = ys::leaves_block(s.vertex_list);
    ASSERT_TRUE(escape.has_value());
    EXPECT_TRUE(escape->projected);
    EXPECT_FALSE(escape->px >= block_left && escape->px <= block_right &&
                 escape->py >= block_top && escape->py <= block_bottom)
        << escape->px << ", " << escape->py;

    // a vertex behind the eye has no position at all
    s = ys::make_scene();
    s.vertex_list[2] = {0, 0, -300.0f};
    const auto at_eye = ys::leaves_block(s.vertex_list);
    ASSERT_TRUE(at_eye.has_value());
    EXPECT_EQ(at_eye->vertex, 3);
    EXPECT_FALSE(at_eye->projected);
}

// The check over every rotation of a box, frame by frame: the reference.
std::optional<ys::view_escape> every_frame(const std::array<ys::vertex, vertex_count>& vertices,
                                           std::array<int, 3> lo, std::array<int, 3> hi)
{
    initseno();
    Yvertex_H v[vertex_count + 1] = {};
    for (int k = 0; k < vertex_count; k++)
        v[k + 1] = {vertices[size_t(k)].x, vertices[size_t(k)].y, vertices[size_t(k)].z,
                    0, 0, 0, 0, 0};
    const olho_H eye = {0, 0, ys::start_eye_z};
    for (int ax = lo[0]; ax <= hi[0]; ax++)
        for (int ay = lo[1]; ay <= hi[1]; ay++)
            for (int az = lo[2]; az <= hi[2]; az++) {
                transform(v, int16_t(ax), int16_t(ay), int16_t(az), eye, 160, 80, 100, 50);
                for (int k = 1; k <= vertex_count; k++)
                    if (!projected[k] || v[k].px < 40 || v[k].px > 120 || v[k].py < 20 ||
                        v[k].py > 80)
                        return ys::view_escape{k, ax, ay, az, projected[k], v[k].px, v[k].py};
            }
    return std::nullopt;
}

std::string describe(const std::optional<ys::view_escape>& e)
{
    if (!e)
        return "inside";
    return "vertex " + std::to_string(e->vertex) + " at " + std::to_string(e->ax) + " " +
           std::to_string(e->ay) + " " + std::to_string(e->az) + (e->projected ? " to " : " unprojected ") +
           std::to_string(e->px) + ", " + std::to_string(e->py);
}

std::array<ys::vertex, vertex_count> scaled(std::array<ys::vertex, vertex_count> v, float by)
{
    for (ys::vertex& p : v) {
        p.x *= by;
        p.y *= by;
        p.z *= by;
    }
    return v;
}

// Objects whose corners come near the block's edges: the bundled cube, grown until it
// grazes them; a fuzzed scene with one corner 68.75 from the centre, whose farthest reach
// is a tenth of a pixel either side of row 80 depending on the rotation; the same a little
// smaller, inside everywhere though the bound alone cannot tell; corners on the axes.
struct near_edge_object {
    const char* name;
    std::array<ys::vertex, vertex_count> vertices;
};

std::vector<near_edge_object> near_edge_objects()
{
    std::ifstream in(std::string(Y3D_SOURCE_DIR) +
                         "/fuzz/corpus/scene_info/finding-every-rotation-tried",
                     std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_FALSE(bytes.empty());
    const auto fuzzed = ys::decode_scene(bytes).vertex_list;
    const auto cube = ys::make_scene().vertex_list;
    std::array<ys::vertex, vertex_count> axes = cube;
    for (int k = 0; k < vertex_count; k++)
        axes[size_t(k)] = {k % 3 == 0 ? 69.0f : 0.0f, k % 3 == 1 ? 68.9f : 0.0f,
                           k % 3 == 2 ? -69.1f : 0.0f};
    return {{"bundled cube", cube},
            {"cube x 1.37", scaled(cube, 1.37f)},
            {"cube x 1.4", scaled(cube, 1.4f)},
            {"fuzzed", fuzzed},
            {"fuzzed x 0.998", scaled(fuzzed, 0.998f)},
            {"fuzzed x 1.003", scaled(fuzzed, 1.003f)},
            {"on the axes", axes}};
}

TEST(LeavesBlock, AgreesWithEveryFrameOverBoxesOfAngles)
{
    // boxes at the start, the middle, the wrap of the angles and around the fuzzed
    // object's escape; 24³ frames each keeps the reference affordable under sanitizers
    const std::array<std::array<int, 3>, 5> corners = {
        {{0, 0, 0}, {170, 90, 260}, {336, 336, 336}, {276, 330, 320}, {100, 200, 300}}};
    int escapes = 0;
    for (const near_edge_object& o : near_edge_objects())
        for (const auto& lo : corners) {
            const std::array<int, 3> hi = {lo[0] + 23, lo[1] + 23, lo[2] + 23};
            const auto fast = ys::leaves_block_within(o.vertices, lo, hi);
            const auto slow = every_frame(o.vertices, lo, hi);
            EXPECT_EQ(describe(fast), describe(slow))
                << o.name << ", box from " << lo[0] << " " << lo[1] << " " << lo[2];
            escapes += slow.has_value();
        }
    // the boxes hold both answers: the comparison is not of two empty results
    EXPECT_GT(escapes, 3);
    EXPECT_LT(escapes, 30);
}

TEST(LeavesBlock, FirstEscapeOfTheFuzzedSceneComesLateAndFast)
{
    const auto objects = near_edge_objects();
    const auto& fuzzed = objects[3].vertices;
    const auto escape = ys::leaves_block(fuzzed);
    ASSERT_TRUE(escape.has_value());
    EXPECT_EQ(describe(escape), "vertex 8 at 288 345 333 to 80, 81");
    // no escape before it in its own ax, by every frame
    EXPECT_FALSE(every_frame(fuzzed, {288, 0, 0}, {288, 344, 359}).has_value());
    EXPECT_FALSE(ys::leaves_block(scaled(fuzzed, 0.998f)).has_value());
}

TEST(LeavesBlock, EarliestOfEachVertexAloneIsTheObjectsFirstEscape)
{
    // what a caller that keeps each vertex's answer gets, against the search of the whole
    // object: the same vertex, angles and landing place, escape or none
    for (const near_edge_object& o : near_edge_objects()) {
        ys::rotation earliest = ys::after_every_rotation;
        for (const ys::vertex& v : o.vertices)
            if (const auto first = ys::vertex_leaves_block(v, earliest))
                earliest = *first;
        EXPECT_EQ(describe(ys::escape_at(o.vertices, earliest)),
                  describe(ys::leaves_block(o.vertices)))
            << o.name;
    }
    // a limit at the escape leaves it out, one frame past it finds it; without one, the
    // vertex alone escapes there too
    const auto fuzzed = near_edge_objects()[3].vertices;
    const ys::vertex& v8 = fuzzed[7];
    EXPECT_FALSE(ys::vertex_leaves_block(v8, {288, 345, 333}).has_value());
    EXPECT_EQ(ys::vertex_leaves_block(v8, {288, 345, 334}), (ys::rotation{288, 345, 333}));
    EXPECT_EQ(ys::vertex_leaves_block(v8), (ys::rotation{288, 345, 333}));
    EXPECT_FALSE(ys::escape_at(fuzzed, {288, 345, 332}).has_value());
}

// Every rotation of every object: minutes under the sanitizers, so out of the default run
// (--gtest_also_run_disabled_tests).
TEST(LeavesBlock, DISABLED_AgreesWithEveryFrameOverAllRotations)
{
    for (const near_edge_object& o : near_edge_objects())
        EXPECT_EQ(describe(ys::leaves_block(o.vertices)),
                  describe(every_frame(o.vertices, {0, 0, 0}, {359, 359, 359})))
            << o.name;
}

}  // namespace
