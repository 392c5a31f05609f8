// video.cpp -- mode 13h and text-mode primitives over the video BIOS and the A000h window
#include "display/video.h"

#include <cstring>

REGS regs;
SREGS inreg;

namespace {

constexpr uint16_t screen_width = 320;

}  // namespace

void setmode_extended(int16_t mode);  // svga.cpp

void setmode(int16_t mode)
{
    if (mode > 50) {
        setmode_extended(mode);
        return;
    }
    regs.h.ah = 0x00;  // set video mode
    regs.h.al = uint8_t(mode);
    int86(0x10, &regs, &regs);
}

void setVGApalette(const uint8_t* buffer)
{
    regs.x.ax = 0x1012;  // set a block of DAC registers
    segread(&inreg);
    inreg.es = inreg.ds;
    regs.x.bx = 0;
    regs.x.cx = 256;
    regs.x.dx = FP_OFF(buffer);
    int86x(0x10, &regs, &regs, &inreg);
}

void HLine(int16_t y, int16_t xi, int16_t xf, uint8_t col)
{
    if (y < 0 || y >= 200)
        return;
    if (xi < 0)
        xi = 0;
    if (xf > screen_width)
        xf = screen_width;
    if (xf <= xi)
        return;
    using namespace video_detail;
    std::memset(MK_FP(screen_segment, uint16_t(row_offset(y) + xi)), col, size_t(xf - xi));
}

void cls(int16_t color)
{
    REGS r = regs;  // a block of its own: regs stays as it was
    r.h.ah = 0x06;  // scroll window up, AL = 0: blank it
    r.h.al = 0x00;
    r.h.bh = uint8_t(color);
    r.x.cx = 0x0000;
    r.x.dx = 0x184F;
    int86(0x10, &r, &r);
}

void gotoxy(int16_t x, int16_t y)
{
    regs.h.ah = 0x02;  // set cursor position
    regs.h.bh = 0;
    regs.h.dh = uint8_t(y - 1);
    regs.h.dl = uint8_t(x - 1);
    int86(0x10, &regs, &regs);
}

void memcopy(uint16_t source, uint16_t dest)
{
    for (uint16_t i = 0; i < 16000; i++)
        poke(dest, uint16_t(i * 2), peek(source, uint16_t(i * 2)));
}
