// tpoly_test.cpp -- Tscan and Tpoly: corner ranking, fill rule, texels, shared edges, clipping
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <sstream>

#include "../bench/bench_set.h"
#include "pipeline_grid.h"
#include "pipeline_model.h"
#include "raster/buffers.h"
#include "raster/tpoly.h"

namespace {

struct tri {
    int16_t c[3][4];  // x, y, tx, ty of each corner, in the call's order
    // Counts from 1: the tests find texel (u, v) of a texture at textable[(txn - 1) * 4096 + v *
    // 64 + u].
    int16_t txn;
};

void draw(const tri& t)
{
    Tpoly(t.c[0][0], t.c[0][1], t.c[0][2], t.c[0][3], t.c[1][0], t.c[1][1], t.c[1][2],
          t.c[1][3], t.c[2][0], t.c[2][1], t.c[2][2], t.c[2][3], t.txn);
}

// The reference picture for a triangle. The view starts zeroed, so it compares byte for byte with
// Virtual only if the caller cleared Virtual before drawing.
model::view model_draw(const tri& t)
{
    static std::vector<uint8_t> tex;
    // Copied anew on each call: tests refill textable, and the static vector would otherwise keep
    // the texels of an earlier test.
    tex.assign(textable, textable + sizeof textable);
    model::view v{};
    std::array<model::corner, 3> c;
    for (int i = 0; i < 3; i++)
        c[size_t(i)] = {t.c[i][0], t.c[i][1], t.c[i][2], t.c[i][3]};
    model::triangle(v, tex, c, t.txn);
    return v;
}

std::string describe(const tri& t)
{
    std::ostringstream s;
    for (auto& c : t.c)
        s << "(" << c[0] << "," << c[1] << " / " << c[2] << "," << c[3] << ") ";
    return s.str() + "txn " + std::to_string(t.txn);
}

class TpolyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(Virtual, 0, sizeof Virtual);
        // Non-zero texels on a zero background let a test tell a drawn pixel from an untouched
        // one.
        std::memset(textable, 1, sizeof textable);
    }
    // Every byte its own value, so a wrong texel shows.
    static void distinct_texels()
    {
        // The values run from 1 to 255 and skip 0, which has to go on meaning "not drawn". Texels
        // next to each other in a row differ by 7 or 8 modulo 255, so a sample that is one off is
        // caught.
        for (int i = 0; i < int(sizeof textable); i++)
            textable[i] = uint8_t(1 + (i * 7 + i / 251) % 255);
    }
};

// The bench file's triangles: real frames of the cube and random shapes.
std::vector<tri> bench_triangles()
{
    std::vector<tri> out;
    for (const bench_entry& e : bench_load(Y3D_SOURCE_DIR "/bench/triangles.txt")) {
        tri t;
        // The first twelve numbers of an entry are the corners in the order of the call, and the
        // thirteenth is txn. The layout of tri::c has to stay as it is for this copy.
        std::memcpy(t.c, e.t.a, sizeof t.c);
        t.txn = e.t.a[12];
        out.push_back(t);
    }
    return out;
}

TEST_F(TpolyTest, CornersRankAsTheTableSays)
{
    // rows of corners 0, 1, 2, and the corners that rank as top, middle and bottom
    struct { int16_t y[3]; int min, mid, max; } cases[] = {
        {{10, 10, 11}, 1, 0, 2}, {{11, 11, 10}, 2, 0, 1}, {{10, 11, 10}, 0, 2, 1},
        {{11, 10, 11}, 1, 2, 0}, {{11, 10, 10}, 1, 2, 0}, {{10, 11, 11}, 0, 2, 1},
        {{10, 11, 12}, 0, 1, 2}, {{12, 11, 10}, 2, 1, 0}, {{11, 10, 12}, 1, 0, 2},
        {{11, 12, 10}, 2, 0, 1}, {{10, 12, 11}, 0, 2, 1}, {{12, 10, 11}, 1, 2, 0},
    };
    // Ties do not simply follow the corner number. On a shared top row corner 1 ranks before 0 and
    // before 2, but 0 before 2; on a shared bottom row 0 is the middle against 1, and 2 is the
    // middle against 0 and against 1.
    for (auto& c : cases) {
        tri t{{{20, c.y[0], 1, 2}, {40, c.y[1], 3, 4}, {60, c.y[2], 5, 6}}, 1};
        draw(t);
        auto same = [](const Tedge& e, const Tpoint& p) {
            return e.x == p.x && e.u == p.tx && e.v == p.ty;
        };
        // After the draw, tp holds the corners in the order of the call, so the table's numbers
        // index it directly.
        const Tpoint &top = tp[c.min], &mid = tp[c.mid], &bot = tp[c.max];
        std::string what = describe(t);
        // one row per step: every walk lands on its end corner exactly
        EXPECT_TRUE(same(Tedge1[top.y], top)) << what;
        EXPECT_TRUE(same(Tedge1[bot.y], bot)) << what;
        // a horizontal lower edge leaves the upper edge's end on the bottom row
        EXPECT_TRUE(same(Tedge2[bot.y], mid.y < bot.y ? bot : mid)) << what;
        if (mid.y < bot.y) {
            EXPECT_TRUE(same(Tedge2[mid.y], mid)) << what << ": the lower edge starts there";
        }
        // With a flat top there is no upper edge to walk, and row top.y of Tedge2 belongs to the
        // middle corner. For rows 10, 10, 11 that is corner 0, checked just above, while the top
        // is corner 1.
        if (top.y < mid.y) {
            EXPECT_TRUE(same(Tedge2[top.y], top)) << what;
        }
    }
}

TEST_F(TpolyTest, ThreeCornersOnOneRowWriteNothing)
{
    // A marker in every row, 0x5555 when read as a 16-bit x. The corners' x lie between 10 and 50,
    // so an edge walked between them could not leave it in place.
    std::memset(Tedge1, 0x55, sizeof Tedge1);
    std::memset(Tedge2, 0x55, sizeof Tedge2);
    draw({{{10, 30, 0, 0}, {50, 30, 9, 9}, {30, 30, 5, 5}}, 1});
    for (int y = 0; y < tedge_rows; y++) {
        EXPECT_EQ(Tedge1[y].x, 0x5555) << y;
        EXPECT_EQ(Tedge2[y].x, 0x5555) << y;
    }
    EXPECT_TRUE(virtual_shows(0, 0, {"."}));
}

TEST_F(TpolyTest, EdgeSumsCarryCeilOneUp)
{
    // 47 / 3 per row, summed in single precision: the last row lands just above 50
    Tscan(3, 10, 0, 0, 50, 13, 0, 0, 1);
    // The sums 3, 18.67, 34.33 and just over 50 are rounded up, so the last row holds 51, one past
    // the edge's end. Summing in another precision or order can change this value.
    int16_t want[] = {3, 19, 35, 51};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(Tedge1[10 + k].x, want[k]) << "row " << 10 + k;
}

TEST_F(TpolyTest, HorizontalEdgeWritesNoRow)
{
    Tedge1[5] = {7, 7, 7};
    Tscan(0, 5, 0, 0, 90, 5, 63, 63, 1);
    EXPECT_EQ(Tedge1[5].x, 7);
    EXPECT_EQ(Tedge1[5].u, 7);
}

TEST_F(TpolyTest, FillRuleOnTinyTriangles)
{
    // Each string is one screen row from y = 0, with # for a drawn pixel. A span includes its left
    // end and excludes its right one, both rounded up. In the sliver, row 1 has its left edge at 2
    // and its right edge at 2.75, which becomes 3, so only x = 2 is drawn.
    struct { const char* name; tri t; std::vector<std::string> rows; } cases[] = {
        {"flat top: from the left top corner up to the right one, bottom row out",
         {{{2, 1, 0, 0}, {6, 1, 0, 0}, {2, 5, 0, 0}}, 1},
         {"........", "..####..", "..###...", "..##....", "..#.....", "........"}},
        {"flat bottom: the bottom row is not drawn; the lone top row is zero wide",
         {{{4, 1, 0, 0}, {1, 4, 0, 0}, {7, 4, 0, 0}}, 1},
         {"........", "........", "...##...", "..####..", "........", "........"}},
        {"two rows high with a flat top: one row", {{{1, 2, 0, 0}, {5, 2, 0, 0}, {3, 3, 0, 0}}, 1},
         {"........", "........", ".####...", "........"}},
        {"two rows high with a lone top corner: nothing",
         {{{3, 1, 0, 0}, {1, 2, 0, 0}, {6, 2, 0, 0}}, 1},
         {"........", "........", "........"}},
        {"a right-leaning sliver", {{{1, 0, 0, 0}, {2, 0, 0, 0}, {5, 4, 0, 0}}, 1},
         {".#......", "..#.....", "...#....", "....#...", "........"}},
    };
    for (auto& c : cases) {
        // SetUp runs once per test, not once per case, so each case has to clear the picture
        // itself.
        std::memset(Virtual, 0, sizeof Virtual);
        draw(c.t);
        EXPECT_TRUE(virtual_shows(0, 0, c.rows)) << c.name;
    }
}

TEST_F(TpolyTest, LeftEndTakesTheExactTexelOfItsCorner)
{
    distinct_texels();
    for (int16_t txn : {1, 3, 6}) {
        std::memset(Virtual, 0, sizeof Virtual);
        // flat top: corner (10, 20) with texel (5, 7) starts the first row
        draw({{{30, 20, 40, 7}, {10, 20, 5, 7}, {10, 40, 5, 60}}, txn});
        // Virtual is stored column by column, 100 bytes to a column, so pixel (x, y) is at x * 100
        // + y.
        EXPECT_EQ(Virtual[10 * 100 + 20], textable[(txn - 1) * 4096 + 7 * 64 + 5]) << txn;
        // the row's last pixel samples one step short of the right end: u = 5 + 19 * 35 / 20
        EXPECT_EQ(Virtual[29 * 100 + 20], textable[(txn - 1) * 4096 + 7 * 64 + 39]) << txn;
        EXPECT_EQ(Virtual[30 * 100 + 20], 0) << "the right end's column stays out";
    }
}

TEST_F(TpolyTest, AnyCornerOrderAndWindingGivesTheSamePixels)
{
    distinct_texels();
    std::vector<tri> all = bench_triangles();
    // Without this, a short or empty list would let the loop below pass having checked little or
    // nothing.
    ASSERT_GT(all.size(), 20000u) << "bench/triangles.txt";
    for (size_t n = 0; n < all.size(); n += 5) {
        const tri& t = all[n];
        std::memset(Virtual, 0, sizeof Virtual);
        draw(t);
        std::vector<uint8_t> first(Virtual, Virtual + sizeof Virtual);
        // the three rotations keep the winding, the other three turn it round
        int p[3] = {0, 1, 2};
        // Starting from the sorted order 0, 1, 2, this yields the five other orders and then
        // returns false. Each corner moves with its texel, so the triangle itself stays the same.
        while (std::next_permutation(p, p + 3)) {
            tri o{{}, t.txn};
            for (int i = 0; i < 3; i++)
                std::memcpy(o.c[i], t.c[p[i]], sizeof o.c[i]);
            std::memset(Virtual, 0, sizeof Virtual);
            draw(o);
            ASSERT_EQ(0, std::memcmp(first.data(), Virtual, sizeof Virtual))
                << describe(t) << " against " << describe(o);
        }
    }
}

TEST_F(TpolyTest, TrianglesSharingAnEdgeNeitherOverlapNorLeaveAGap)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> col(0, 159), row(0, 99);
    int pairs = 0;
    while (pairs < 3000) {
        int16_t px = int16_t(col(rng)), py = int16_t(row(rng)), qx = int16_t(col(rng)),
                qy = int16_t(row(rng)), ax = int16_t(col(rng)), ay = int16_t(row(rng)),
                bx = int16_t(col(rng)), by = int16_t(row(rng));
        // The sign tells on which side of the line p-q a point lies, and 0 means on it. For p
        // (0,0) and q (10,10), point (10,0) gives -100 and (0,10) gives 100; the negative product
        // accepts the pair. Inside 160 × 100 a value is at most 159 * 99 = 15741 in size, so the
        // product fits an int.
        auto side = [&](int x, int y) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
        if (py == qy || side(ax, ay) * side(bx, by) >= 0)
            continue;  // a and b on opposite sides of a slanted shared edge p-q
        pairs++;
        std::memset(Virtual, 0, sizeof Virtual);
        draw({{{px, py, 0, 0}, {qx, qy, 0, 0}, {ax, ay, 0, 0}}, 1});
        std::vector<uint8_t> a(Virtual, Virtual + sizeof Virtual);
        std::memset(Virtual, 0, sizeof Virtual);
        // The shared edge is passed in the opposite direction and in other corner slots, so a
        // result that depended on either would show here.
        draw({{{qx, qy, 0, 0}, {bx, by, 0, 0}, {px, py, 0, 0}}, 1});
        // Only the rows of the shared edge count. Beyond them the two triangles may rightly lie
        // apart, and the edge's bottom row is left out as the fill rule does.
        for (int y = std::min(py, qy); y < std::max(py, qy); y++) {
            int lo = 160, hi = -1, count = 0;
            for (int x = 0; x < 160; x++) {
                bool in_a = a[size_t(x * 100 + y)] != 0, in_b = Virtual[x * 100 + y] != 0;
                ASSERT_FALSE(in_a && in_b) << "overlap at " << x << "," << y;
                if (in_a || in_b) {
                    lo = std::min(lo, x), hi = std::max(hi, x);
                    count++;
                }
            }
            // The pixels of both triangles together must form one unbroken run. Pixels 3, 4 and 6
            // would count 3 against a width of 4. A row with no pixels passes, since a thin pair
            // can round to nothing.
            ASSERT_TRUE(count == 0 || count == hi - lo + 1)
                << "gap on row " << y << " between (" << px << "," << py << ")-(" << qx << ","
                << qy << ") triangles";
        }
    }
}

TEST_F(TpolyTest, DrawsWhatAPlainFillerDrawsOnEveryBenchTriangle)
{
    distinct_texels();
    for (const tri& t : bench_triangles()) {
        std::memset(Virtual, 0, sizeof Virtual);
        draw(t);
        model::view want = model_draw(t);
        ASSERT_EQ(0, std::memcmp(want.data(), Virtual, sizeof Virtual)) << describe(t);
    }
}

TEST_F(TpolyTest, ClipsToTheViewportAsIfDrawnWhole)
{
    // corners far outside the viewport and the tables, texels outside the texture
    distinct_texels();
    // The fixed seed repeats the same triangles on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> far(-3000, 3000), near(-40, 200), tex(-200, 300);
    for (int n = 0; n < 3000; n++) {
        auto pick = [&](bool wide) { return int16_t(wide ? far(rng) : near(rng)); };
        tri t{};
        for (auto& c : t.c) {
            // Every third triangle has far columns and every fifth far rows, so every fifteenth
            // has both. The others stay near the viewport, where partly visible shapes are
            // likelier.
            c[0] = pick(n % 3 == 0);
            c[1] = pick(n % 5 == 0);
            c[2] = n % 2 ? int16_t(tex(rng)) : int16_t(rng() % 64);
            c[3] = n % 2 ? int16_t(tex(rng)) : int16_t(rng() % 64);
        }
        t.txn = int16_t(1 + rng() % 6);
        std::memset(Virtual, 0, sizeof Virtual);
        draw(t);
        model::view want = model_draw(t);
        ASSERT_EQ(0, std::memcmp(want.data(), Virtual, sizeof Virtual)) << describe(t);
    }
}

TEST_F(TpolyTest, ExtremeCornersStayInsideTheBuffers)
{
    // the 16-bit limits: long walks, spans from one end of the range to the other
    const int16_t lo = -32768, hi = 32767;
    // Differences here reach 65535, more than 16 bits with a sign can hold. The last triangle goes
    // just one pixel past the left, right and bottom sides, and txn 7 and 0 lie just outside the 1
    // to 6 that the random test uses.
    tri cases[] = {
        {{{lo, lo, 0, 0}, {hi, 50, 63, 0}, {0, hi, 0, 63}}, 1},
        {{{hi, hi, hi, hi}, {lo, lo, lo, lo}, {hi, lo, lo, hi}}, 6},
        {{{80, -5, 0, 0}, {lo, 99, 63, 63}, {hi, 98, 0, 63}}, 7},
        {{{-1, 0, 63, 63}, {160, 0, 0, 0}, {80, 100, 63, 0}}, 0},
    };
    distinct_texels();
    for (const tri& t : cases) {
        std::memset(Virtual, 0, sizeof Virtual);
        draw(t);
        model::view want = model_draw(t);
        EXPECT_EQ(0, std::memcmp(want.data(), Virtual, sizeof Virtual)) << describe(t);
    }
}

}  // namespace
