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
    void TearDown() override { tpoly_use_form(start_form); }
    const tpoly_form start_form = tpoly_current_form();
    void draw_both(const tri& t)
    {
        const int16_t* a = t.a;
        std::memcpy(Virtual, plain.data(), sizeof Virtual);
        Tpoly_form(tpoly_form::plain, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                   a[10], a[11], a[12]);
        std::memcpy(plain.data(), Virtual, sizeof Virtual);
        std::memcpy(Virtual, fast.data(), sizeof Virtual);
        Tpoly_form(GetParam(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                   a[11], a[12]);
        std::memcpy(fast.data(), Virtual, sizeof Virtual);
    }
    // the first differing pixel, or "" when both are the same
    std::string difference() const
    {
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
// by both forms onto the picture that each had before.
void frames_of(const fs::path& scene, Forms& forms, const std::vector<angles>& turns)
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
            drawfaces(face, vertex);
            std::memcpy(forms.plain.data(), Virtual, sizeof Virtual);
            std::memcpy(Virtual, forms.fast.data(), sizeof Virtual);
            tpoly_use_form(forms.GetParam());
            drawfaces(face, vertex);
            std::memcpy(forms.fast.data(), Virtual, sizeof Virtual);
            ASSERT_EQ(forms.difference(), "") << scene << " at " << ax << "," << ay << "," << az
                                              << " eye z " << ez;
        }
}

TEST_P(Forms, SameAsPlainOnFramesOfTheBundledScene)
{
    frames_of(fs::path(Y3D_ASSETS) / "teste.y3d", *this, spread(1));
}

TEST_P(Forms, SameAsPlainOnFramesOfTheSlowScene)
{
    // the keys x d d x x s s (the x answers the prompt) stop the object at ax 1, ay 5,
    // az 9, where its faces reach x = −32,000; ay all round from there
    std::vector<angles> turns = spread(3);
    for (int ay = 0; ay < 360; ay++)
        turns.push_back({1, int16_t(ay), 9});
    frames_of(fs::path(Y3D_SOURCE_DIR) / "bench/slow-scene.y3d", *this, turns);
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
                                                                      : tpoly_form::plain;
    EXPECT_EQ(tpoly_current_form(), start);
    EXPECT_TRUE(tpoly_form_available(tpoly_form::plain));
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

TEST(RepeatedSum, EqualsOneAddAtATimeAcrossTheRange)
{
    std::mt19937_64 rng(7);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto any_float = [&] {
        const uint32_t u = uint32_t(rng());
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    };
    for (int n = 0; n < 60000; n++) {
        float s, m;
        switch (n % 6) {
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
        default:  // powers of two: starts on a binade's edge
            s = float(std::ldexp(rng() % 2 ? 1.0 : -1.0, int(rng() % 80) - 40));
            m = float(std::ldexp(real(-1, 1), int(rng() % 80) - 50));
        }
        const int64_t count = int64_t(rng() % 40000);
        const float want = one_add_at_a_time(s, m, count), got = repeated_sum(s, m, count);
        if (std::isnan(want))
            ASSERT_TRUE(std::isnan(got)) << s << " + " << m << " x " << count;
        else
            ASSERT_EQ(bits(got), bits(want))
                << std::hexfloat << s << " + " << m << " x " << count << ": " << got << " vs " << want;
    }
}

}  // namespace
