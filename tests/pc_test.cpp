// pc_test.cpp -- the stand-in PC on its own: far memory, the port bus, the sequencer and
// its Video7 bank registers, the DAC's index registers, the video BIOS's mode set, and the
// reset of the whole PC
#include <cstring>

#include "pc_fixture.h"
#include "platform/bios.h"
#include "platform/conio.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

namespace {

class Pc : public PcTest {};

uint8_t linear_byte(uint32_t address)
{
    return pc_memory[address];
}

TEST_F(Pc, WordAtOffsetFFFFhWrapsWithinItsSegment)
{
    poke(0x2000, 0xFFFF, 0xBEEF);
    EXPECT_EQ(linear_byte(0x2FFFF), 0xEF);
    EXPECT_EQ(linear_byte(0x20000), 0xBE) << "the high byte goes to offset 0 of the segment";
    EXPECT_EQ(linear_byte(0x30000), 0x00) << "and not to the next linear byte";
    EXPECT_EQ(peek(0x2000, 0xFFFF), 0xBEEF);
    // The same bytes seen through another segment that overlaps them.
    EXPECT_EQ(peek(0x2FFF, 0x000F), 0x00EF);
    // Past 1 MiB, as far as FFFF:FFFF reaches.
    pokeb(0xFFFF, 0xFFFF, 0x5A);
    EXPECT_EQ(linear_byte(0x10FFEF), 0x5A);
}

TEST_F(Pc, FarPointersReachMemoryAndTheWindow)
{
    EXPECT_EQ(MK_FP(0x1234, 0x0010), pc_memory + 0x12350);
    EXPECT_EQ(MK_FP(pc_vga_segment, 0x0100), vga.memory + 0x100);
    // Spans that end where the window starts, or start where it ends, are plain memory.
    EXPECT_EQ(MK_FP(0x9000, 0xFFFF), pc_memory + 0x9FFFF);
    EXPECT_EQ(MK_FP(0xB000, 0), pc_memory + 0xB0000);
    // One byte at a time, any segment that reaches A0000h..AFFFFh reaches video memory.
    pokeb(0x9FFF, 0x0012, 0x42);
    EXPECT_EQ(vga.memory[0x0002], 0x42);
    EXPECT_EQ(peekb(pc_vga_segment, 0x0002), 0x42);
}

TEST_F(Pc, FarPointerAcrossTheWindowsEdgeIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint16_t segment : {0x9001, 0x9800, 0xA001, 0xAFFF})
        EXPECT_DEATH(MK_FP(segment, 0), "straddles the VGA window") << std::hex << segment;
}

TEST_F(Pc, FpOffIsTheOffsetInTheDataSegmentAndNothingElse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(FP_OFF(&dos_near<uint16_t>(0x0200)), 0x0200);
    EXPECT_EQ(FP_OFF(dos_data_segment() + 0xFFFF), 0xFFFF);
    static uint8_t elsewhere;
    EXPECT_DEATH(FP_OFF(&elsewhere), "outside the data segment");
    EXPECT_DEATH(FP_OFF(dos_data_segment() + 0x10000), "outside the data segment");
    EXPECT_DEATH(FP_OFF(dos_data_segment() - 1), "outside the data segment");
}

TEST_F(Pc, WordOnTheBusIsLowByteToThePortHighByteToTheNext)
{
    pc_port_logging = true;
    outpw(0x3C4, 0x2A02);  // sequencer index 02h, data 2Ah
    EXPECT_EQ(vga.seq_index, 0x02);
    EXPECT_EQ(vga.seq[0x02], 0x2A);
    EXPECT_EQ(inpw(0x3C4), 0x2A02);
    EXPECT_EQ(inp(0x3C3), 0xFF) << "nothing answers at an unused port";
    std::vector<pc_port_access> expected = {
        {0x3C4, 16, true, 0x2A02}, {0x3C4, 16, false, 0x2A02}, {0x3C3, 8, false, 0xFF}};
    EXPECT_EQ(pc_port_log, expected);
}

TEST_F(Pc, Video7RegistersAnswerOnlyWhileUnlocked)
{
    outpw(0x3C4, 0x01F9);  // locked: ignored
    EXPECT_EQ(vga.seq[0xF9], 0);
    outp(0x3C4, 0x06);
    EXPECT_EQ(inp(0x3C5), 0) << "the lock reads 0 while locked";
    outpw(0x3C4, 0xEA06);
    EXPECT_EQ(inp(0x3C5), 1) << "and 1 once opened";
    outpw(0x3C4, 0x01F9);
    outp(0x3C4, 0xF9);
    EXPECT_EQ(inp(0x3C5), 1);
    outpw(0x3C4, 0xAE06);  // closed again: reads give 0, writes are lost
    outp(0x3C4, 0xF9);
    EXPECT_EQ(inp(0x3C5), 0);
    outp(0x3C5, 0x00);
    EXPECT_EQ(vga.seq[0xF9], 1);
    // The standard registers below 80h never lock.
    outpw(0x3C4, 0x0F02);
    EXPECT_EQ(vga.seq[0x02], 0x0F);
}

TEST_F(Pc, DacIndexesAdvanceEveryThirdComponentAndWrap)
{
    outp(0x3C8, 254);
    const uint8_t written[9] = {1, 2, 3, 4, 5, 64 + 6, 7, 8, 9};
    for (uint8_t v : written)
        outp(0x3C9, v);
    EXPECT_EQ(inp(0x3C8), 1) << "three entries on from 254, past 255";
    EXPECT_EQ(std::vector<uint8_t>(vga.dac[254], vga.dac[254] + 3),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(vga.dac[255], vga.dac[255] + 3),
              (std::vector<uint8_t>{4, 5, 6}))
        << "only the low 6 bits are kept";
    EXPECT_EQ(std::vector<uint8_t>(vga.dac[0], vga.dac[0] + 3),
              (std::vector<uint8_t>{7, 8, 9}));

    outp(0x3C7, 254);
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(inp(0x3C9), v);
    EXPECT_EQ(inp(0x3C7), 1);

    // A new index starts again at red, whatever was half written.
    outp(0x3C8, 20);
    outp(0x3C9, 11);
    outp(0x3C9, 12);
    outp(0x3C8, 30);
    outp(0x3C9, 13);
    EXPECT_EQ(vga.dac[20][0], 11);
    EXPECT_EQ(vga.dac[20][1], 12);
    EXPECT_EQ(vga.dac[30][0], 13);
    EXPECT_EQ(inp(0x3C8), 30);
}

void set_extended_mode(uint8_t mode)
{
    REGS r{};
    r.x.ax = 0x6F05;
    r.h.bl = mode;
    int86(0x10, &r, &r);
}

// bank bit 0 in sequencer F9h bit 0, bit 1 in the miscellaneous output's bit 5, bits 2-3
// in F6h bits 2-3; the other bits of those registers do not count.
TEST_F(Pc, BankedWindowFollowsTheThreeBankRegisters)
{
    set_extended_mode(0x69);
    outpw(0x3C4, 0xEA06);
    struct {
        uint8_t f9, misc_bit5, f6;
        uint32_t bank;
    } cases[] = {
        {0x00, 0, 0x00, 0}, {0x01, 0, 0x00, 1}, {0xFE, 0, 0x00, 0}, {0x00, 1, 0x00, 2},
        {0x00, 0, 0x04, 4}, {0x00, 0, 0x08, 8}, {0x00, 0, 0xF3, 0}, {0x01, 1, 0x0F, 15},
    };
    uint8_t misc = inp(0x3CC);
    for (auto& c : cases) {
        outpw(0x3C4, uint16_t(c.f9 << 8 | 0xF9));
        outpw(0x3C4, uint16_t(c.f6 << 8 | 0xF6));
        outp(0x3C2, uint8_t((misc & ~0x20) | c.misc_bit5 << 5));
        EXPECT_EQ(vga_bank(), c.bank)
            << int(c.f9) << " " << int(c.misc_bit5) << " " << int(c.f6);
        uint32_t at = c.bank << 16 | 0x1234;
        pokeb(pc_vga_segment, 0x1234, uint8_t(c.bank + 1));
        EXPECT_EQ(vga.memory[at], c.bank + 1);
        EXPECT_EQ(MK_FP(pc_vga_segment, 0x1234), vga.memory + at);
    }
    // A standard mode shows the first 64 KiB whatever the registers say, and a mode set
    // puts bank 0 back.
    REGS r{};
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    EXPECT_EQ(vga_bank(), 0u);
    set_extended_mode(0x69);
    EXPECT_EQ(vga_bank(), 0u);
}

TEST_F(Pc, UnknownModesLeaveTheAdapterAlone)
{
    set_extended_mode(0x69);
    outpw(0x3C4, 0xEA06);
    outpw(0x3C4, 0x01F9);
    vga.memory[0x10005] = 9;
    set_extended_mode(0x70);
    REGS r{};
    r.x.ax = 0x0012;  // a standard mode that the adapter does not know
    int86(0x10, &r, &r);
    EXPECT_EQ(vga.mode.number, 0x69);
    EXPECT_EQ(vga_bank(), 1u) << "the bank registers stay as they were";
    EXPECT_EQ(vga.memory[0x10005], 9);
}

int host_calls;

// One reset for the whole PC: every part at power-on, and the host of the run before told
// nothing and left unattached.
TEST_F(Pc, ResetPutsEveryPartBackAndDetachesTheHost)
{
    REGS r{};
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    pokeb(0x2000, 0, 0x77);
    vga.memory[100] = 9;
    bios_text_cursor = {3, 4};
    pc_port_logging = true;
    outp(0x3C8, 1);
    keyboard_push('a');
    host_calls = 0;
    keyboard_on_poll = [](bool) { host_calls++; };
    keyboard_wait = [] { host_calls++; };
    vga_on_mode_set = [] { host_calls++; };
    bios_on_text_blank = [](uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) { host_calls++; };
    bios_on_cursor = [](uint8_t, uint8_t) { host_calls++; };

    pc_reset();
    EXPECT_EQ(host_calls, 0) << "the reset's own mode set reached the earlier host";
    EXPECT_FALSE(keyboard_on_poll || keyboard_wait || vga_on_mode_set || bios_on_text_blank ||
                 bios_on_cursor);
    EXPECT_EQ(peekb(0x2000, 0), 0);
    EXPECT_TRUE(pc_port_log.empty());
    EXPECT_FALSE(pc_port_logging);
    EXPECT_EQ(vga.mode.number, 0x03);
    EXPECT_FALSE(vga.mode.graphics);
    EXPECT_EQ(vga.memory[100], 0);
    EXPECT_TRUE(bios_log.empty());
    EXPECT_EQ(bios_text_cursor.row, 0);
    EXPECT_EQ(bios_text_cursor.column, 0);
    EXPECT_EQ(peekb(pc_text_segment, text_cell_offset(24, 79)), ' ');
    EXPECT_EQ(peekb(pc_text_segment, text_cell_offset(24, 79) + 1), 0x07);
    EXPECT_FALSE(kbhit()) << "a key pushed before the reset";
}

TEST_F(Pc, ModeSetClearsTheScreenUnlessBit7AsksToKeepIt)
{
    REGS r{};
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    vga.memory[319] = 5;
    vga.dac[7][0] = 1;
    r.x.ax = 0x0093;  // mode 13h again, contents kept
    int86(0x10, &r, &r);
    EXPECT_EQ(vga.memory[319], 5);
    EXPECT_EQ(vga.dac[7][0], 42) << "the default palette comes back either way";
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    EXPECT_EQ(vga.memory[319], 0);
}

}  // namespace
