// poly_test.cpp -- Poly and scan: fill rule, corner order, colour byte, clipping
#include <array>
#include <cstring>
#include <random>

#include "display/video.h"
#include "pc_fixture.h"
#include "raster/buffers.h"
#include "raster/poly.h"
#include "raster/tpoly.h"
#include "screen_grid.h"

namespace {

class PolyTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        setmode(19);
    }
};

struct span {
    int y, xi, xf;
};

screen_picture spans(std::initializer_list<span> rows, uint8_t c)
{
    screen_picture s;
    for (const span& r : rows)
        for (int x = r.xi; x < r.xf; x++)
            s.at(x, r.y) = c;
    return s;
}

screen_picture draw(const std::array<int16_t, 6>& k, int16_t c)
{
    std::memset(vga.memory, 0, 64000);
    Poly(k[0], k[1], k[2], k[3], k[4], k[5], c);
    return screen_picture::current();
}

TEST_F(PolyTest, ThinTriangleFillsOneRowInTheLowByteOfTheColour)
{
    EXPECT_TRUE(same_picture(spans({{10, 10, 20}}, 5), draw({10, 10, 20, 10, 15, 11}, 256 + 5)));
}

TEST_F(PolyTest, TopRowIncludedBottomRowLeftOut)
{
    struct {
        const char* what;
        std::array<int16_t, 6> corners;
        std::vector<span> want;
    } cases[] = {
        {"flat top", {10, 10, 20, 10, 15, 15},
         {{10, 10, 20}, {11, 11, 19}, {12, 12, 18}, {13, 13, 17}, {14, 14, 16}}},
        {"flat bottom, lone top", {15, 10, 10, 15, 20, 15},
         {{11, 14, 16}, {12, 13, 17}, {13, 12, 18}, {14, 11, 19}}},
        {"two rows, lone top", {15, 10, 10, 11, 20, 11}, {}},
        {"one row", {10, 10, 200, 10, 30, 10}, {}},
    };
    for (const auto& c : cases) {
        screen_picture want;
        for (const span& r : c.want)
            for (int x = r.xi; x < r.xf; x++)
                want.at(x, r.y) = 9;
        EXPECT_TRUE(same_picture(want, draw(c.corners, 9))) << c.what;
    }
}

TEST_F(PolyTest, CornersOnOneRowWriteNeitherTable)
{
    std::memset(edge1, 0x55, sizeof edge1);
    std::memset(edge2, 0x55, sizeof edge2);
    int16_t before1[200], before2[200];
    std::memcpy(before1, edge1, sizeof edge1);
    std::memcpy(before2, edge2, sizeof edge2);
    Poly(3, 50, 90, 50, 40, 50, 7);
    EXPECT_EQ(std::memcmp(before1, edge1, sizeof edge1), 0);
    EXPECT_EQ(std::memcmp(before2, edge2, sizeof edge2), 0);
}

// Tied rows: corner 1 wins over corner 0, corner 2 only when strictly above or below. The
// long edge runs from the top corner to the bottom one, so edge1 shows which is which.
TEST_F(PolyTest, TiedRowsRankAsTheTexturedFillerRanksThem)
{
    struct { int16_t y0, y1, y2; int min, max; } cases[] = {
        {40, 40, 90, 1, 2}, {90, 90, 40, 2, 1}, {40, 90, 40, 0, 1},
        {90, 40, 90, 1, 0}, {90, 40, 40, 1, 0}, {40, 90, 90, 0, 1}};
    const int16_t x[3] = {10, 60, 110};  // whole steps: the last row is exact
    for (const auto& c : cases) {
        const int16_t y[3] = {c.y0, c.y1, c.y2};
        Poly(x[0], y[0], x[1], y[1], x[2], y[2], 1);
        EXPECT_EQ(edge1[40], x[c.min]) << c.y0 << "," << c.y1 << "," << c.y2;
        EXPECT_EQ(edge1[90], x[c.max]) << c.y0 << "," << c.y1 << "," << c.y2;
    }
}

// The running column is a sum of single-precision steps of 47/3, rounded up on each row;
// on the last row the exact 50 carries a small excess.
TEST(Scan, RunningSumIsRoundedUpEachRow)
{
    scan(3, 0, 50, 3, 1);
    EXPECT_EQ(edge1[0], 3);
    EXPECT_EQ(edge1[1], 19);
    EXPECT_EQ(edge1[2], 35);
    EXPECT_EQ(edge1[3], 51);
}

TEST_F(PolyTest, EveryCornerOrderAndWindingGivesTheSamePixels)
{
    const std::array<int16_t, 6> triangles[] = {
        {10, 10, 20, 10, 15, 11}, {3, 0, 50, 3, 3, 40},   {100, 20, 37, 150, 290, 199},
        {0, 0, 319, 0, 160, 199}, {60, 60, 61, 90, 59, 120}, {200, 5, 200, 80, 250, 80},
        {17, 33, 211, 71, 98, 170}};
    const int order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& t : triangles) {
        screen_picture first = draw(t, 12);
        for (const auto& o : order) {
            std::array<int16_t, 6> k = {t[o[0] * 2], t[o[0] * 2 + 1], t[o[1] * 2],
                                        t[o[1] * 2 + 1], t[o[2] * 2], t[o[2] * 2 + 1]};
            EXPECT_TRUE(same_picture(first, draw(k, 12)))
                << "corners " << o[0] << o[1] << o[2] << " of " << t[0] << "," << t[1] << " "
                << t[2] << "," << t[3] << " " << t[4] << "," << t[5];
        }
    }
}

TEST_F(PolyTest, TrianglesSharingAnEdgeNeitherOverlapNorLeaveAGap)
{
    // A quadrilateral cut along its diagonal (10,10)-(40,160).
    screen_picture a = draw({10, 10, 250, 37, 40, 160}, 1);
    screen_picture b = draw({10, 10, 40, 160, 3, 101}, 2);
    for (int y = 0; y < 200; y++) {
        int a_first = -1, b_last = -1;
        for (int x = 0; x < 320; x++) {
            ASSERT_FALSE(a.at(x, y) && b.at(x, y)) << "both draw " << x << "," << y;
            if (a.at(x, y) && a_first < 0) a_first = x;
            if (b.at(x, y)) b_last = x;
        }
        if (a_first >= 0 && b_last >= 0) {
            EXPECT_EQ(b_last + 1, a_first) << "row " << y;
        }
    }
}

// Moving a triangle by whole rows leaves every column sum as it was, so a triangle pushed
// partly off the top or the bottom must draw the rows of the whole one that stay on.
TEST_F(PolyTest, RowsOffTheScreenAreLeftOutWithTheSumsGoingOn)
{
    const std::array<int16_t, 6> t = {30, 20, 213, 57, 101, 180};
    screen_picture whole = draw(t, 4);
    for (int shift : {-150, -20, 60, 170, 300}) {
        screen_picture want;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (y - shift >= 0 && y - shift < 200)
                    want.at(x, y) = whole.at(x, y - shift);
        screen_picture got = draw({t[0], int16_t(t[1] + shift), t[2], int16_t(t[3] + shift),
                                   t[4], int16_t(t[5] + shift)}, 4);
        EXPECT_TRUE(same_picture(want, got)) << "moved by " << shift << " rows";
    }
}

// Steps of ±1/2 column a row are exact in single precision, so here a sideways move
// keeps the pixels too.
TEST_F(PolyTest, ColumnsOffTheScreenAreLeftOut)
{
    const std::array<int16_t, 6> t = {100, 10, 200, 10, 150, 110};
    screen_picture whole = draw(t, 6);
    for (int shift : {-170, -120, 150, 230}) {
        screen_picture want;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (x - shift >= 0 && x - shift < 320)
                    want.at(x, y) = whole.at(x - shift, y);
        screen_picture got = draw({int16_t(t[0] + shift), t[1], int16_t(t[2] + shift), t[3],
                                   int16_t(t[4] + shift), t[5]}, 6);
        EXPECT_TRUE(same_picture(want, got)) << "moved by " << shift << " columns";
    }
}

TEST_F(PolyTest, FarCornersFillTheScreenAndWriteNothingElse)
{
    screen_picture all;
    std::memset(all.px.data(), 3, all.px.size());
    EXPECT_TRUE(same_picture(all, draw({-30000, -30000, 30000, -30000, 0, 30000}, 3)));
    EXPECT_TRUE(same_picture(all, draw({-32768, -32768, 32767, 0, -32768, 32767}, 3)));
    EXPECT_TRUE(same_picture(screen_picture(), draw({-32768, 200, 32767, 32767, 0, 32767}, 3)));
    EXPECT_TRUE(same_picture(screen_picture(), draw({-32768, -500, 32767, -1, 0, -32768}, 3)));
}

// The same ranking and the same column sums: on the viewport's 160 × 100 pixels the flat
// filler covers what the textured one covers, corners off the viewport included.
TEST_F(PolyTest, CoversExactlyWhatTpolyCovers)
{
    std::memset(textable, 1, sizeof textable);
    std::mt19937 rng(2024);
    auto coord = [&](int low, int high) {
        return int16_t(std::uniform_int_distribution<int>(low, high)(rng));
    };
    for (int n = 0; n < 4000; n++) {
        // Mostly inside the viewport; every fourth reaches past it.
        bool wide = n % 4 == 3;
        int16_t k[6];
        for (int c = 0; c < 3; c++) {
            k[c * 2] = wide ? coord(-80, 240) : coord(0, 159);
            k[c * 2 + 1] = wide ? coord(-60, 160) : coord(0, 99);
        }
        if (n % 10 == 1)
            k[3] = k[1];  // a flat top or bottom
        std::memset(Virtual, 0, sizeof Virtual);
        Tpoly(k[0], k[1], coord(0, 63), coord(0, 63), k[2], k[3], coord(0, 63), coord(0, 63),
              k[4], k[5], coord(0, 63), coord(0, 63), int16_t(1 + n % 6));
        screen_picture want;
        for (int x = 0; x < viewport_width; x++)
            for (int y = 0; y < viewport_height; y++)
                want.at(x, y) = Virtual[x * viewport_height + y];

        screen_picture got = draw({k[0], k[1], k[2], k[3], k[4], k[5]}, 1);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (x >= viewport_width || y >= viewport_height)
                    got.at(x, y) = 0;
        ASSERT_TRUE(same_picture(want, got))
            << "corners " << k[0] << "," << k[1] << " " << k[2] << "," << k[3] << " " << k[4]
            << "," << k[5];
    }
}

}  // namespace
