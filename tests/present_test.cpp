// present_test.cpp -- the frame's present and restore against plotasm pixel by pixel
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/frameloop.h"
#include "display/video.h"
#include "pc_fixture.h"
#include "platform/dos.h"
#include "raster/buffers.h"

namespace {

class Present : public PcTest {};

// Runs each form of present over a noisy screen and compares all 64000 bytes, so a stray write
// outside the viewport shows as well as a wrong pixel inside it.
TEST_F(Present, PutsEveryViewportPixelWherePlotasmWouldAndNothingElse)
{
    const y3d::present_form was = y3d::present_current_form();
    for (y3d::present_form form : {y3d::present_form::plain, y3d::present_form::transposed}) {
        SCOPED_TRACE(form == y3d::present_form::plain ? "plain" : "transposed");
        setmode(19);
        // Seeded anew for each form, so both present the same picture over the same background.
        std::mt19937 rng(4);
        uint8_t* screen = MK_FP(0xA000, 0);
        for (int i = 0; i < 64000; i++)
            screen[i] = uint8_t(rng());
        for (uint8_t& b : Virtual)
            b = uint8_t(rng());
        uint8_t want[64000];
        std::memcpy(want, screen, sizeof want);
        // Virtual is stored by columns and the screen by rows: pixel (3, 2) comes from
        // Virtual[302] and belongs at screen offset 643.
        for (int y = 0; y < viewport_height; y++)
            for (int x = 0; x < viewport_width; x++)
                want[y * 320 + x] = Virtual[x * viewport_height + y];

        y3d::present_use_form(form);
        y3d::present();
        for (int i = 0; i < 64000; i++)
            ASSERT_EQ(screen[i], want[i]) << "pixel (" << i % 320 << ", " << i / 320 << ")";
    }
    y3d::present_use_form(was);
}

TEST_F(Present, RestorePutsBackTheCentralBlockOnly)
{
    std::mt19937 rng(9);
    for (uint8_t& b : Virtual)
        b = uint8_t(rng());
    for (uint8_t& b : VrtBack)
        b = uint8_t(rng());
    uint8_t want[sizeof Virtual];
    std::memcpy(want, Virtual, sizeof want);
    // The block is 80 columns by 60 rows, and VrtBack holds just that block, also by columns:
    // pixel (41, 22) moves from VrtBack[62] to Virtual[4122].
    for (int y = 20; y < 80; y++)
        for (int x = 40; x < 120; x++)
            want[x * 100 + y] = VrtBack[(x - 40) * 60 + (y - 20)];

    y3d::restore();
    EXPECT_EQ(0, std::memcmp(want, Virtual, sizeof want));
}

TEST_F(Present, FarPointerIntoTheWindowFollowsTheBank)
{
    // the inline window pointer must move with the bank registers and every mode set
    setmode(0x69);  // an extended mode: the bank registers select the window
    uint8_t* first = MK_FP(0xA000, 0);
    // Port 0x3C4 picks the register that the next write to 0x3C5 reaches, so the index must go out
    // first.
    outp(0x3C4, 0xF9);
    outp(0x3C5, 1);  // bank bit 0
    EXPECT_NE(MK_FP(0xA000, 0), first);
    setmode(19);
    // A pointer fetched earlier keeps its address when the bank changes, so MK_FP is called again
    // after each switch.
    EXPECT_EQ(MK_FP(0xA000, 0), first) << "a mode set puts bank 0 back";
}

}  // namespace
