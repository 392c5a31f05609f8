// svga.cpp -- the Video7 extended modes: mode set and the banked pixel writer
#include "display/video.h"

int16_t active_bank = 0;
int16_t bank = 0;
int32_t xres = 0, yres = 0;

namespace {

constexpr uint16_t window_segment = 0xA000;
constexpr int32_t frame_buffer_size = 16 * 65536;  // sixteen banks of 64 KiB

// The adapter BIOS's 256-colour extended modes, one byte a pixel.
struct extended_mode {
    uint8_t number;
    int16_t width, height;
};
constexpr extended_mode extended_modes[] = {
    {0x66, 640, 400}, {0x67, 640, 480}, {0x68, 720, 540}, {0x69, 800, 600}};

}  // namespace

void setmode_extended(int16_t mode)
{
    regs.x.ax = 0x6F05;  // Video7: set an extended mode
    regs.h.bl = uint8_t(mode);
    int86(0x10, &regs, &regs);
    // Whoever sets the mode knows its size; plot multiplies by the row length. A number
    // the BIOS does not know leaves the mode, the size and the bank registers as they were,
    // so the bank in the window is still the one plot last chose.
    for (const extended_mode& m : extended_modes)
        if (m.number == uint8_t(mode)) {
            active_bank = 0;  // the mode set leaves bank 0 in the window
            xres = m.width;
            yres = m.height;
        }
    outpw(0x3C4, 0xEA06);  // sequencer 06h := EAh unlocks the extended registers
}

// The bank bits go to three places:
//   bit 0     sequencer F9h (written whole, 0 or 1)
//   bit 1     miscellaneous output, bit 5
//   bits 2-3  sequencer F6h, twice: in bits 0-1 and in bits 2-3; bits 4-7 kept
void plot(int16_t x, int16_t y, int16_t color)
{
    // Outside the mode, or past the sixteen banks: nothing is written.
    if (x < 0 || y < 0 || x >= xres || y >= yres)
        return;
    int32_t offset = int32_t(y) * xres + x;
    if (offset >= frame_buffer_size)
        return;
    bank = int16_t(offset / 65536);
    offset = offset % 65536;
    if (bank != active_bank) {
        active_bank = bank;
        regs.h.al = 0xF9;
        regs.h.ah = uint8_t(bank & 1);
        outpw(0x3C4, regs.x.ax);
        uint16_t temp = inpw(0x3CC) & 0x00DF;
        if (bank & 2)
            temp |= 0x20;
        outpw(0x3C2, temp);
        outp(0x3C4, 0xF6);
        temp = inpw(0x3C5) & 0x00F0;
        uint16_t temp2 = uint16_t(((bank & 0x0C) >> 2) | (bank & 0x0C));
        temp |= temp2;
        outp(0x3C5, uint8_t(temp));
    }
    MK_FP(window_segment, 0)[uint16_t(offset)] = uint8_t(color);
}
