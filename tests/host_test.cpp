// host_test.cpp -- the host's pacing, screenshot names and choice of back end
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <fstream>

#include "platform/host/pace.h"
#include "platform/host/png_encode.h"
#include "platform/host/png_file.h"
#include "png_read.h"
#include "run_demo.h"

namespace {

double children_cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// 300 polls at 100 a second never take less than 2.99 s, whatever the rounding of each
// wait, and the waiting costs little processor time. The upper bounds are loose, for a
// loaded machine: they catch a schedule that drifts a period a poll, or a busy wait.
TEST(HostPacing, HoldsTheRateAndSleepsWhileItWaits)
{
    double cpu_before = children_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    run_result r =
        run_command(std::string(Y3D_PROBE) + " --video none --fps 100 --keys '~299 esc'");
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    double cpu = children_cpu_seconds() - cpu_before;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("probe: 300 frames"), std::string::npos) << r.out;
    EXPECT_GT(wall.count(), 2.98);
    EXPECT_LT(wall.count(), 4.5);
    EXPECT_LT(cpu, 0.5 * wall.count()) << "cpu " << cpu << " s in " << wall.count() << " s";
}

// The same grid on a fake clock, in nanoseconds: a host that always comes back when the
// poll is due.
TEST(HostPacing, GridOnAFakeClock)
{
    constexpr long long ms = 1'000'000;
    constexpr long long period = 1'000'000'000LL / 70;  // rounded down
    pace_grid grid{70};
    long long start = 5 * ms, now = start;
    for (int n = 0; n <= 140; n++) {
        long long due = pace_due(grid, now);
        ASSERT_EQ(due, start + n * 1'000'000'000LL / 70) << "poll " << n;
        now = due;
    }
    EXPECT_EQ(now, start + 2'000'000'000LL) << "140 periods at 70 a second are 2 s exactly";

    // A poll late by less than a period keeps the grid and is due already; one later than
    // a whole period starts a new grid where it arrives.
    long long late = now + period + 5 * ms;
    EXPECT_EQ(pace_due(grid, late), start + 141 * 1'000'000'000LL / 70);
    long long later = now + 100 * ms;
    EXPECT_EQ(pace_due(grid, later), later) << "a new grid";
    EXPECT_EQ(pace_due(grid, later), later + period);

    pace_grid unpaced{0};
    EXPECT_EQ(pace_due(unpaced, 123), 123);
    EXPECT_EQ(pace_due(unpaced, 124), 124);
}

// The rate in the title after each half second of the frame loop's polls, and the name
// alone again once the polls are no longer the frame loop's.
TEST(HostPacing, RateInTheTitleOverHalfSecondSpans)
{
    constexpr long long ms = 1'000'000;
    rate_meter meter;
    std::string title;
    std::vector<int> changes;
    for (int n = 0; n <= 100; n++)  // a poll every 14 ms for 1.4 s
        if (rate_poll(meter, true, 7 * ms + n * 14 * ms, "y3d-demo", title)) {
            changes.push_back(n);
            EXPECT_EQ(title, "y3d-demo - 71 fps") << "poll " << n;
        }
    EXPECT_EQ(changes, (std::vector<int>{36, 72}));
    EXPECT_TRUE(rate_poll(meter, false, 0, "y3d-demo", title));
    EXPECT_EQ(title, "y3d-demo");
    EXPECT_FALSE(rate_poll(meter, false, 0, "y3d-demo", title)) << "said once";
    EXPECT_FALSE(rate_poll(meter, true, 2000 * ms, "y3d-demo", title)) << "a new span";
}

TEST(HostPacing, UnpacedRunsAsFastAsItCan)
{
    auto start = std::chrono::steady_clock::now();
    run_result r = run_command(std::string(Y3D_PROBE) + " --video none --keys '~299 esc'");
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(wall.count(), 4.0) << "300 polls at the paced default of 70 would take 4.3 s";
}

// The one rule of 6-bit against 8-bit colours: each level the nearest of 0..255, and each
// 8-bit value the nearest level, which gives every level back.
TEST(DacColour, NearestEachWayAndEveryLevelBack)
{
    for (int v = 0; v < 64; v++) {
        ASSERT_EQ(dac_to_8bit(uint8_t(v)), std::lround(v * 255 / 63.0)) << v;
        ASSERT_EQ(dac_from_8bit(dac_to_8bit(uint8_t(v))), v);
    }
    for (int c = 0; c < 256; c++)
        ASSERT_LT(std::fabs(c * 63 / 255.0 - dac_from_8bit(uint8_t(c))), 0.5) << c;
}

TEST(Screenshot, TakesTheFirstFreeNameAndNeverOverwrites)
{
    scratch_dir dir("shots");
    std::ofstream(dir / "y3d-0001.png") << "an earlier file";
    std::ofstream(dir / "y3d-0003.png") << "another";
    screen_image image;
    image.width = 4;
    image.height = 2;
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    image.palette[5][1] = 63;
    std::string path, error;
    ASSERT_TRUE(png_write_numbered(dir.path.string(), image, path, error)) << error;
    EXPECT_EQ(path, dir / "y3d-0002.png");
    ASSERT_TRUE(png_write_numbered(dir.path.string(), image, path, error)) << error;
    EXPECT_EQ(path, dir / "y3d-0004.png");

    std::ifstream first(dir / "y3d-0001.png");
    std::string text((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "an earlier file");
    indexed_png png = png_read_indexed(dir / "y3d-0004.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.pixels, image.pixels);
    EXPECT_EQ(png.palette[5].green, 255);

    EXPECT_FALSE(png_write_numbered(dir / "missing", image, path, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// Kept deflates give each picture the bytes it has without them: a picture one pixel from a
// kept one, the same pixels in another shape or under other colours, and one kept before
// four others pushed it out.
TEST(PngEncode, KeptDeflatesGiveTheSameBytes)
{
    struct picture {
        int width, height;
        std::vector<uint8_t> pixels;
        uint8_t red;
    };
    std::vector<uint8_t> blank(800 * 60, 0), dot = blank, stripes(800 * 60);
    dot[800 * 30 + 400] = 7;
    for (size_t i = 0; i < stripes.size(); i++)
        stripes[i] = uint8_t(i / 800 % 3);
    const picture pictures[] = {
        {800, 60, blank, 0}, {800, 60, dot, 0},     {800, 60, blank, 0}, {60, 800, blank, 0},
        {800, 60, blank, 9}, {800, 60, stripes, 0}, {400, 120, dot, 0},  {800, 60, dot, 0},
        {800, 60, blank, 0}, {800, 60, dot, 0},
    };
    auto encode = [](const picture& p) {
        uint8_t colours[256][3] = {};
        colours[7][0] = p.red;
        std::vector<uint8_t> out;
        EXPECT_TRUE(png_encode_indexed({p.width, p.height, p.pixels.data(), colours, 256}, out));
        return out;
    };
    std::vector<std::vector<uint8_t>> plain;
    for (const picture& p : pictures)
        plain.push_back(encode(p));
    png_keep_deflates(true);
    for (size_t i = 0; i < std::size(pictures); i++)
        EXPECT_EQ(encode(pictures[i]), plain[i]) << "picture " << i;
    png_keep_deflates(false);
}

// Without --video: no display and no terminal on standard output means no view at all, and
// keys from standard input. A DISPLAY that names no server gives way to the same choice
// (never to a window that nobody sees, which would wait for keys that cannot come). The
// libraries that SDL loads and unloads again keep some memory for good: no leak of ours.
TEST(HostBackend, ChosenFromTheEnvironment)
{
    const char* environments[] = {
        "env -u DISPLAY -u WAYLAND_DISPLAY",
        "env -u WAYLAND_DISPLAY DISPLAY=/nonexistent/y3d:0 "
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"",
    };
    for (const char* env : environments) {
        run_result r =
            run_command("timeout 30 " + std::string(env) + " " + Y3D_PROBE, "\x1b");
        EXPECT_EQ(r.status, 0) << env << ": " << r.err;
        EXPECT_NE(r.out.find("keys: 27\n"), std::string::npos) << env << ": " << r.out;
    }
    run_result term = run_command(std::string(Y3D_PROBE) + " --video term --keys esc");
    EXPECT_EQ(term.status, 2);
    EXPECT_NE(term.err.find("terminal"), std::string::npos) << term.err;
}

}  // namespace
