// svga_test.cpp -- the Video7 extended mode set and plot's bank switches, port by port
#include <cstring>
#include <vector>

#include "display/video.h"
#include "pc_fixture.h"
#include "platform/bios.h"
#include "platform/vga.h"

namespace {

using access = pc_port_access;

class Svga : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        active_bank = bank = 0;
        xres = yres = 0;
    }
    // 640 bytes a row over the whole 1 MiB, as a caller that sets xres itself would have it.
    static void whole_memory_at_640()
    {
        setmode(0x69);
        xres = 640;
        yres = 1638;
        pc_port_log.clear();
        pc_port_logging = true;
    }
    static void plot_linear(int32_t l, int16_t color)
    {
        plot(int16_t(l % 640), int16_t(l / 640), color);
    }
};

TEST_F(Svga, ExtendedSetmodeCallsTheVideo7BiosThenUnlocks)
{
    struct { int16_t mode; int32_t width, height; } cases[] = {
        {0x66, 640, 400}, {0x67, 640, 480}, {0x68, 720, 540}, {0x69, 800, 600}};
    for (const auto& c : cases) {
        active_bank = 3;
        regs.x.cx = 0x1234;  // not the mode set's business
        bios_log.clear();
        pc_port_log.clear();
        pc_port_logging = true;
        setmode(c.mode);
        pc_port_logging = false;
        ASSERT_EQ(bios_log.size(), 1u);
        EXPECT_EQ(bios_log[0].intno, 0x10);
        EXPECT_EQ(bios_log[0].in.x.ax, 0x6F05);
        EXPECT_EQ(bios_log[0].in.h.bl, c.mode);
        EXPECT_EQ(bios_log[0].in.x.cx, 0x1234);
        EXPECT_EQ(pc_port_log, (std::vector<access>{{0x3C4, 16, true, 0xEA06}}));
        EXPECT_TRUE(vga.extensions_unlocked);
        EXPECT_EQ(vga.mode.number, c.mode);
        EXPECT_EQ(xres, c.width);
        EXPECT_EQ(yres, c.height);
        EXPECT_EQ(active_bank, 0);
    }
}

TEST_F(Svga, UnknownExtendedModeLeavesTheModeAsItWas)
{
    setmode(0x67);
    bios_log.clear();
    setmode(51);
    ASSERT_EQ(bios_log.size(), 1u);
    EXPECT_EQ(bios_log[0].in.x.ax, 0x6F05);
    EXPECT_EQ(bios_log[0].in.h.bl, 51);
    EXPECT_EQ(vga.mode.number, 0x67);
    EXPECT_EQ(xres, 640);
    EXPECT_EQ(yres, 480);
}

// The BIOS refuses the number and leaves the bank registers alone, so the bank that plot
// remembers must stay the one in the window.
TEST_F(Svga, UnknownExtendedModeKeepsTheBankInTheWindow)
{
    setmode(0x69);
    plot(0, 300, 5);  // 240,000: bank 3
    ASSERT_EQ(active_bank, 3);
    setmode(0x70);
    EXPECT_EQ(active_bank, 3);
    plot(0, 0, 7);
    EXPECT_EQ(vga.memory[0], 7);
    EXPECT_EQ(vga.memory[245 * 800 + 608], 0) << "written through the bank 3 window";
    EXPECT_EQ(vga.memory[300 * 800], 5);
}

TEST_F(Svga, CrossingIntoBankOneSwitchesPortByPort)
{
    whole_memory_at_640();
    plot(0, 0, 11);
    plot(255, 102, 12);
    EXPECT_TRUE(pc_port_log.empty()) << "bank 0 is already in the window";
    EXPECT_EQ(vga.memory[0], 11);
    EXPECT_EQ(vga.memory[65535], 12);

    outp(0x3C4, 0xF6);
    outp(0x3C5, 0xA5);
    pc_port_log.clear();
    plot(256, 102, 13);
    std::vector<access> want = {
        {0x3C4, 16, true, 0x01F9},   // F9h := bank bit 0
        {0x3CC, 16, false, 0xFFC3},  // misc output, and nothing answering at 3CDh
        {0x3C2, 16, true, 0x00C3},   // bit 5 := bank bit 1, the rest as read; 0 to 3C3h
        {0x3C4, 8, true, 0xF6},
        {0x3C5, 16, false, 0xFFA5},  // F6h, and the DAC mask behind it at 3C6h
        {0x3C5, 8, true, 0xA0},      // bits 4-7 kept, bank bits 2-3 cleared
    };
    EXPECT_EQ(pc_port_log, want);
    EXPECT_EQ(bank, 1);
    EXPECT_EQ(active_bank, 1);
    EXPECT_EQ(vga.memory[65536], 13);

    pc_port_log.clear();
    plot(300, 110, 14);
    EXPECT_TRUE(pc_port_log.empty()) << "a second pixel in bank 1";
    EXPECT_EQ(vga.memory[110 * 640 + 300], 14);

    plot(1, 1, 15);
    EXPECT_EQ(pc_port_log.size(), 6u);
    EXPECT_EQ(pc_port_log[0], (access{0x3C4, 16, true, 0x00F9}));
    EXPECT_EQ(vga.seq[0xF9], 0);
    EXPECT_EQ(vga.memory[641], 15);
}

TEST_F(Svga, BankBitsLandInTheirRegisters)
{
    struct { int16_t bank; uint8_t f9, misc_bit5, f6_low; } cases[] = {
        {2, 0, 0x20, 0x0}, {5, 1, 0x00, 0x5}, {12, 0, 0x00, 0xF}, {15, 1, 0x20, 0xF},
        {1, 1, 0x00, 0x0}};  // from 15 back to 1: every bit cleared again
    whole_memory_at_640();
    outp(0x3C4, 0xF6);
    outp(0x3C5, 0x90);
    for (const auto& c : cases) {
        int32_t l = int32_t(c.bank) * 65536 + 321;
        plot_linear(l, c.bank);
        EXPECT_EQ(vga.seq[0xF9], c.f9) << "bank " << c.bank;
        EXPECT_EQ(vga.misc_output & 0x20, c.misc_bit5) << "bank " << c.bank;
        EXPECT_EQ(vga.misc_output & ~0x20, 0xC3) << "the other bits as read";
        EXPECT_EQ(vga.seq[0xF6], 0x90 | c.f6_low) << "bank " << c.bank;
        EXPECT_EQ(vga_bank(), uint32_t(c.bank));
        EXPECT_EQ(vga.memory[l], c.bank);
    }
}

TEST_F(Svga, OnlyTheLowByteOfTheColourIsWritten)
{
    setmode(0x66);
    plot(3, 2, 300);
    plot(4, 2, -1);
    EXPECT_EQ(vga.memory[2 * 640 + 3], 44);
    EXPECT_EQ(vga.memory[2 * 640 + 4], 255);
}

TEST_F(Svga, NothingIsWrittenOutsideTheModeOrPastSixteenBanks)
{
    xres = yres = 0;
    plot(0, 0, 9);  // before any extended mode: no row length
    setmode(0x66);
    pc_port_logging = true;
    plot(-1, 0, 9);
    plot(640, 0, 9);
    plot(0, 400, 9);
    plot(0, -1, 9);
    xres = 640;
    yres = 2000;
    plot(0, 1639, 9);  // offset 1,048,960
    std::vector<uint8_t> zero(vga_memory_size, 0);
    EXPECT_EQ(std::memcmp(vga.memory, zero.data(), zero.size()), 0);
    EXPECT_TRUE(pc_port_log.empty());
    EXPECT_EQ(active_bank, 0);
}

}  // namespace
