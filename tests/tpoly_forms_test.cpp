// tpoly_forms_test.cpp -- every form of Tpoly against the plain one, and the closed-form sums
//
// Each form that this machine can run (and every narrower one, forced) draws the same
// sequence of triangles as the plain form; Virtual must be the same after every triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/scene.h"
#include "display/dgroup.h"
#include "platform/dos.h"
#include "raster/buffers.h"
#include "../bench/bench_set.h"
#include "raster/tpoly.h"
#include "raster/tpoly_spans.h"
#include "raster/tpoly_sums.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

namespace fs = std::filesystem;

using tri = bench_triangle;  // Tpoly's arguments in order

std::vector<tri> bench_set()
{
    std::vector<tri> out;
    for (const bench_entry& e : bench_load(Y3D_SOURCE_DIR "/bench/triangles.txt"))
        out.push_back(e.t);
    return out;
}

std::string describe(const tri& t)
{
    std::string s;
    for (int16_t v : t.a)
        s += std::to_string(v) + " ";
    return s;
}

// Every texel its own value, so that a wrong texel shows.
void distinct_texels()
{
    for (int i = 0; i < int(sizeof textable); i++)
        textable[i] = uint8_t(1 + (i * 7 + i / 251) % 255);
}

std::vector<tpoly_form> lane_forms()
{
    std::vector<tpoly_form> out;
    for (tpoly_form f : tpoly_forms)
        if (f != tpoly_form::plain && tpoly_form_available(f))
            out.push_back(f);
    return out;
}

// Two viewports drawn side by side, the plain form's and the form's, from the same start.
class Forms : public ::testing::TestWithParam<tpoly_form> {
public:
    std::vector<uint8_t> plain, fast;
    void SetUp() override
    {
        distinct_texels();
        plain.assign(sizeof Virtual, 0);
        fast.assign(sizeof Virtual, 0);
    }
    void TearDown() override
    {
        tpoly_use_form(start_form);
        drawfaces_use_form(start_faces);
    }
    const tpoly_form start_form = tpoly_current_form();
    const drawfaces_form start_faces = drawfaces_current_form();
    // Both draw from the same start; the edge tables too, which each form must leave as the
    // plain one does (rows it does not write included) where it takes the triangle whole:
    // every corner in the viewport and its texture (a clipped triangle's tables hold only
    // the rows that it draws).
    void draw_both(const tri& t)
    {
        const int16_t* a = t.a;
        std::memset(Tedge1, 0x55, sizeof Tedge1);
        std::memset(Tedge2, 0x55, sizeof Tedge2);
        std::memcpy(Virtual, plain.data(), sizeof Virtual);
        Tpoly_form(tpoly_form::plain, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                   a[10], a[11], a[12]);
        std::memcpy(plain.data(), Virtual, sizeof Virtual);
        std::memcpy(plain_edges, Tedge1, sizeof Tedge1);
        std::memcpy(plain_edges + tedge_rows, Tedge2, sizeof Tedge2);
        std::memset(Tedge1, 0x55, sizeof Tedge1);
        std::memset(Tedge2, 0x55, sizeof Tedge2);
        std::memcpy(Virtual, fast.data(), sizeof Virtual);
        Tpoly_form(GetParam(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                   a[11], a[12]);
        std::memcpy(fast.data(), Virtual, sizeof Virtual);
        bool whole = a[12] >= 1 && a[12] <= 6;
        for (int c = 0; c < 3; c++)
            whole = whole && a[4 * c] >= 0 && a[4 * c] < 160 && a[4 * c + 1] >= 0 &&
                    a[4 * c + 1] < 100 && a[4 * c + 2] >= 0 && a[4 * c + 2] < 64 &&
                    a[4 * c + 3] >= 0 && a[4 * c + 3] < 64;
        same_edges = !whole || (std::memcmp(plain_edges, Tedge1, sizeof Tedge1) == 0 &&
                                std::memcmp(plain_edges + tedge_rows, Tedge2, sizeof Tedge2) == 0);
    }
    Tedge plain_edges[2 * tedge_rows];
    bool same_edges = true;
    // the edge tables apart, or the first differing pixel, or "" when both are the same
    std::string difference() const
    {
        if (!same_edges)
            return "the edge tables differ";
        if (plain == fast)
            return "";
        for (size_t i = 0; i < plain.size(); i++)
            if (plain[i] != fast[i])
                return "pixel (" + std::to_string(i / 100) + ", " + std::to_string(i % 100) +
                       "): plain " + std::to_string(plain[i]) + ", " +
                       tpoly_form_name(GetParam()) + " " + std::to_string(fast[i]);
        return "";
    }
};

TEST_P(Forms, SameAsPlainOnEveryBenchTriangle)
{
    const std::vector<tri> set = bench_set();
    ASSERT_GT(set.size(), 20000u);
    for (const tri& t : set) {
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
    // and each corner order of the first thousand: ties of the ranking and of left/right
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (size_t n = 0; n < 1000; n++)
        for (auto& o : orders) {
            tri t = set[n];
            for (int c = 0; c < 3; c++)
                for (int k = 0; k < 4; k++)
                    t.a[c * 4 + k] = set[n].a[o[c] * 4 + k];
            draw_both(t);
            ASSERT_EQ(difference(), "") << describe(t);
        }
}

TEST_P(Forms, SameAsPlainOnCornersInALine)
{
    // Three corners on one line: no row has a side of its own, and the rounding of the two
    // walks alone decides, row by row, which end is the left one; some rows keep a pixel.
    const tri cases[] = {
        {{148, 88, 24, 53, 120, 64, 31, 6, 113, 58, 42, 14, 5}},
        {{29, 15, 34, 60, 53, 33, 1, 45, 101, 69, 45, 35, 2}},
        {{19, 11, 37, 7, 31, 41, 61, 42, 53, 96, 16, 63, 6}},
        {{3, 85, 9, 43, 57, 55, 53, 33, 138, 10, 39, 57, 4}},
        {{148, 35, 6, 30, 110, 57, 39, 49, 72, 79, 1, 37, 4}},
        {{77, 44, 61, 51, 129, 38, 19, 9, 155, 35, 0, 15, 5}},
        {{1, 79, 34, 5, 31, 34, 17, 31, 43, 16, 50, 0, 4}},
        {{43, 63, 29, 56, 25, 36, 28, 56, 23, 33, 40, 39, 6}},
    };
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const tri& c : cases) {
        const int16_t* a = c.a;
        ASSERT_EQ((a[4] - a[0]) * (a[9] - a[1]), (a[8] - a[0]) * (a[5] - a[1])) << describe(c);
        for (auto& o : orders) {
            tri t = c;
            for (int k = 0; k < 3; k++)
                for (int i = 0; i < 4; i++)
                    t.a[k * 4 + i] = c.a[o[k] * 4 + i];
            plain.assign(sizeof Virtual, 0);
            fast.assign(sizeof Virtual, 0);
            draw_both(t);
            EXPECT_NE(plain, std::vector<uint8_t>(sizeof Virtual, 0)) << describe(t);
            ASSERT_EQ(difference(), "") << describe(t);
        }
    }
}

TEST_P(Forms, SameAsPlainOnRandomTrianglesInAndOutOfRange)
{
    std::mt19937 rng(11);
    auto any16 = [&] { return int16_t(int32_t(rng() % 65536) - 32768); };
    auto in = [&](int lo, int hi) { return int16_t(lo + int(rng() % unsigned(hi - lo + 1))); };
    for (int n = 0; n < 60000; n++) {
        tri t{};
        const int kind = n % 6;
        for (int c = 0; c < 3; c++) {
            int16_t* p = &t.a[c * 4];
            if (kind < 3) {  // inside: the lane forms' own case, small to large
                const int span = kind == 0 ? 6 : kind == 1 ? 40 : 160;
                p[0] = in(0, std::min(159, span)), p[1] = in(0, std::min(99, span));
                p[2] = in(0, 63), p[3] = in(0, 63);
            } else if (kind == 3) {  // on the border: one past the viewport or the texture
                p[0] = in(-1, 160), p[1] = in(-1, 100), p[2] = in(-1, 64), p[3] = in(-1, 64);
            } else if (kind == 4) {  // near
                p[0] = in(-300, 460), p[1] = in(-300, 400), p[2] = in(-100, 200),
                p[3] = in(-100, 200);
            } else {  // anywhere in 16 bits
                p[0] = any16(), p[1] = n % 12 == 5 ? any16() : in(-200, 300);
                p[2] = any16(), p[3] = any16();
            }
        }
        t.a[12] = n % 10 == 9 ? (n % 20 == 9 ? any16() : in(-1, 8)) : in(1, 6);
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
}

// Faces close to the eye: corners thousands of pixels out and a texture spread over them,
// so that a row of the viewport shows a texel or two (the rows drawn as spans of one texel),
// some turned so that their sums fall, cross zero or start on a whole number.
TEST_P(Forms, SameAsPlainOnTrianglesNearTheEye)
{
    std::mt19937 rng(29);
    auto in = [&](int lo, int hi) { return int16_t(lo + int(rng() % unsigned(hi - lo + 1))); };
    for (int n = 0; n < 6000; n++) {
        tri t{};
        const int reach = n % 3 == 0 ? 32767 : n % 3 == 1 ? 4000 : 600;
        for (int c = 0; c < 3; c++) {
            int16_t* p = &t.a[c * 4];
            p[0] = in(-reach, reach), p[1] = in(-reach, reach);
            if (n % 4 == 3)
                p[2] = in(-200, 200), p[3] = in(-200, 200);  // wrapping into other textures
            else
                p[2] = in(0, 63), p[3] = in(0, 63);
        }
        t.a[12] = in(1, 6);
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
}

TEST_P(Forms, SameAsPlainOnKnifeEdgeSums)
{
    // Slopes with small denominators make the running sums land within an ulp of whole
    // numbers (0.1 ten times is not 1): each ceiling there depends on every rounding.
    std::mt19937 rng(3);
    for (int n = 0; n < 30000; n++) {
        const int x0 = int(rng() % 100), y0 = int(rng() % 60);
        const int w = 1 + int(rng() % 59), h = 1 + int(rng() % 39);
        const int u0 = int(rng() % 64), v0 = int(rng() % 64);
        const int du = int(rng() % 11) - 5, dv = int(rng() % 7) - 3;  // tiny texture steps
        tri t{{int16_t(x0), int16_t(y0), int16_t(u0), int16_t(v0),
               int16_t(x0 + w), int16_t(y0 + int(rng() % (h + 1))),
               int16_t(std::clamp(u0 + du, 0, 63)), int16_t(std::clamp(v0 + dv, 0, 63)),
               int16_t(x0 + int(rng() % (w + 1))), int16_t(y0 + h), int16_t(rng() % 64),
               int16_t(rng() % 64), int16_t(1 + rng() % 6)}};
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
}

TEST_P(Forms, SameAsPlainOnTheLastTexturesFarEdges)
{
    // The lane forms read texels with no wrap: on texture 6, corners on its last rows and
    // columns would send a ceiling carried past 63 beyond the table (a pixel differs, or
    // the sanitizer reports the read).
    std::mt19937 rng(17);
    auto edge_or_any = [&] { return int16_t(rng() % 4 ? 63 - int(rng() % 2) : int(rng() % 64)); };
    for (int n = 0; n < 30000; n++) {
        const int span = n % 2 ? 12 : 160;
        tri t{};
        for (int c = 0; c < 3; c++) {
            int16_t* p = &t.a[c * 4];
            p[0] = int16_t(rng() % std::min(160, span)), p[1] = int16_t(rng() % std::min(100, span));
            p[2] = edge_or_any(), p[3] = edge_or_any();
        }
        t.a[12] = 6;
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
}

TEST_P(Forms, SameAsPlainOnClippedTrianglesAtTheLimits)
{
    const tri cases[] = {
        // The long edge climbs 3 in x, u and v to 32767 over 960 rows; each add rounds up
        // to two ulps there, so the sums overshoot and the ceilings, at 32768, must stay at
        // the 16-bit limit: the right ends of the rows, and their texels, depend on it. The
        // excess starts above the viewport (walked in closed form) or inside it (row by row).
        {{32764, -760, 32764, 32764, 32767, 200, 32767, 32767, -32768, 99, 0, 0, 1}},
        {{32764, -700, 32764, 32764, 32767, 260, 32767, 32767, -32768, 99, 5, 9, 2}},
        {{-32768, 99, 0, 0, 32767, 260, 32767, 32767, 32764, -700, 32764, 32764, 3}},
        // One row, column −59 to 268, u 3 to 93, v 63, texture 6: at column 159 u would be
        // 62.99999…, the sum is 63.00007, so its texel lies one past the table's end and
        // wraps to the start.
        {{-59, 0, 3, 63, 268, 0, 93, 63, 100, 1, 50, 63, 6}},
    };
    for (const tri& t : cases) {
        draw_both(t);
        ASSERT_EQ(difference(), "") << describe(t);
    }
}

struct angles {
    int16_t ax, ay, az;
};

// Angles spread over the circle, a step apart in ax.
std::vector<angles> spread(int step)
{
    std::vector<angles> out;
    for (int a = 0; a < 360; a += step)
        out.push_back({int16_t(a), int16_t((a * 7) % 360), int16_t((a * 13) % 360)});
    return out;
}

// Frames of a scene: the object at the angles and at several eye distances, each frame drawn
// by both forms onto the picture that each had before: the plain one with both stages
// plain, the other with the form under test and drawfaces in `faces`.
void frames_of(const fs::path& scene, Forms& forms, const std::vector<angles>& turns,
               drawfaces_form faces)
{
    static Yface_H face[face_count + 1];
    static Yvertex_H vertex[vertex_count + 1];
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("y3d-forms-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(scene, dir / "teste.y3d", fs::copy_options::overwrite_existing);
    fs::current_path(dir);
    Y3D_Header y3d;
    Yobject_Header obj;
    testing::internal::CaptureStdout();
    const int rejected =
        loadscene(y3d, dos_near<Ylevel_Header>(dgroup_level_header), obj, face, vertex);
    testing::internal::GetCapturedStdout();
    fs::current_path(old);
    fs::remove_all(dir);
    ASSERT_EQ(rejected, 0) << scene;
    initseno();

    const float eyes[] = {-240, -1000, -150, -60};
    for (float ez : eyes)
        for (auto [ax, ay, az] : turns) {
            transform(vertex, ax, ay, az, {0, 0, ez}, 160, 80, 100, 50);
            sortfaces(face, vertex);
            std::memcpy(Virtual, forms.plain.data(), sizeof Virtual);
            tpoly_use_form(tpoly_form::plain);
            drawfaces_use_form(drawfaces_form::plain);
            drawfaces(face, vertex);
            std::memcpy(forms.plain.data(), Virtual, sizeof Virtual);
            std::memcpy(Virtual, forms.fast.data(), sizeof Virtual);
            tpoly_use_form(forms.GetParam());
            drawfaces_use_form(faces);
            drawfaces(face, vertex);
            std::memcpy(forms.fast.data(), Virtual, sizeof Virtual);
            ASSERT_EQ(forms.difference(), "") << scene << " at " << ax << "," << ay << "," << az
                                              << " eye z " << ez;
        }
}

// the keys x d d x x s s (the x answers the prompt) stop the object at ax 1, ay 5, az 9,
// where the slow scene's faces reach x = −32,000; ay all round from there
std::vector<angles> slow_turns()
{
    std::vector<angles> turns = spread(3);
    for (int ay = 0; ay < 360; ay++)
        turns.push_back({1, int16_t(ay), 9});
    return turns;
}

// Each form of Tpoly through the plain drawfaces, and with drawfaces leaving out what
// nearer faces cover.
TEST_P(Forms, SameAsPlainOnFramesOfTheBundledScene)
{
    for (drawfaces_form faces : {drawfaces_form::plain, drawfaces_form::uncovered})
        frames_of(fs::path(Y3D_ASSETS) / "teste.y3d", *this, spread(1), faces);
}

TEST_P(Forms, SameAsPlainOnFramesOfTheSlowScene)
{
    for (drawfaces_form faces : {drawfaces_form::plain, drawfaces_form::uncovered})
        frames_of(fs::path(Y3D_SOURCE_DIR) / "bench/slow-scene.y3d", *this, slow_turns(), faces);
}

// Tpoly_limited writes the whole triangle's pixels within the limits and keeps every other.
TEST_P(Forms, LimitedRowsAreTheWholeTrianglesPixelsWithinTheLimits)
{
    std::mt19937 rng(5);
    auto in = [&](int lo, int hi) { return int16_t(lo + int(rng() % unsigned(hi - lo + 1))); };
    const std::vector<tri> set = bench_set();
    std::vector<uint8_t> start(sizeof Virtual), whole(sizeof Virtual);
    for (uint8_t& b : start)
        b = uint8_t(rng());
    plain = start;
    Tspan limits[viewport_height];
    tpoly_use_form(GetParam());
    for (int n = 0; n < 12000; n++) {
        tri t = set[size_t(n) * 7 % set.size()];
        if (n % 3 == 1)  // reaching out of the viewport and of the texture
            for (int c = 0; c < 3; c++)
                t.a[c * 4] = in(-3000, 3000), t.a[c * 4 + 1] = in(-150, 250),
                t.a[c * 4 + 2] = in(-100, 200);
        if (n % 6 == 2)  // close to the eye: a texel or two a row
            for (int c = 0; c < 3; c++)
                t.a[c * 4] = in(-32000, 32000), t.a[c * 4 + 1] = in(-32000, 32000),
                t.a[c * 4 + 2] = in(0, 63), t.a[c * 4 + 3] = in(0, 63);
        for (Tspan& l : limits)
            switch (rng() % 5) {
            case 0: l = {0, viewport_width}; break;
            case 1: l = {0, 0}; break;
            case 2: l = {in(-5, 165), in(-5, 165)}; break;  // inverted ones draw nothing
            default: {
                const int16_t a = in(-5, 165);
                l = {a, int16_t(a + in(1, 30))};
            }
            }
        const int16_t* a = t.a;
        std::memcpy(Virtual, start.data(), sizeof Virtual);
        Tpoly_form(tpoly_form::plain, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                   a[10], a[11], a[12]);
        std::memcpy(whole.data(), Virtual, sizeof Virtual);
        std::memcpy(Virtual, start.data(), sizeof Virtual);
        Tpoly_limited(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                      a[12], limits);
        for (int y = 0; y < viewport_height; y++)
            for (int x = std::max<int>(limits[y].left, 0);
                 x < std::min<int>(limits[y].right, viewport_width); x++)
                plain[size_t(x * viewport_height + y)] = whole[size_t(x * viewport_height + y)];
        fast.assign(Virtual, Virtual + sizeof Virtual);
        ASSERT_EQ(difference(), "") << describe(t) << " (plain: the whole triangle within the limits)";
        plain = start;
    }
}

// Tpoly_runs gives the pixels that Tpoly writes, row by row: on a picture of 0s and on one
// of 255s, a pixel is written where either changes.
TEST(TpolyRuns, AreThePixelsThatTpolyWrites)
{
    std::mt19937 rng(13);
    auto in = [&](int lo, int hi) { return int16_t(lo + int(rng() % unsigned(hi - lo + 1))); };
    const std::vector<tri> set = bench_set();
    uint8_t zeros[sizeof Virtual];
    Tspan runs[viewport_height];
    for (int n = 0; n < 20000; n++) {
        tri t = set[size_t(n) * 13 % set.size()];
        if (n % 2)  // anywhere around the viewport, far out included
            for (int c = 0; c < 3; c++) {
                const int reach = n % 4 == 1 ? 400 : 32767;
                t.a[c * 4] = in(-reach, reach), t.a[c * 4 + 1] = in(-reach / 2, reach / 2);
            }
        const int16_t* a = t.a;
        for (uint8_t background : {0, 255}) {
            std::memset(Virtual, background, sizeof Virtual);
            Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
            if (background == 0)
                std::memcpy(zeros, Virtual, sizeof Virtual);
        }
        Tpoly_runs(a[0], a[1], a[4], a[5], a[8], a[9], runs);
        for (int y = 0; y < viewport_height; y++) {
            int written = 0, first = viewport_width, last = -1;  // Tpoly's row, as found
            for (int x = 0; x < viewport_width; x++)
                if (zeros[x * viewport_height + y] != 0 || Virtual[x * viewport_height + y] != 255) {
                    written++;
                    first = std::min(first, x);
                    last = x;
                }
            const int want = std::max(0, runs[y].right - runs[y].left);
            ASSERT_EQ(written, want) << describe(t) << "row " << y;
            if (want > 0) {
                ASSERT_EQ(first, runs[y].left) << describe(t) << "row " << y;
                ASSERT_EQ(last, runs[y].right - 1) << describe(t) << "row " << y;
            }
        }
    }
}

// Faces put straight on the screen, farthest first; drawfaces in both forms over the same
// picture. Each case has a nearer face covering part of a farther one; its farthest face
// comes three times (the first two hidden whole), so that the faces overlap enough for the
// uncovered form to look for what is covered.
TEST_P(Forms, DrawingOnlyWhatNearerFacesLeaveIsTheSamePicture)
{
    struct point {
        int16_t x, y;
    };
    struct scene_case {
        const char* what;
        std::vector<std::vector<point>> faces;  // corners of each face, farthest first
    };
    const point big[] = {{-400, -300}, {600, -50}, {-20, 500}};  // the whole viewport
    const scene_case cases[] = {
        {"the middle of each row", {{big[0], big[1], big[2]}, {{60, 20}, {110, 40}, {70, 80}}}},
        {"the rows' left ends", {{big[0], big[1], big[2]}, {{-50, -10}, {40, 30}, {-30, 120}}}},
        {"the left ends of rows inside the viewport",
         {{{10, 5}, {155, 10}, {20, 95}}, {{0, 0}, {70, 0}, {0, 99}}}},
        {"the rows' right ends", {{big[0], big[1], big[2]}, {{120, 10}, {300, 20}, {130, 90}}}},
        {"some of the rows", {{{-900, 0}, {900, 30}, {20, 70}}, {{-50, 20}, {400, 30}, {10, 40}}}},
        {"all of it, by one face", {{{10, 10}, {150, 20}, {30, 90}}, {big[0], big[1], big[2]}}},
        {"all of it, by two faces that touch",
         {{{-30, -30}, {200, 0}, {0, 130}},
          {{-500, -500}, {700, -500}, {-500, 700}},
          {{700, -500}, {700, 700}, {-500, 700}}}},
        {"rows of equal columns: a top corner alone on its row at the rows' left end",
         {{big[0], big[1], big[2]}, {{0, 10}, {60, 60}, {-60, 60}}, {{60, 60}, {80, 99}, {40, 99}}}},
        {"a nearer face inside the viewport, a farther one large",
         {{{0, 0}, {159, 0}, {0, 99}}, {{20, 5}, {150, 30}, {40, 95}}, {{150, 30}, {159, 99}, {60, 60}}}},
        {"a sliver that covers nothing whole", {{big[0], big[1], big[2]}, {{-5, 0}, {170, 50}, {-5, 51}}}},
    };
    static Yface_H face[face_count + 1];
    static Yvertex_H vertex[vertex_count + 1];
    std::mt19937 rng(9);
    for (const scene_case& c : cases) {
        int v = 0;
        for (int f = 1; f <= face_count; f++)
            face[f] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};  // one corner thrice: no area
        std::vector<std::vector<point>> faces = c.faces;
        faces.insert(faces.begin(), 2, faces[0]);
        for (size_t k = 0; k < faces.size(); k++) {
            Yface_H& f = face[k + 1];
            std::vector<point> p = faces[k];
            // clockwise on the screen, as the area test wants it
            if (int64_t(p[2].x - p[0].x) * (p[1].y - p[0].y) -
                    int64_t(p[1].x - p[0].x) * (p[2].y - p[0].y) > 0)
                std::swap(p[1], p[2]);
            int16_t* corner[3] = {&f.p1, &f.p2, &f.p3};
            for (int j = 0; j < 3; j++) {
                // corners shared between faces share a vertex (eight at most)
                int found = 0;
                for (int w = 1; w <= v; w++)
                    if (vertex[w].px == p[j].x && vertex[w].py == p[j].y)
                        found = w;
                if (!found) {
                    ASSERT_LT(v, vertex_count) << c.what;
                    found = ++v;
                    vertex[found].px = p[j].x, vertex[found].py = p[j].y;
                    projected[found] = true;
                }
                *corner[j] = int16_t(found);
            }
            f.tx1 = int16_t(rng() % 64), f.ty1 = int16_t(rng() % 64);
            f.tx2 = int16_t(rng() % 64), f.ty2 = int16_t(rng() % 64);
            f.tx3 = int16_t(rng() % 64), f.ty3 = int16_t(rng() % 64);
            f.txn = int16_t(1 + k % 6);
        }
        for (int k = 1; k <= face_count; k++)  // slot 12 is drawn first
            odp[k] = int16_t(face_count + 1 - k);
        // what the case is for, and what the scene fuzz target relies on to draw it
        ASSERT_TRUE(drawfaces_uncovered_own_route(face, vertex)) << c.what;
        for (uint8_t& b : plain)
            b = uint8_t(rng());
        fast = plain;
        std::memcpy(Virtual, plain.data(), sizeof Virtual);
        tpoly_use_form(tpoly_form::plain);
        drawfaces_use_form(drawfaces_form::plain);
        drawfaces(face, vertex);
        std::memcpy(plain.data(), Virtual, sizeof Virtual);
        std::memcpy(Virtual, fast.data(), sizeof Virtual);
        tpoly_use_form(GetParam());
        drawfaces_use_form(drawfaces_form::uncovered);
        drawfaces(face, vertex);
        std::memcpy(fast.data(), Virtual, sizeof Virtual);
        EXPECT_EQ(difference(), "") << c.what;
    }
}

// Every form the build has, plain included (there the test compares plain with itself, and
// still shows that forcing a form works on any machine).
INSTANTIATE_TEST_SUITE_P(EachForm, Forms, ::testing::ValuesIn([] {
                             std::vector<tpoly_form> f{tpoly_form::plain};
                             for (tpoly_form l : lane_forms())
                                 f.push_back(l);
                             return f;
                         }()),
                         [](const auto& info) { return std::string(tpoly_form_name(info.param)); });

TEST(TpolyForms, DispatchPicksTheWidestFormAndRefusesWhatIsNot)
{
    const tpoly_form start = tpoly_form_available(tpoly_form::avx2)   ? tpoly_form::avx2
                             : tpoly_form_available(tpoly_form::sse2) ? tpoly_form::sse2
#ifdef Y3D_TPOLY_PLAIN
                                                                      : tpoly_form::plain;
#else
                                                                      : tpoly_form::scalar;
#endif
    EXPECT_EQ(tpoly_current_form(), start);
    EXPECT_TRUE(tpoly_form_available(tpoly_form::plain));
    EXPECT_TRUE(tpoly_form_available(tpoly_form::scalar));
    for (tpoly_form f : tpoly_forms) {
        EXPECT_EQ(tpoly_use_form(f), tpoly_form_available(f)) << tpoly_form_name(f);
        if (tpoly_form_available(f)) {
            EXPECT_EQ(tpoly_current_form(), f);
        }
    }
    tpoly_use_form(start);
}

// The reference: one add after the other.
float one_add_at_a_time(float s, float m, int64_t n)
{
    for (int64_t i = 0; i < n; i++)
        s = s + m;
    return s;
}

uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A run of adds and what the one-add loop makes of it.
struct run {
    float s, m;
    int32_t count;
    float want;
};

bool same_as_loop(const run& r, float got)
{
    return std::isnan(r.want) ? std::isnan(got) : bits(got) == bits(r.want);
}

// Every run in a full set of lanes, each lane ending in its own round; then each run alone
// in a lane beside idle ones (n = 0), which keep their values.
template <int lanes>
void runs_in_lanes(const char* form, void (*sums)(float (&)[lanes], const float (&)[lanes],
                                                  const int32_t (&)[lanes]),
                   const std::vector<run>& runs)
{
    SCOPED_TRACE(std::string(form) + ", " + std::to_string(lanes) + " lanes");
    for (size_t i = 0; i + lanes <= runs.size(); i += lanes) {
        float s[lanes], m[lanes];
        int32_t n[lanes];
        for (int l = 0; l < lanes; l++)
            s[l] = runs[i + l].s, m[l] = runs[i + l].m, n[l] = runs[i + l].count;
        sums(s, m, n);
        for (int l = 0; l < lanes; l++) {
            const run& r = runs[i + l];
            ASSERT_TRUE(same_as_loop(r, s[l])) << std::hexfloat << "lane " << l << ": " << r.s
                                               << " + " << r.m << " x " << r.count << ": " << s[l]
                                               << ", not " << r.want;
        }
    }
    for (size_t i = 0; i < runs.size(); i++) {
        const run& r = runs[i];
        const int lane = int(i % lanes);
        float s[lanes], m[lanes];
        int32_t n[lanes] = {};
        for (int l = 0; l < lanes; l++)
            s[l] = float(l % 2 ? -(l + 1) : l + 1), m[l] = 1;
        s[lane] = r.s, m[lane] = r.m, n[lane] = r.count;
        sums(s, m, n);
        ASSERT_TRUE(same_as_loop(r, s[lane])) << std::hexfloat << "alone: " << r.s << " + " << r.m
                                              << " x " << r.count << ": " << s[lane] << ", not "
                                              << r.want;
        for (int l = 0; l < lanes; l++) {
            if (l != lane) {
                ASSERT_EQ(s[l], float(l % 2 ? -(l + 1) : l + 1)) << "idle lane " << l;
            }
        }
    }
}

// Starts and steps across the range of floats, with a count of adds each and the sum that
// the loop leaves.
const std::vector<run>& sum_cases()
{
    static std::vector<run> runs;
    if (!runs.empty())
        return runs;
    std::mt19937_64 rng(7);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto any_float = [&] {
        const uint32_t u = uint32_t(rng());
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    };
    auto bits_of = [](uint32_t u) {
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    };
    for (int n = 0; n < 80000; n++) {
        float s, m;
        int32_t count = int32_t(rng() % 40000);
        switch (n % 8) {
        case 0: s = any_float(), m = any_float(); break;  // NaN, inf, subnormals included
        case 1:  // what Tpoly's rows and edges see: 16-bit starts, ratios of 16-bit numbers
            s = float(int(rng() % 65536) - 32768);
            m = float(double(int(rng() % 131072) - 65536) / double(1 + rng() % 65535));
            break;
        case 2: {  // ties: m is (q + 1/2) ulps of s, so the rounding follows the last bit
            s = float(real(-1e6, 1e6));
            int e;
            std::frexp(s, &e);
            m = float(std::ldexp(double(int(rng() % 9) - 4) + 0.5, e - 24));
            break;
        }
        case 3: s = float(real(-10, 10)), m = float(std::ldexp(real(-1, 1), -int(rng() % 40))); break;
        case 4:  // across zero and through many binades
            s = float(real(-100, 100)), m = float(real(-3, 3));
            break;
        case 5:  // powers of two: starts on a binade's edge
            s = float(std::ldexp(rng() % 2 ? 1.0 : -1.0, int(rng() % 80) - 40));
            m = float(std::ldexp(real(-1, 1), int(rng() % 80) - 50));
            break;
        case 6: {  // j steps of D ulps (a tie, or a hair more) from a binade's end, run to an
                   // add before it, onto it, or past it
            const int p = int(rng() % 60) - 30;
            const int64_t D = 1 + int64_t(rng() % 3000), j = 1 + int64_t(rng() % 2500);
            const double u = std::ldexp(1.0, p - 23);
            const bool up = rng() % 2;
            s = float(up ? std::ldexp(1.0, p + 1) - double(j * D) * u
                         : std::ldexp(1.0, p) + double(j * D) * u);
            const double frac = rng() % 3 == 0 ? 0.0 : rng() % 2 ? 0.5 : 1.0 / 1024;
            m = float((up ? 1 : -1) * (double(D) + frac) * u);
            if (rng() % 2)
                s = -s, m = -m;
            count = int32_t(j - 1 + int64_t(rng() % 4));
            break;
        }
        default:  // subnormal steps near the bottom of the normal range
            s = float(std::ldexp(real(-1, 1), -124 - int(rng() % 4)));
            m = bits_of(uint32_t(rng() % 0x800000) | (rng() % 2 ? 0x80000000u : 0));
        }
        runs.push_back({s, m, count, one_add_at_a_time(s, m, count)});
    }
    return runs;
}

TEST(RepeatedSum, EqualsOneAddAtATimeAcrossTheRange)
{
    const std::vector<run>& runs = sum_cases();
    for (const run& r : runs)
        ASSERT_TRUE(same_as_loop(r, repeated_sum(r.s, r.m, r.count)))
            << std::hexfloat << "one run: " << r.s << " + " << r.m << " x " << r.count;
    runs_in_lanes<8>("sse2", repeated_sums, runs);
    runs_in_lanes<16>("sse2", repeated_sums, runs);
    runs_in_lanes<64>("sse2", repeated_sums, runs);
    if (tpoly_form_available(tpoly_form::avx2)) {
        runs_in_lanes<8>("avx2", repeated_sums_avx2, runs);
        runs_in_lanes<16>("avx2", repeated_sums_avx2, runs);
        runs_in_lanes<64>("avx2", repeated_sums_avx2, runs);
    }
}

// The adds that steady_adds counts keep the ceiling, each as the loop takes it, and its
// closed-form step lands where the loop lands; on the rows that take that way (16-bit
// starts, steps of 1/32 or less) it counts most of the adds that keep the ceiling, the
// rest lying past the end of a binade. The AVX2 form, eight sums side by side, counts the
// same adds with the same step. Besides the runs of the sums' test and rows near the eye,
// sums within a few ulps of a whole number, and sums that land on one exactly after a few
// adds (the next add moves the ceiling: the count must stop there).
TEST(SteadyAdds, KeepTheCeilingAndLandWhereTheLoopLands)
{
    auto same_ceiling = [](float a, float b) {
        return std::isnan(a) ? std::isnan(b) : std::ceil(double(a)) == std::ceil(double(b));
    };
    std::mt19937 rng(23);
    std::vector<std::pair<float, float>> cases;
    for (const run& r : sum_cases())
        cases.push_back({r.s, r.m});
    for (int n = 0; n < 40000; n++)  // the rows of faces near the eye
        cases.push_back({float(int(rng() % 200) - 100) + float(rng() % 1024) / 1024,
                         float(double(int(rng() % 129) - 64) / double(1 + rng() % 65535))});
    for (int n = 0; n < 40000; n++) {  // knife edges
        const float whole = float(int(rng() % 2000) - 1000);
        const float m = float(std::ldexp(double(1 + rng() % 4096), -int(12 + rng() % 20))) *
                        (rng() % 2 ? 1.0f : -1.0f);
        float s = whole;
        if (n % 2) {
            for (int u = int(rng() % 4); u > 0; u--)
                s = std::nextafter(s, rng() % 2 ? INFINITY : -INFINITY);
        } else {
            s = whole - float(1 + rng() % 40) * m;  // exact: a few multiples of a power of two
        }
        cases.push_back({s, m});
    }
    const bool avx2 = tpoly_form_available(tpoly_form::avx2);
    int64_t counted = 0, kept = 0;
    for (size_t i = 0; i + 8 <= cases.size(); i += 8) {
        float s8[8], m8[8];
        int32_t most8[8], k8[8], step8[8];
        for (int l = 0; l < 8; l++)
            s8[l] = cases[i + l].first, m8[l] = cases[i + l].second,
            most8[l] = 1 + int32_t(rng() % 300);
        if (avx2)
            tpoly_spans::steady_adds_avx2(s8, m8, most8, k8, step8);
        for (int l = 0; l < 8; l++) {
            const float s = s8[l], m = m8[l];
            const int32_t most = most8[l];
            int32_t step;
            const int32_t k = tpoly_spans::steady_adds(s, m, most, step);
            ASSERT_TRUE(k >= 0 && k <= most) << std::hexfloat << s << " + " << m << ": " << k;
            if (avx2) {
                ASSERT_EQ(k8[l], k) << std::hexfloat << "avx2, " << s << " + " << m;
                if (k > 0) {
                    ASSERT_EQ(step8[l], step) << std::hexfloat << "avx2, " << s << " + " << m;
                }
            }
            float t = s;
            int32_t j = 0;
            for (; j < most; j++) {
                const float next = t + m;
                if (!same_ceiling(next, s))
                    break;
                t = next;
                if (j + 1 == k && !std::isnan(s)) {
                    ASSERT_EQ(bits(t), bits(s) + uint32_t(k) * uint32_t(step))
                        << std::hexfloat << s << " + " << m << " x " << k;
                }
            }
            ASSERT_LE(k, j) << std::hexfloat << s << " + " << m << ": the ceiling moves after "
                            << j;
            if (std::fabs(m) <= 1.0f / 32 && std::fabs(s) <= 65536)
                counted += k, kept += j;
        }
    }
    EXPECT_GE(counted * 4, kept * 3) << "the closed form takes " << counted << " of " << kept;
}

}  // namespace
