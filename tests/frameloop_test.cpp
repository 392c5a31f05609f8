// frameloop_test.cpp -- the keys and their limits, the angle wrap, the picture one frame late
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frameloop.h"
#include "display/video.h"
#include "pc_fixture.h"
#include "platform/vga.h"
#include "raster/buffers.h"

namespace {

// What the loop's state was at each keyboard poll, that is before the frame's key acts.
struct poll_state {
    float z;
    int16_t dx, dy, dz, ax, ay, az;
};
std::vector<poll_state> polls;

void note_poll(bool from_kbhit)
{
    if (from_kbhit)
        polls.push_back({y3d::olho.z, y3d::dx, y3d::dy, y3d::dz, y3d::ax, y3d::ay, y3d::az});
}

class Frameloop : public PcTest {
protected:
    Yface_H face[face_count + 1] = {};
    Yvertex_H vertex[vertex_count + 1] = {};

    void SetUp() override
    {
        PcTest::SetUp();
        setmode(19);
        polls.clear();
        keyboard_on_poll = note_poll;
        for (auto& f : face)
            f.p1 = f.p2 = f.p3 = 1;  // texture 0: nothing to draw, the state alone counts
    }
    // Runs the loop on a key script; when the script ends, Esc is read.
    void run(const std::string& script)
    {
        std::vector<key_step> steps;
        std::string error;
        ASSERT_TRUE(keyscript_parse(script, steps, error)) << error;
        keyboard_use_script(steps);
        y3d::frameloop(face, vertex);
    }
    static std::string times(int n, const std::string& key)
    {
        std::string s;
        for (int i = 0; i < n; i++)
            s += key + " ";
        return s;
    }
};

TEST_F(Frameloop, KeysMoveTheEyeAndSpeedsWithinTheirLimits)
{
    struct { std::string script; float z; int16_t dx, dy, dz; } cases[] = {
        {"", -240, 2, 2, 2},
        {times(33, "+"), 90, 2, 2, 2},
        {times(34, "+"), 100, 2, 2, 2},
        {times(35, "+"), 100, 2, 2, 2},
        {times(75, "-"), -990, 2, 2, 2},
        {times(76, "-"), -1000, 2, 2, 2},
        {times(77, "-") + "+", -990, 2, 2, 2},
        {times(27, "a"), -240, 29, 2, 2},
        {times(28, "a"), -240, 30, 2, 2},
        {times(40, "a") + "d", -240, 29, 2, 2},
        {times(31, "d"), -240, -29, 2, 2},
        {times(32, "d"), -240, -30, 2, 2},
        {times(40, "d"), -240, -30, 2, 2},
        {times(40, "w") + times(3, "x"), -240, 2, 27, 2},
        {times(40, "x"), -240, 2, -30, 2},
        {times(40, "q") + "s", -240, 2, 2, 29},
        {times(40, "s"), -240, 2, 2, -30},
        {"A D W X Q S + - #171 #173", -240, 2, 2, 2},  // upper case, and 43 / 45 plus 128
    };
    for (auto& c : cases) {
        SetUp();
        run(c.script);
        EXPECT_EQ(y3d::olho.z, c.z) << c.script;
        EXPECT_EQ(y3d::dx, c.dx) << c.script;
        EXPECT_EQ(y3d::dy, c.dy) << c.script;
        EXPECT_EQ(y3d::dz, c.dz) << c.script;
        EXPECT_EQ(y3d::olho.x, 0.0f);
        EXPECT_EQ(y3d::olho.y, 0.0f);
        EXPECT_EQ(y3d::exit, 1);
    }
}

TEST_F(Frameloop, OneKeyActsInOneFrameAndEscEndsItsFrame)
{
    run("~2 + ~1 + +");
    // polls: no key, no key, "+", no key, "+", "+", then the Esc of the spent script
    ASSERT_EQ(polls.size(), 7u) << "one poll a frame, the Esc frame included";
    float want[] = {-240, -240, -240, -230, -230, -220, -210};
    for (size_t i = 0; i < polls.size(); i++)
        EXPECT_EQ(polls[i].z, want[i]) << "poll " << i + 1;
    for (size_t i = 0; i < polls.size(); i++)
        EXPECT_EQ(polls[i].ax, 2 * int(i)) << "the angles advance by 2 every frame";
    EXPECT_EQ(y3d::ax, 14) << "the Esc frame still advances";
}

TEST_F(Frameloop, ExtendedKeyIsReadOverTwoFrames)
{
    run("#0 #43 up #0 #97");
    ASSERT_EQ(polls.size(), 7u);
    EXPECT_EQ(polls[1].z, -240) << "the 0 does nothing";
    EXPECT_EQ(polls[2].z, -230) << "its second code acts in the next frame";
    EXPECT_EQ(polls[6].dx, 3);
}

TEST_F(Frameloop, AnglesWrapIntoZeroTo359)
{
    // dx 1 then 2 brings ax to odd values: 1, 3, .., 359, then 1 again
    run("d a " + times(178, "~1"));
    ASSERT_EQ(polls.size(), 181u);
    EXPECT_EQ(polls[180].ax, 359);
    EXPECT_EQ(y3d::ax, 1) << "359 + 2";

    SetUp();
    run("d d d d");  // dx 1, 0, -1, -2: ax 1, 1, 0, 358
    ASSERT_EQ(polls.size(), 5u);
    EXPECT_EQ(polls[4].ax, 358) << "0 - 2";
    EXPECT_EQ(y3d::ax, 356);
    EXPECT_EQ(polls[1].ax, polls[2].ax) << "a step of 0 holds the angle";

    SetUp();
    run(times(40, "x") + times(40, "s") + times(60, "~1"));
    for (auto& p : polls) {
        ASSERT_GE(p.ay, 0);
        ASSERT_LT(p.ay, 360);
        ASSERT_GE(p.az, 0);
        ASSERT_LT(p.az, 360);
    }
}

TEST_F(Frameloop, ShowsThePictureOneFrameLateAndRestoresOnlyTheCentre)
{
    // a screen of stripes; a face drawn across the centre block and beyond it
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            plotasm(int16_t(x), int16_t(y), uint8_t(1 + (x + y) % 7));
    std::vector<uint8_t> start(vga.memory, vga.memory + 64000);
    std::memset(textable, 200, sizeof textable);
    // three vertices that project to about (-2, 13), (162, 13), (-2, 88): a face over most
    // of the viewport
    vertex[1] = {-150, -90, 0, 0, 0, 0, 0, 0};
    vertex[2] = {150, -90, 0, 0, 0, 0, 0, 0};
    vertex[3] = {-150, 90, 0, 0, 0, 0, 0, 0};
    face[1] = {0, 1, 2, 3, 0, 0, 63, 0, 0, 63, 1, 0, 0};  // clockwise on the screen
    static std::vector<std::vector<uint8_t>> screens;
    static Yface_H* shown;
    screens.clear();
    shown = &face[1];
    keyboard_on_poll = [](bool from_kbhit) {
        if (!from_kbhit)
            return;
        screens.emplace_back(vga.memory, vga.memory + 64000);
        if (screens.size() == 2)
            shown->txn = 0;  // drawn in the first frame only
    };
    run("~2");
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0], start) << "the first frame shows the screen it started from";
    auto at = [](const std::vector<uint8_t>& s, int x, int y) { return s[size_t(y * 320 + x)]; };
    EXPECT_EQ(at(screens[1], 30, 20), 200) << "drawn in frame 1, shown in frame 2";
    EXPECT_EQ(at(screens[1], 80, 50), 200);
    EXPECT_EQ(at(screens[1], 200, 50), at(start, 200, 50)) << "beyond the viewport";
    // frame 2 put the centre back and drew nothing: outside the centre the face stays
    EXPECT_EQ(at(screens[2], 30, 20), 200);
    EXPECT_EQ(at(screens[2], 40, 20), at(start, 40, 20)) << "the centre's corner";
    EXPECT_EQ(at(screens[2], 119, 79), at(start, 119, 79));
    EXPECT_EQ(at(screens[2], 39, 20), 200);
    EXPECT_EQ(at(screens[2], 120, 20), 200) << "the column right of the centre";
}

}  // namespace
