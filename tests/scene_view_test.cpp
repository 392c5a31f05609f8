// scene_view_test.cpp -- the bundled cube stays inside the block that each frame restores,
// at the start distance and for every rotation; nearer, it reaches outside (trails)
#include <gtest/gtest.h>

#include <cstring>

#include "default_art.h"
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

}  // namespace
