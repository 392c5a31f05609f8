// display_test.cpp -- mode 13h pixels and spans, mode sets, palette, text screen, memcopy
#include <cstring>

#include "display/video.h"
#include "pc_fixture.h"
#include "platform/bios.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

namespace {

// Each test starts in mode 13h with an empty BIOS log, because the log is cleared after the
// fixture's own mode set. The log then holds only the calls that the test itself causes.
class Display : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        setmode(19);
        bios_log.clear();
    }
    static uint8_t vram(int offset) { return vga.memory[offset]; }
};

TEST_F(Display, PlotasmAndPointMeetAtEveryCorner)
{
    // The offset is y × 320 + x, so the last pixel lies at 199 × 320 + 319 = 63999. Each corner
    // has its own colour, so a value left by another case cannot pass.
    struct { int16_t x, y; int offset; uint8_t c; } cases[] = {
        {0, 0, 0, 7}, {319, 0, 319, 200}, {0, 199, 63680, 33}, {319, 199, 63999, 255}};
    for (auto& c : cases) {
        plotasm(c.x, c.y, c.c);
        EXPECT_EQ(vram(c.offset), c.c) << c.x << "," << c.y;
        EXPECT_EQ(point(c.x, c.y), c.c);
    }
    EXPECT_TRUE(bios_log.empty()) << "pixels never go through the BIOS";
}

TEST_F(Display, PixelsOffTheScreenAreLeftOut)
{
    // All 64 KB are compared, not only the picture: (0, 200) would land at 64000, just behind it,
    // and (320, 0) would wrap to the start of row 1.
    uint8_t before[65536];
    std::memcpy(before, vga.memory, sizeof before);
    plotasm(320, 0, 9);
    plotasm(-1, 5, 9);
    plotasm(0, 200, 9);
    HLine(200, 0, 320, 9);
    HLine(-1, 0, 320, 9);
    EXPECT_EQ(std::memcmp(before, vga.memory, sizeof before), 0);
    EXPECT_EQ(point(-1, 0), 0);
}

TEST_F(Display, HLineFillsFromFirstColumnUpToTheEnd)
{
    // The end column is not drawn: 10..10 is empty, 10..11 is one pixel, and 5..17 is twelve
    // pixels from an odd start.
    struct { int16_t xi, xf; } cases[] = {{0, 320}, {10, 10}, {10, 11}, {5, 17}};
    for (auto& c : cases) {
        std::memset(vga.memory, 0, 64000);
        HLine(100, c.xi, c.xf, 42);
        // The rows above and below are checked too, so a span that runs over its row is caught.
        for (int y = 99; y <= 101; y++)
            for (int x = 0; x < 320; x++) {
                bool inside = y == 100 && x >= c.xi && x < c.xf;
                ASSERT_EQ(vram(y * 320 + x), inside ? 42 : 0)
                    << "span " << c.xi << ".." << c.xf << " at " << x << "," << y;
            }
    }
}

TEST_F(Display, SetmodeSendsTheModeToBiosFunctionZero)
{
    // A pixel and a changed palette entry are left behind so that the mode set has something to
    // undo. Neither goes through the BIOS, hence the single log entry below.
    plotasm(5, 5, 3);
    const uint8_t red[3] = {63, 0, 0};
    vga_load_dac(1, 1, red);
    setmode(19);
    ASSERT_EQ(bios_log.size(), 1u);
    EXPECT_EQ(bios_log[0].intno, 0x10);
    EXPECT_EQ(bios_log[0].in.h.ah, 0x00);
    EXPECT_EQ(bios_log[0].in.h.al, 0x13);
    EXPECT_EQ(point(5, 5), 0) << "the mode set clears the screen";
    EXPECT_EQ(vga.dac[1][2], 42) << "and brings back the default palette";
    EXPECT_EQ(vga.dac[1][0], 0);

    // 50 is the last number sent as a plain mode, 32h in AL. The call is made although the adapter
    // does not know the mode and stays in 13h.
    setmode(50);
    EXPECT_EQ(bios_log.back().in.h.ah, 0x00);
    EXPECT_EQ(bios_log.back().in.h.al, 0x32);
    EXPECT_EQ(vga.mode.number, 0x13) << "the adapter has no mode 32h";

    setmode(51);
    EXPECT_EQ(bios_log.back().in.x.ax, 0x6F05) << "above 50 is the Video7 extension";

    setmode(3);
    EXPECT_FALSE(vga.mode.graphics);
    EXPECT_EQ(bios_text_cursor.row, 0);
    EXPECT_EQ(bios_text_cursor.column, 0);
}

TEST_F(Display, SetVGApaletteLoadsAllRegistersFromTheDataSegment)
{
    // The buffer lies at offset 0x0800 of the data segment, so the DX handed to the BIOS can be
    // checked exactly.
    uint8_t* buffer = &dos_near<uint8_t[768]>(0x0800)[0];
    for (int i = 0; i < 768; i++)
        buffer[i] = uint8_t(i * 7);
    regs.x.si = 0x1234;  // a register the call does not set
    setVGApalette(buffer);

    ASSERT_EQ(bios_log.size(), 1u);
    const bios_call& call = bios_log[0];
    EXPECT_TRUE(call.with_segments);
    EXPECT_EQ(call.in.x.ax, 0x1012);
    EXPECT_EQ(call.in.x.bx, 0);
    EXPECT_EQ(call.in.x.cx, 256);
    EXPECT_EQ(call.in.x.dx, 0x0800);
    EXPECT_EQ(call.in.x.si, 0x1234);
    // The BIOS finds the table at ES:DX, so ES must hold the data segment.
    EXPECT_EQ(call.seg.es, DGROUP);
    EXPECT_EQ(inreg.es, inreg.ds);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(vga.dac[0][c], (c * 7) & 0x3F);
        // Entry 255 starts at byte 765: 765 × 7 = 5355 is stored as 235, of which the low 6 bits
        // are 43.
        EXPECT_EQ(vga.dac[255][c], ((765 + c) * 7 & 0xFF) & 0x3F) << "6 bits kept";
    }
}

TEST_F(Display, ClsBlanksTheTextScreenWithItsOwnRegisterBlock)
{
    setmode(3);
    gotoxy(10, 5);
    pokeb(pc_text_segment, 0, 'X');
    // Copied after gotoxy, so any difference later can come only from cls.
    REGS before = regs;
    bios_log.clear();
    cls(0x1E);
    ASSERT_EQ(bios_log.size(), 1u);
    const REGS& in = bios_log[0].in;
    EXPECT_EQ(in.h.ah, 0x06);
    EXPECT_EQ(in.h.al, 0x00);
    EXPECT_EQ(in.h.bh, 0x1E);
    EXPECT_EQ(in.x.cx, 0x0000);
    // The lower right corner, row 24 (18h) and column 79 (4Fh), counted from 0.
    EXPECT_EQ(in.x.dx, 0x184F);
    EXPECT_EQ(std::memcmp(&regs, &before, sizeof regs), 0) << "regs untouched";
    // A cell is two bytes, the character at the even offset and its attribute at the odd one.
    for (int cell = 0; cell < 80 * 25; cell++) {
        ASSERT_EQ(peekb(pc_text_segment, uint16_t(cell * 2)), ' ');
        ASSERT_EQ(peekb(pc_text_segment, uint16_t(cell * 2 + 1)), 0x1E);
    }
    EXPECT_EQ(bios_text_cursor.row, 4) << "the cursor stays";
    EXPECT_EQ(bios_text_cursor.column, 9);
}

TEST_F(Display, GotoxyCountsFromOne)
{
    struct { int16_t x, y; uint8_t dl, dh; } cases[] = {{1, 1, 0, 0}, {80, 25, 79, 24}, {3, 7, 2, 6}};
    for (auto& c : cases) {
        gotoxy(c.x, c.y);
        EXPECT_EQ(bios_log.back().in.h.ah, 0x02);
        EXPECT_EQ(bios_log.back().in.h.bh, 0);
        EXPECT_EQ(bios_log.back().in.h.dl, c.dl);
        EXPECT_EQ(bios_log.back().in.h.dh, c.dh);
        EXPECT_EQ(bios_text_cursor.column, c.dl);
        EXPECT_EQ(bios_text_cursor.row, c.dh);
    }
}

TEST_F(Display, MemcopyCopiesExactly32000Bytes)
{
    for (int i = 0; i < 65536; i++)
        pokeb(0x5000, uint16_t(i), uint8_t(i * 13 + 1));
    for (int i = 0; i < 65536; i++)
        pokeb(0x7000, uint16_t(i), 0xCC);
    // Segment 0x6FFF with offset 15 is linear address 0x6FFFF, the byte directly before 0x7000:0.
    pokeb(0x6FFF, 15, 0xAB);
    memcopy(0x5000, 0x7000);
    for (int i = 0; i < 32000; i++)
        ASSERT_EQ(peekb(0x7000, uint16_t(i)), uint8_t(i * 13 + 1)) << i;
    EXPECT_EQ(peekb(0x7000, 32000), 0xCC) << "the byte behind the copy keeps its value";
    EXPECT_EQ(peekb(0x6FFF, 15), 0xAB) << "the byte before the destination is untouched";

    memcopy(0x5000, 0xA000);
    // 32000 bytes are 100 rows of 320, so the last byte copied, 31999, is pixel (319, 99), and (0,
    // 100) stays as the mode set left it.
    EXPECT_EQ(point(319, 99), uint8_t(31999 * 13 + 1)) << "the top 100 rows of the screen";
    EXPECT_EQ(point(0, 100), 0);
}

}  // namespace
