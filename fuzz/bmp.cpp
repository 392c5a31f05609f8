// bmp.cpp -- fuzz target: loadbmp on the bytes
//
// Checks: the result is the one the first two bytes call for; after a load every palette
// entry (in Pal_Array and in the DAC) and every pixel is what the file says, 255 for each
// byte past its end, said in one line with the file's size; after a refusal the mode, the
// palette and the screen are as they were.
#include <algorithm>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "display/video.h"
#include "fuzz.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

// The first pixel that is not what the file says (255 past its end), or -1.
FUZZ_UNTRACED int wrong_pixel(const uint8_t* data, size_t size)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            size_t at = 1078 + size_t(199 - y) * 320 + size_t(x);
            if (vga.memory[y * 320 + x] != (at < size ? data[at] : 255))
                return y * 320 + x;
        }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    fuzz_write_file("fundo.bmp", data, size);
    pc_reset();
    setmode(19);
    // A screen and a palette that a refused file must leave alone.
    for (int i = 0; i < 64000; i++)
        vga.memory[i] = uint8_t(i * 7 + 3);
    uint8_t dac[256][3];
    for (int i = 0; i < 768; i++)
        (&dac[0][0])[i] = uint8_t(i % 64);
    vga_load_dac(0, 256, &dac[0][0]);
    std::vector<uint8_t> screen(vga.memory, vga.memory + 64000);

    fuzz_capture capture;
    capture.begin();
    int result = loadbmp("fundo.bmp");
    capture.end();

    auto byte = [&](size_t at) { return at < size ? data[at] : uint8_t(255); };
    bool bm = size >= 2 && data[0] == 'B' && data[1] == 'M';
    FUZZ_CHECK(result == (bm ? 0 : 1), "result %d", result);
    if (!bm) {
        FUZZ_CHECK(capture.out == "\nO arquivo fundo.bmp n\xC6o \x82 um BMP v\xA0lido.\n",
                   "message '%s'", capture.out.c_str());
        FUZZ_CHECK(std::count(capture.err.begin(), capture.err.end(), '\n') == 1,
                   "one English line: '%s'", capture.err.c_str());
        FUZZ_CHECK(vga.mode.number == 19, "mode kept");
        FUZZ_CHECK(std::memcmp(vga.dac, dac, sizeof dac) == 0, "palette kept");
        FUZZ_CHECK(std::memcmp(vga.memory, screen.data(), screen.size()) == 0, "screen kept");
        return 0;
    }
    FUZZ_CHECK(capture.out.empty(), "no message: '%s'", capture.out.c_str());
    // A file cut short: one English line with its size; a whole one: not a word.
    if (size < 65078) {
        std::string digits;
        size_t end = capture.err.find(" byte");
        for (size_t i = 16; i < end && end != std::string::npos; i++)
            if (capture.err[i] != ',')
                digits += capture.err[i];
        FUZZ_CHECK(capture.err.rfind("y3d: fundo.bmp: ", 0) == 0 &&
                       digits == std::to_string(size) &&
                       capture.err.ends_with(", a background has 65,078; the rest of the "
                                             "picture is colour 255\n"),
                   "'%s'", capture.err.c_str());
    } else {
        FUZZ_CHECK(capture.err.empty(), "'%s'", capture.err.c_str());
    }
    FUZZ_CHECK(vga.mode.number == 19, "mode 13h");
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) {
            uint8_t want = uint8_t(byte(54 + size_t(i) * 4 + size_t(2 - c)) / 4);
            FUZZ_CHECK(Pal_Array[i][c] == want, "Pal_Array[%d][%d] %d, not %d", i, c,
                       Pal_Array[i][c], want);
            FUZZ_CHECK(vga.dac[i][c] == want, "DAC %d.%d", i, c);
        }
    int wrong = wrong_pixel(data, size);
    FUZZ_CHECK(wrong < 0, "pixel (%d, %d) is %d", wrong % 320, wrong / 320, vga.memory[wrong]);
    return 0;
}
