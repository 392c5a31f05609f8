// picture_test.cpp -- the screen's area in a view, its whole multiples, and the scaler against
// the rule done the long way: the whole-multiple picture built pixel by pixel, then smoothed
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/picture.h"

namespace {

TEST(Picture, AreaAndMultiples)
{
    struct row {
        int width, height;
        bool text, square;
        int view_w, view_h;
        picture_rect area;
        int kx, ky;
    };
    const row rows[] = {
        // --scale 3: the graphics and the text screen in the same 960 × 720; the text's
        // 720 × 400 is taken to 1440 × 800, then smoothed down.
        {320, 200, false, false, 960, 720, {0, 0, 960, 720}, 3, 4},
        {720, 400, true, false, 960, 720, {0, 0, 960, 720}, 2, 2},
        // --scale 2 and 1.
        {320, 200, false, false, 640, 480, {0, 0, 640, 480}, 2, 3},
        {720, 400, true, false, 640, 480, {0, 0, 640, 480}, 1, 2},
        {720, 400, true, false, 320, 240, {0, 0, 320, 240}, 1, 1},
        // Square pixels: the text takes 320 × 200's shape, as the graphics do.
        {320, 200, false, true, 960, 600, {0, 0, 960, 600}, 3, 3},
        {720, 400, true, true, 960, 600, {0, 0, 960, 600}, 2, 2},
        // A window wider or taller than 4:3: centred, black beside or above.
        {320, 200, false, false, 1200, 600, {200, 0, 800, 600}, 3, 3},
        {320, 200, false, false, 1280, 1024, {0, 32, 1280, 960}, 4, 5},
        {720, 400, true, false, 1200, 600, {200, 0, 800, 600}, 2, 2},
        // An extended mode at its own size, and one in a smaller window.
        {800, 600, false, false, 800, 600, {0, 0, 800, 600}, 1, 1},
        {800, 600, false, false, 400, 300, {0, 0, 400, 300}, 1, 1},
        // A view with no room.
        {320, 200, false, false, 0, 720, {0, 0, 0, 0}, 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.width << "x" << r.height << (r.text ? " text" : "")
                     << (r.square ? " square" : "") << " in " << r.view_w << "x" << r.view_h);
        picture_rect a = picture_area(r.width, r.height, r.text, r.square, r.view_w, r.view_h);
        EXPECT_EQ(a.x, r.area.x);
        EXPECT_EQ(a.y, r.area.y);
        EXPECT_EQ(a.w, r.area.w);
        EXPECT_EQ(a.h, r.area.h);
        int kx, ky;
        picture_multiples(r.width, r.height, a.w, a.h, kx, ky);
        EXPECT_EQ(kx, r.kx);
        EXPECT_EQ(ky, r.ky);
    }
}

// What a channel of the area is, from the whole-multiple picture's K pixels of one axis
// (`line` gives pixel i's colour), by the rule as picture.h words it: exact fractions.
uint32_t smooth(int k, int area, int j, auto line)
{
    // u = (j + 1/2)·K/area − 1/2 = num / den
    long long den = 2LL * area, num = (2LL * j + 1) * k - area;
    if (num < 0)
        num = 0;
    long long i = num / den;
    long long rest = num - i * den;                    // u − i = rest / den
    long long w = (2 * rest * 256 + den) / (2 * den);  // rounded half up
    if (w == 256) {
        i++;
        w = 0;
    }
    uint32_t c0 = line(i), c1 = line(std::min(i + 1, (long long)k - 1)), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t a = c0 >> shift & 0xFF, b = c1 >> shift & 0xFF;
        out |= ((a * uint32_t(256 - w) + b * uint32_t(w) + 128) >> 8) << shift;
    }
    return out;
}

std::vector<uint32_t> reference(const std::vector<uint8_t>& pixels, int width, int height,
                                const uint32_t (&colours)[256], int area_w, int area_h)
{
    int kx, ky;
    picture_multiples(width, height, area_w, area_h, kx, ky);
    int big_w = width * kx, big_h = height * ky;
    std::vector<uint32_t> big(size_t(big_w) * size_t(big_h));
    for (int y = 0; y < big_h; y++)
        for (int x = 0; x < big_w; x++)
            big[size_t(y * big_w + x)] = colours[pixels[size_t((y / ky) * width + x / kx)]];
    std::vector<uint32_t> across(size_t(area_w) * size_t(big_h));
    for (int y = 0; y < big_h; y++)
        for (int x = 0; x < area_w; x++)
            across[size_t(y * area_w + x)] = smooth(
                big_w, area_w, x, [&](long long i) { return big[size_t(y * big_w + i)]; });
    std::vector<uint32_t> out(size_t(area_w) * size_t(area_h));
    for (int y = 0; y < area_h; y++)
        for (int x = 0; x < area_w; x++)
            out[size_t(y * area_w + x)] = smooth(
                big_h, area_h, y, [&](long long i) { return across[size_t(i * area_w + x)]; });
    return out;
}

TEST(Picture, ScalerIsTheRule)
{
    std::mt19937 random(17);
    uint32_t colours[256];
    for (uint32_t& c : colours)
        c = random();
    colours[0] = 0xFF000000u;
    colours[1] = 0xFFFFFFFFu;
    struct size {
        int width, height, area_w, area_h;
    };
    const size sizes[] = {
        {320, 200, 960, 720},  // the graphics at --scale 3
        {720, 400, 960, 720},  // the text screen there
        {320, 200, 640, 480}, {720, 400, 320, 240}, {320, 200, 800, 600}, {320, 200, 1280, 960},
        {800, 600, 400, 300}, {800, 600, 800, 600}, {7, 5, 23, 11},       {3, 2, 1, 1},
        {1, 1, 5, 3},         {7, 7, 256, 256},  // weights of exactly half a 256th, rounded up
    };
    picture_scaler scaler;  // one for all, as the window keeps one
    for (const size& s : sizes)
        for (int fill = 0; fill < 2; fill++) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " in " << s.area_w
                                            << "x" << s.area_h << " fill " << fill);
            // Random indices, then black and white stripes of one pixel (every edge blends).
            std::vector<uint8_t> pixels(size_t(s.width) * size_t(s.height));
            for (size_t i = 0; i < pixels.size(); i++)
                pixels[i] = fill ? uint8_t((i + i / size_t(s.width)) & 1) : uint8_t(random());
            const int pitch = s.area_w + 3;
            std::vector<uint32_t> got(size_t(pitch) * size_t(s.area_h), 0x12345678u);
            scaler.scale(pixels.data(), s.width, s.height, colours, s.area_w, s.area_h,
                         got.data(), pitch);
            std::vector<uint32_t> want = reference(pixels, s.width, s.height, colours, s.area_w,
                                                   s.area_h);
            int differ = 0;
            for (int y = 0; y < s.area_h; y++) {
                for (int x = 0; x < s.area_w; x++)
                    differ += got[size_t(y * pitch + x)] != want[size_t(y * s.area_w + x)];
                for (int x = s.area_w; x < pitch; x++)
                    differ += got[size_t(y * pitch + x)] != 0x12345678u;  // past the row
            }
            EXPECT_EQ(differ, 0);
        }
}

// An edge of the screen blends into one pixel of the view at most, and a pixel between two
// of one colour keeps it: the reason for the multiples.
TEST(Picture, EdgesSpreadOverOnePixel)
{
    const int cases[][3] = {{320, 3, 960}, {200, 4, 720},  {720, 2, 960}, {400, 2, 720},
                            {200, 3, 480}, {320, 4, 1280}, {200, 5, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " x" << c[1] << " in " << c[2]);
        std::vector<picture_tap> taps = picture_taps(c[0], c[1], c[2]);
        ASSERT_EQ(taps.size(), size_t(c[2]));
        std::vector<int> blends(size_t(c[0]), 0);
        for (const picture_tap& t : taps) {
            ASSERT_TRUE(t.b == t.a || t.b == t.a + 1);
            ASSERT_TRUE(t.w >= 0 && t.w < 256);
            if (t.w)
                blends[size_t(t.a)]++;
        }
        for (int e = 0; e < c[0]; e++)
            EXPECT_LE(blends[size_t(e)], 1) << "edge after pixel " << e;
        EXPECT_EQ(taps.front().a, 0);
        EXPECT_EQ(taps.back().b, c[0] - 1);
    }
}

}  // namespace
