// video.h -- video modes, the palette, pixels and spans of mode 13h, text-mode helpers,
// and the banked pixel writer of the Video7 extended modes
#pragma once

#include <cstdint>

#include "platform/dos.h"

// The register blocks handed to the video BIOS; each call leaves the BIOS's answer here.
extern REGS regs;
extern SREGS inreg;

// Mode ≤ 50 through BIOS function 00h (clears the screen, default palette, cursor home);
// above 50 through the Video7 extension. Load a palette only after it.
void setmode(int16_t mode);
// Loads all 256 DAC registers from a 768-byte buffer (red, green, blue, 0..63) that lies in
// the data segment, where the BIOS reads it through ES:DX.
void setVGApalette(const uint8_t* buffer);

namespace video_detail {

constexpr uint16_t screen_segment = 0xA000;  // the VGA's window

// y × 320 as the shifts y × 256 + y × 64, in 16 bits.
inline uint16_t row_offset(int16_t y)
{
    uint16_t uy = uint16_t(y);
    return uint16_t((uy << 8) + (uy << 6));
}

// Off-screen coordinates are left out: nothing beyond the screen's 64,000 bytes is touched.
inline bool on_screen(int16_t x, int16_t y)
{
    return x >= 0 && x < 320 && y >= 0 && y < 200;
}

}  // namespace video_detail

// Mode 13h, straight into the frame buffer at A000h. x 0..319, y 0..199. Inline: the
// present calls them 16,000 times a frame.
inline void plotasm(int16_t x, int16_t y, uint8_t col)
{
    using namespace video_detail;
    if (on_screen(x, y))
        MK_FP(screen_segment, 0)[row_offset(y) + uint16_t(x)] = col;
}
inline int16_t point(int16_t x, int16_t y)
{
    using namespace video_detail;
    if (!on_screen(x, y))
        return 0;
    return MK_FP(screen_segment, 0)[row_offset(y) + uint16_t(x)];
}
// Pixels xi .. xf − 1 of row y; xi = xf draws nothing.
void HLine(int16_t y, int16_t xi, int16_t xf, uint8_t col);

// Text mode: blank the 80 × 25 screen with attribute `color`; place the cursor (from 1).
void cls(int16_t color);
void gotoxy(int16_t x, int16_t y);
// 32,000 bytes from offset 0 of segment `source` to offset 0 of segment `dest`.
void memcopy(uint16_t source, uint16_t dest);

// The Video7 banked modes: the bank in the window, the bank of the last plot, and the
// mode's row length and height, which the extended setmode stores.
extern int16_t active_bank;
extern int16_t bank;
extern int32_t xres, yres;
// Pixel (x, y) of the current extended mode; the low byte of `color` is written.
void plot(int16_t x, int16_t y, int16_t color);
