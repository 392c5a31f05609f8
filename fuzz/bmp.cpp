// bmp.cpp -- fuzz target: loadbmp on the bytes
//
// Checks: the result is the one the first two bytes call for; after a load every palette
// entry (in Pal_Array and in the DAC) and every pixel is what the file says, 255 for each
// byte past its end, said in one line with the file's size; after a refusal the mode, the
// palette and the screen are as they were.
#include <algorithm>
#include <string>

#include "display/bmp.h"
#include "display/video.h"
#include "fuzz.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

// The first pixel that is not what the file says (255 past its end), or -1. Row by row:
// the file's part of the row as one block, then the 255s.
FUZZ_UNTRACED int wrong_pixel(const uint8_t* data, size_t size)
{
    for (int y = 0; y < 200; y++) {
        const uint8_t* row = vga.memory + y * 320;
        const size_t from = 1078 + size_t(199 - y) * 320;
        const size_t stored = from >= size ? 0 : std::min<size_t>(320, size - from);
        // (no library call for the 255s: its loop would be traced)
        bool past_end = true;
        for (size_t x = stored; x < 320; x++)
            past_end &= row[x] == 255;
        if (!past_end || (stored && std::memcmp(row, data + from, stored) != 0))
            for (int x = 0; x < 320; x++)
                if (row[x] != (size_t(x) < stored ? data[from + size_t(x)] : 255))
                    return y * 320 + x;
    }
    return -1;
}

// The first palette entry, 3 × colour + component, that is not the file's quarter (of 255
// past its end) in Pal_Array or in the DAC, or -1.
FUZZ_UNTRACED int wrong_palette_entry(const uint8_t* data, size_t size)
{
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) {
            const size_t at = 54 + size_t(i) * 4 + size_t(2 - c);
            const uint8_t want = uint8_t((at < size ? data[at] : 255) / 4);
            if (Pal_Array[i][c] != want || vga.dac[i][c] != want)
                return i * 3 + c;
        }
    return -1;
}

FUZZ_UNTRACED bool make_screen_and_palette(uint8_t (&screen)[64000], uint8_t (&dac)[256][3])
{
    for (int i = 0; i < 64000; i++)
        screen[i] = uint8_t(i * 7 + 3);
    for (int i = 0; i < 768; i++)
        (&dac[0][0])[i] = uint8_t(i % 64);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    fuzz_write_file("fundo.bmp", data, size);
    // Once: the mode, screen and palette that a load must set or keep are set below.
    static bool pc_ready = false;
    if (!pc_ready) {
        pc_reset();
        pc_ready = true;
    }
    setmode(19);
    // A screen and a palette that a refused file must leave alone.
    static uint8_t screen[64000], dac[256][3];
    [[maybe_unused]] static const bool made = make_screen_and_palette(screen, dac);
    std::memcpy(vga.memory, screen, sizeof screen);
    vga_load_dac(0, 256, &dac[0][0]);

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
        FUZZ_CHECK(std::memcmp(vga.memory, screen, sizeof screen) == 0, "screen kept");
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
    int entry = wrong_palette_entry(data, size);
    FUZZ_CHECK(entry < 0, "Pal_Array[%d][%d] %d, DAC %d, file byte %d", entry / 3, entry % 3,
               Pal_Array[entry / 3][entry % 3], vga.dac[entry / 3][entry % 3],
               byte(54 + size_t(entry / 3) * 4 + size_t(2 - entry % 3)));
    int wrong = wrong_pixel(data, size);
    FUZZ_CHECK(wrong < 0, "pixel (%d, %d) is %d", wrong % 320, wrong / 320, vga.memory[wrong]);
    return 0;
}
