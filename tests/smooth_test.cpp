// smooth_test.cpp -- Smooth: in-place order, the screen's edges, empty and clipped rectangles
#include <cstring>
#include <random>

#include "display/video.h"
#include "pc_fixture.h"
#include "raster/smooth.h"
#include "screen_grid.h"

namespace {

// Checks Smooth on the mode 13h screen: a test paints video memory, smooths a rectangle whose
// right and bottom limits are exclusive, and compares pixels. The expected values follow one rule:
// a pixel becomes the sum of its four neighbours divided by 4, rounded down, less 1, and not below
// 0. The work is in place, so the left and upper neighbours are already new when a pixel is
// reached.
class SmoothTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        setmode(19);
    }
    static void fill(uint8_t c) { std::memset(vga.memory, c, 64000); }
    static void noise()
    {
        std::mt19937 rng(7);
        for (int i = 0; i < 64000; i++)
            vga.memory[i] = uint8_t(rng());
    }
};

// Rectangle and surroundings alike: the first pixel sees two old neighbours and two new.
TEST_F(SmoothTest, UniformAreaLosesOneAtTheFirstPixelAndTwoElsewhere)
{
    // With 10 everywhere the first pixel gets 40 / 4 - 1 = 9. The next has that 9 on its left and
    // gets 39 / 4 - 1 = 8; further in, 8 + 8 + 10 + 10 still gives 8.
    struct { uint8_t c, first, rest; } cases[] = {
        {10, 9, 8}, {255, 254, 253}, {2, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        fill(c.c);
        Smooth(100, 50, 110, 58);
        screen_picture want;
        std::memset(want.px.data(), c.c, want.px.size());
        for (int y = 50; y < 58; y++)
            for (int x = 100; x < 110; x++)
                want.at(x, y) = x == 100 && y == 50 ? c.first : c.rest;
        EXPECT_TRUE(same_picture(want, screen_picture::current())) << "colour " << int(c.c);
    }
}

TEST_F(SmoothTest, NeighboursBeyondTheScreenCountAsZero)
{
    // Pixel (0, 0) has only its right and lower neighbours: 20 / 4 - 1 = 4. Pixel (319, 199) has
    // only the new 5 and 6: 11 / 4 - 1 = 1.
    struct {
        int16_t xi, yi;
        uint8_t want[2][3];
    } cases[] = {
        {0, 0, {{4, 5, 5}, {5, 6, 6}}},
        {317, 198, {{9, 8, 6}, {6, 5, 1}}},
    };
    for (const auto& c : cases) {
        fill(10);
        Smooth(c.xi, c.yi, int16_t(c.xi + 3), int16_t(c.yi + 2));
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
                EXPECT_EQ(point(int16_t(c.xi + x), int16_t(c.yi + y)), c.want[y][x])
                    << "at " << c.xi + x << "," << c.yi + y;
    }
}

TEST_F(SmoothTest, EmptyRectanglesChangeNothing)
{
    noise();
    screen_picture before = screen_picture::current();
    Smooth(50, 50, 50, 60);
    Smooth(50, 50, 60, 50);
    Smooth(60, 60, 50, 50);
    Smooth(320, 0, 400, 200);
    Smooth(-20, -20, 0, 0);
    EXPECT_TRUE(same_picture(before, screen_picture::current()));
}

TEST_F(SmoothTest, RectanglePastTheScreenIsClippedToIt)
{
    struct { int16_t xi, yi, xf, yf, cxi, cyi, cxf, cyf; } cases[] = {
        {-5, -7, 3, 2, 0, 0, 3, 2},
        {310, 190, 400, 300, 310, 190, 320, 200},
        {-32768, -32768, 32767, 32767, 0, 0, 320, 200},
    };
    for (const auto& c : cases) {
        noise();
        Smooth(c.cxi, c.cyi, c.cxf, c.cyf);
        screen_picture want = screen_picture::current();
        // The first run changed the screen in place; noise() seeds its generator anew, so the
        // second starts from the same picture.
        noise();
        Smooth(c.xi, c.yi, c.xf, c.yf);
        EXPECT_TRUE(same_picture(want, screen_picture::current()))
            << c.xi << "," << c.yi << " to " << c.xf << "," << c.yf;
    }
}

}  // namespace
