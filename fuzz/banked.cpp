// banked.cpp -- fuzz target: the banked plot after any sequence of setmode calls
//
// The bytes are a program: setmode with any number, and plots anywhere. Checks: in an
// extended mode each pixel lands at y × width + x of the mode the adapter shows, or
// nowhere when it lies outside the mode or past the sixteen banks; no other byte of video
// memory changes.
#include <vector>

#include "display/video.h"
#include "fuzz.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

FUZZ_UNTRACED size_t first_difference(const std::vector<uint8_t>& expected)
{
    size_t i = 0;
    while (i < expected.size() && vga.memory[i] == expected[i])
        i++;
    return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pc_reset();
    active_bank = bank = 0;
    xres = yres = 0;
    std::vector<uint8_t> expected(vga.memory, vga.memory + vga_memory_size);

    fuzz_reader in{data, size};
    while (in.left > 0) {
        uint8_t op = in.u8();
        if (op % 4 == 0) {
            // an extended number most of the time, with the known ones and their neighbours
            int16_t mode = op & 4 ? int16_t(0x60 + in.u8() % 16) : in.i16();
            setmode(mode);
            expected.assign(vga.memory, vga.memory + vga_memory_size);
            continue;
        }
        int16_t x = in.i16(), y = in.i16(), color = in.i16();
        if (op & 4) {  // mostly inside the mode
            x = int16_t(uint16_t(x) % 1024);
            y = int16_t(uint16_t(y) % 1024);
        }
        if (!vga.mode.extended)
            continue;  // plot is for the extended modes only
        plot(x, y, color);
        int32_t at = int32_t(y) * vga.mode.width + x;
        if (x >= 0 && y >= 0 && x < vga.mode.width && y < vga.mode.height && at < int32_t(vga_memory_size))
            expected[size_t(at)] = uint8_t(color);
        FUZZ_CHECK(vga_bank() == uint32_t(active_bank), "the window shows bank %u, plot thinks %d",
                   vga_bank(), active_bank);
    }
    size_t i = first_difference(expected);
    FUZZ_CHECK(i == expected.size(), "byte %zu is %d, not %d (mode %02Xh)", i, vga.memory[i],
               expected[i], vga.mode.number);
    return 0;
}
