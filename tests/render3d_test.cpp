// render3d_test.cpp -- sine table, transform and projection, face order, area test, dispatch
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "app/scene.h"
#include "knife_edge.h"
#include "pipeline_model.h"
#include "raster/buffers.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

Yvertex_H vertex[vertex_count + 1];
Yface_H face[face_count + 1];

void place_one(float x, float y, float z, olho_H eye, int16_t angle = 0)
{
    vertex[1] = {x, y, z, 0, 0, 0, 0, 0};
    transform(vertex, angle, angle, angle, eye, 160, 80, 100, 50);
}

TEST(Seno, HoldsTheSineOfSteps0175)
{
    initseno();
    struct { int i; float want; } cases[] = {
        {0, 0.0f},          {1, 0.017499106f},   {90, 0.99999118f},  {180, -0.0084072473f},
        {270, -0.99992049f}, {359, -0.00068530714f}, {360, 0.016813900f}, {449, 0.99999380f},
    };
    for (auto& c : cases)
        EXPECT_EQ(seno[c.i], c.want) << "seno[" << c.i << "]";
    EXPECT_NE(seno[90], 1.0f) << "the step is not a whole degree";
}

TEST(Transform, WorkedVerticesAtAngleZero)
{
    initseno();
    struct { float m, rxy, rz; int16_t px, py; } cases[] = {
        {-50, -49.99912f, 190.00089f, 46, 24},
        {50, 49.99912f, 289.99911f, 103, 68},
    };
    for (auto& c : cases) {
        place_one(c.m, c.m, c.m, {0, 0, -240});
        // to the last digit given
        EXPECT_NEAR(vertex[1].rx, c.rxy, 5e-6) << c.m;
        EXPECT_NEAR(vertex[1].ry, c.rxy, 5e-6) << c.m;
        EXPECT_NEAR(vertex[1].rz, c.rz, 5e-6) << c.m;
        EXPECT_EQ(vertex[1].px, c.px) << c.m;
        EXPECT_EQ(vertex[1].py, c.py) << c.m;
        EXPECT_TRUE(projected[1]);
    }
}

TEST(Transform, ProjectionRoundsUpWithoutLimits)
{
    initseno();
    // the model point at the origin, the eye moved: rx, ry and rz are the eye's offsets
    struct { olho_H eye; int16_t px, py; } cases[] = {
        {{0, 0, -240}, 80, 50},       // straight ahead
        {{-50, -50, -100}, 146, 100}, // rx / rz = ry / rz = 0.5: one row below the viewport
        {{0, 51.5f, -100}, 80, -1},   // tmpy = -1.5: ceil goes up, to -1
    };
    for (auto& c : cases) {
        place_one(0, 0, 0, c.eye);
        EXPECT_EQ(vertex[1].px, c.px) << c.eye.x << "," << c.eye.y;
        EXPECT_EQ(vertex[1].py, c.py) << c.eye.x << "," << c.eye.y;
        EXPECT_TRUE(projected[1]);
    }
}

TEST(Transform, NoPositionAtOrBehindTheEyeOrBeyond16Bits)
{
    initseno();
    // a model point on the x axis and the eye on the z axis: rz is minus the eye's z
    struct { float x, eye_z; bool ok; } cases[] = {
        {0, -0.001f, true}, {0, 0, false}, {0, 10, false}, {50, 10, false},
        {0.001f, -0.0001f, true},  // about 1300 pixels across: fits
        {50, -0.001f, false},      // millions of pixels across
        {-50, -0.001f, false},
        {NAN, -240, false},
    };
    for (auto& c : cases) {
        place_one(c.x, 0, 0, {0, 0, c.eye_z});
        EXPECT_EQ(projected[1], c.ok) << c.x << "," << c.eye_z << ": rz " << vertex[1].rz;
    }
}

TEST(Transform, AgreesWithThePlainFormulasAtEveryAngle)
{
    initseno();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-120, 120);
    for (int n = 0; n < 20000; n++) {
        std::array<float, 3> p = {coord(rng), coord(rng), coord(rng)};
        int16_t ax = int16_t(rng() % 360), ay = int16_t(rng() % 360), az = int16_t(rng() % 360);
        float ez = float(-1000 + int(rng() % 111) * 10);
        vertex[1] = {p[0], p[1], p[2], 0, 0, 0, 0, 0};
        transform(vertex, ax, ay, az, {0, 0, ez}, 160, 80, 100, 50);
        model::placed m = model::place(p, ax, ay, az, 0, 0, ez);
        ASSERT_EQ(std::memcmp(&vertex[1].rz, &m.rz, 4), 0) << n;
        ASSERT_EQ(vertex[1].rx, m.rx) << n;
        ASSERT_EQ(vertex[1].ry, m.ry) << n;
        ASSERT_EQ(projected[1], m.ok) << n;
        if (m.ok) {
            ASSERT_EQ(vertex[1].px, m.px) << n;
            ASSERT_EQ(vertex[1].py, m.py) << n;
        }
    }
}

// Faces whose keys come out as `rank` (0..21): vertex v stands at depth 3 × (v − 1), so a
// face on vertices 1 + i, 1 + j, 1 + k has the key i + j + k.
void faces_keyed(const std::array<int, 12>& rank)
{
    for (int v = 1; v <= vertex_count; v++) {
        vertex[v] = {};
        vertex[v].rz = float(3 * (v - 1));
    }
    for (int f = 1; f <= face_count; f++) {
        int left = rank[size_t(f - 1)];
        int16_t p[3];
        for (auto& c : p) {
            int step = std::min(left, 7);
            c = int16_t(step + 1);
            left -= step;
        }
        face[f] = {};
        face[f].p1 = p[0], face[f].p2 = p[1], face[f].p3 = p[2];
        face[f].txn = 1;
    }
}

TEST(Sortfaces, ExchangeSortOrdersEvenTies)
{
    // The order depends only on how the keys compare, so each listed key set is given by
    // its ranks, ties kept.
    struct { const char* name; std::array<int, 12> rank; std::array<int, 12> odp; } cases[] = {
        {"all equal: nothing moves", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"rising with the face number", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"falling with the face number", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"10, 20 .. 110 and 5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0},
         {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"7, 7, 3, then 40 .. 120", {1, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {3, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"ties moved apart", {5, 0, 5, 0, 5, 0, 2, 2, 2, 2, 2, 2},
         {2, 4, 6, 7, 8, 9, 10, 11, 12, 1, 5, 3}},
    };
    for (auto& c : cases) {
        faces_keyed(c.rank);
        sortfaces(face, vertex);
        for (int k = 1; k <= face_count; k++)
            EXPECT_EQ(odp[k], c.odp[size_t(k - 1)]) << c.name << ", slot " << k;
        for (int k = 2; k <= face_count; k++)
            EXPECT_LE(face[k - 1].midz, face[k].midz) << c.name << ": keys ascend by slot";
    }
}

TEST(Sortfaces, KeyIsTheMeanDepthTruncatedTowardZero)
{
    struct { float a, b, c; int16_t key; } cases[] = {
        {1, 1, 0, 0}, {-1, -1, 0, 0}, {599.9f, 0, 0, 199}, {-599.9f, 0, 0, -199},
        {100.5f, 100.5f, 100.5f, 100},
        {3, -1e-8f, 0, 0},  // the sum is not rounded to single first: that would give 1
        {1e9f, 0, 0, 32767}, {NAN, 0, 0, 0},
    };
    for (auto& c : cases) {
        faces_keyed({});
        vertex[1].rz = c.a, vertex[2].rz = c.b, vertex[3].rz = c.c;
        vertex[4].rz = vertex[5].rz = vertex[6].rz = vertex[7].rz = vertex[8].rz = 1e6f;
        for (int f = 1; f <= face_count; f++)
            face[f].p1 = 4, face[f].p2 = 4, face[f].p3 = 4;
        face[1].p1 = 1, face[1].p2 = 2, face[1].p3 = 3;
        sortfaces(face, vertex);
        EXPECT_EQ(odp[1], 1) << c.a;
        EXPECT_EQ(face[1].midz, c.key) << c.a << " " << c.b << " " << c.c;
    }
}

class Drawfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(Virtual, 0, sizeof Virtual);
        for (int t = 0; t < texture_count; t++)
            std::memset(textable + t * texture_size, t + 1, texture_size);
        for (int v = 0; v <= vertex_count; v++) {
            vertex[v] = {};
            projected[v] = true;
        }
        for (int f = 0; f <= face_count; f++) {
            face[f] = {};
            face[f].p1 = face[f].p2 = face[f].p3 = 1;
            face[f].txn = 0;  // left out unless a test gives it a texture
        }
    }
    void corners(int f, int x1, int y1, int x2, int y2, int x3, int y3, int16_t txn = 1)
    {
        int16_t first = int16_t(3 * f - 2);
        int xy[3][2] = {{x1, y1}, {x2, y2}, {x3, y3}};
        for (int i = 0; i < 3; i++) {
            vertex[first + i].px = int16_t(xy[i][0]);
            vertex[first + i].py = int16_t(xy[i][1]);
        }
        face[f].p1 = first, face[f].p2 = int16_t(first + 1), face[f].p3 = int16_t(first + 2);
        face[f].txn = txn;
    }
    static int written()
    {
        int n = 0;
        for (uint8_t b : Virtual)
            n += b != 0;
        return n;
    }
};

TEST_F(Drawfaces, AreaTestDrawsClockwiseFacesAbove100)
{
    struct { int c[6]; bool drawn; } cases[] = {
        {{0, 0, 10, 0, 0, 10}, false},   // visible = -100
        {{0, 0, 10, 0, 0, 11}, true},    // -110
        {{0, 0, 0, 10, 10, 0}, false},   // +100: turned away
        {{0, 0, 5, 5, 20, 20}, false},   // collinear
        {{3, 3, 3, 3, 3, 3}, false},     // one point
        {{0, 0, 200, 0, 0, 200}, true},  // -40000, which 16 bits would turn into +25536
        {{-20000, -20000, 30000, -20000, -20000, 30000}, true},
    };
    for (auto& c : cases) {
        SetUp();
        corners(1, c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5]);
        sortfaces(face, vertex);
        drawfaces(face, vertex);
        EXPECT_EQ(written() > 0, c.drawn) << c.c[0] << "," << c.c[1] << " " << c.c[2] << ","
                                          << c.c[3] << " " << c.c[4] << "," << c.c[5];
    }
}

TEST_F(Drawfaces, FarthestFirstSoTheNearestCovers)
{
    // two faces over the same pixels; the one in slot 1 is drawn last
    corners(1, 10, 10, 60, 10, 10, 60, 2);
    corners(2, 10, 10, 60, 10, 10, 60, 3);
    for (int v = 1; v <= vertex_count; v++)
        vertex[v].rz = 50;
    sortfaces(face, vertex);
    drawfaces(face, vertex);
    EXPECT_EQ(Virtual[20 * 100 + 20], 2) << "equal keys: face 1 is drawn after face 2";
    vertex[1].rz = vertex[2].rz = vertex[3].rz = 80;  // face 1 now farther
    sortfaces(face, vertex);
    drawfaces(face, vertex);
    EXPECT_EQ(Virtual[20 * 100 + 20], 3);
}

TEST_F(Drawfaces, FacesWithUnusableDataAreLeftOut)
{
    struct { const char* what; int16_t p1, txn; bool unplaced; } cases[] = {
        {"vertex 0", 0, 1, false},  {"vertex 9", 9, 1, false}, {"vertex -1", -1, 1, false},
        {"texture 0", 1, 0, false}, {"texture 7", 1, 7, false},
        {"a corner with no position", 1, 1, true},
    };
    for (auto& c : cases) {
        SetUp();
        corners(1, 0, 0, 50, 0, 0, 50);
        face[1].p1 = c.p1;
        face[1].txn = c.txn;
        projected[2] = !c.unplaced;
        sortfaces(face, vertex);
        drawfaces(face, vertex);
        EXPECT_EQ(written(), 0) << c.what;
    }
    SetUp();
    corners(1, 0, 0, 50, 0, 0, 50, 6);
    sortfaces(face, vertex);
    drawfaces(face, vertex);
    EXPECT_EQ(Virtual[10 * 100 + 10], 6) << "texture 6 is the last of the table";
}

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The model's scene into the tables that the loader fills.
void load(const model::scene& s)
{
    std::memcpy(textable, s.tex.data(), sizeof textable);
    for (int f = 1; f <= face_count; f++) {
        const model::face& m = s.faces[size_t(f - 1)];
        face[f] = {0, int16_t(m.p[0]), int16_t(m.p[1]), int16_t(m.p[2]),
                   int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2]), int16_t(m.t[3]),
                   int16_t(m.t[4]), int16_t(m.t[5]), int16_t(m.txn), 0, 0};
    }
    for (int v = 1; v <= vertex_count; v++)
        vertex[v] = {s.verts[size_t(v - 1)][0], s.verts[size_t(v - 1)][1],
                     s.verts[size_t(v - 1)][2], 0, 0, 0, 0, 0};
}

// The bundled cube, turned and moved over the eye's whole range at many angles, drawn as
// the plain model draws it; under the sanitizers nothing may be written out of bounds.
TEST(Pipeline, EyeSweepDrawsWhatTheModelDraws)
{
    std::vector<uint8_t> bytes = file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d");
    ASSERT_EQ(bytes.size(), scene_file_size);
    model::scene s = model::read_scene(bytes);
    load(s);
    initseno();

    std::vector<float> eyes;
    for (int z = -1000; z <= 100; z += 10)
        eyes.push_back(float(z));
    for (float z = -60; z <= 60; z += 0.25f)  // the eye among the vertices
        eyes.push_back(z);
    std::mt19937 rng(9);
    for (float z : eyes)
        for (int n = 0; n < 12; n++) {
            int16_t ax = int16_t(rng() % 360), ay = int16_t(rng() % 360), az = int16_t(rng() % 360);
            std::memset(Virtual, 0, sizeof Virtual);
            transform(vertex, ax, ay, az, {0, 0, z}, 160, 80, 100, 50);
            sortfaces(face, vertex);
            drawfaces(face, vertex);
            model::view want{};
            model::draw_object(want, s, ax, ay, az, z);
            ASSERT_EQ(std::memcmp(want.data(), Virtual, sizeof Virtual), 0)
                << "eye z " << z << ", angles " << ax << " " << ay << " " << az;
            // the whole cube in front of the eye and not too far: something is drawn
            if (z <= -200 && z >= -500) {
                ASSERT_TRUE(std::any_of(want.begin(), want.end(), [](uint8_t b) { return b; }))
                    << "eye z " << z;
            }
        }
}

// Scenes at the knife edge: corners whose projected x lies within an ulp of a whole number
// (a projection constant off by one part in 10^7 moves them to the next one), corners on the
// 16-bit bound, and a face whose mean depth is an ulp below a whole number over one that
// keys the same. Their frame, vertex by vertex and then whole in both forms of drawfaces,
// is the model's.
TEST(Pipeline, KnifeEdgeScenesDrawWhatTheModelDraws)
{
    initseno();
    const drawfaces_form was = drawfaces_current_form();
    for (const knife::scene& k : knife::scenes(file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d"))) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.found) << "the search found no corner at the edge";
        const model::scene s = model::read_scene(k.bytes);
        load(s);
        for (drawfaces_form form : {drawfaces_form::plain, drawfaces_form::uncovered}) {
            drawfaces_use_form(form);
            std::memset(Virtual, 0, sizeof Virtual);
            transform(vertex, knife::angle, knife::angle, knife::angle, {0, 0, knife::eye_z}, 160,
                      80, 100, 50);
            for (int v = 1; v <= vertex_count; v++) {
                const model::placed m = knife::at(s.verts[size_t(v - 1)]);
                ASSERT_EQ(projected[v], m.ok) << "vertex " << v;
                EXPECT_EQ(vertex[v].px, m.ok ? m.px : 0) << "vertex " << v << ", x " << m.fx;
                EXPECT_EQ(vertex[v].py, m.ok ? m.py : 0) << "vertex " << v << ", y " << m.fy;
            }
            sortfaces(face, vertex);
            drawfaces(face, vertex);
            model::view want{};
            model::draw_object(want, s, knife::angle, knife::angle, knife::angle, knife::eye_z);
            int wrong = 0;
            for (size_t i = 0; i < want.size(); i++)
                wrong += want[i] != Virtual[i];
            EXPECT_EQ(wrong, 0) << "pixels unlike the model's, drawfaces "
                                << (form == drawfaces_form::plain ? "plain" : "uncovered");
        }
    }
    drawfaces_use_form(was);
}

}  // namespace
