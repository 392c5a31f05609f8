// host_probe.cpp -- y3d-probe: a small program on the stand-in PC for the host's tests. It
// sets mode 13h, prints a line there, draws a moving column (a palette change every tenth
// frame) and polls the keyboard each frame until Esc; back in text mode it prints how many
// frames it drew and every key code it read.
#include <cstdio>
#include <vector>

#include "platform/conio.h"
#include "platform/dos.h"
#include "platform/host/host.h"
#include "platform/vga.h"

namespace {

void set_mode(uint16_t mode)
{
    REGS r{};
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

int probe()
{
    set_mode(0x13);
    std::printf("probe: in graphics mode\n");
    uint8_t* screen = MK_FP(0xA000, 0);
    std::vector<int> keys;
    long frame = 0;
    for (;;) {
        for (int y = 0; y < 200; y++)
            screen[y * 320 + frame % 320] = uint8_t(1 + frame % 32);
        if (frame % 10 == 5) {
            uint8_t rgb[3] = {uint8_t(frame % 64), 20, 63};
            vga_load_dac(1, 1, rgb);
        }
        frame++;
        if (kbhit()) {
            int c = getch();
            keys.push_back(c);
            if (c == 27)
                break;
        }
    }
    set_mode(0x03);
    std::printf("probe: %ld frames; keys:", frame);
    for (int k : keys)
        std::printf(" %d", k);
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    static const host_program program = {"y3d-probe", "[OPTION]...",
                                         "Draws frames until Esc and names the keys it read.",
                                         nullptr};
    host_options options;
    std::vector<std::string> operands;
    if (int status = host_parse_options(argc, argv, program, options, operands); status >= 0)
        return status;
    return host_run(program, options, probe);
}
