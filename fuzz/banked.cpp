// banked.cpp -- fuzz target: the banked plot after any sequence of setmode calls
//
// The bytes are a program: setmode with any number, and plots anywhere. Checks: in an
// extended mode each pixel lands at y × width + x of the mode the adapter shows, or
// nowhere when it lies outside the mode or past the sixteen banks; no other byte of video
// memory changes, and a mode set clears its screen, no more and no less.
#include <algorithm>
#include <vector>

#include "display/video.h"
#include "fuzz.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

// The screen as it should be, kept as a model instead of a copy of the megabyte: the reset
// leaves video memory 0, a mode set clears its screen and a plot writes one byte, so the
// model is 0 but at the bytes that plots wrote. `model` holds the whole screen, 0 outside
// `written` (the places plots wrote, perhaps more than once), so that it is cleared by
// going over those alone.
uint8_t model[vga_memory_size];
std::vector<uint32_t> written;

int mode_sets;  // counted by the adapter's hook

void model_reset()
{
    for (uint32_t at : written)
        model[at] = 0;
    written.clear();
}

void model_plot(uint32_t at, uint8_t color)
{
    model[at] = color;
    written.push_back(at);
}

// A mode set that clears: its width × height bytes from the first are 0.
void model_clear(uint32_t cleared)
{
    std::erase_if(written, [cleared](uint32_t at) {
        if (at >= cleared)
            return false;
        model[at] = 0;
        return true;
    });
}

// The first byte below `end` where video memory is not the model, or `end`. Where the
// model is not 0, `written` says; everywhere else video memory has to be 0, which a pass
// that reads each 64-byte block once (vectorised, as the loop is untraced) shows.
FUZZ_UNTRACED size_t first_difference(size_t end)
{
    size_t first = end;
    for (uint32_t at : written)
        if (at < end && vga.memory[at] != model[at])
            first = std::min(first, size_t(at));
    constexpr size_t block = 64;
    for (size_t b = 0; b < first; b += block) {
        uint8_t any = 0;
        for (size_t i = 0; i < block; i++)
            any |= vga.memory[b + i];
        if (any == 0)
            continue;
        for (size_t i = b; i < b + block; i++)
            if (vga.memory[i] != model[i])
                return std::min(first, i);
    }
    return first;
}

void check_screen(size_t end = vga_memory_size)
{
    size_t i = first_difference(end);
    FUZZ_CHECK(i == end, "byte %zu is %d, not %d (mode %02Xh)", i, vga.memory[i], model[i],
               vga.mode.number);
}

// The mode that setmode(number) should set, by the adapter's table, or nullptr: a number
// above 50 goes to the Video7 call in BL, the others to function 00h in AL, whose bit 7
// keeps the screen.
const vga_mode_info* mode_to_be_set(int16_t number)
{
    if (number > 50)
        return vga_find_mode(uint8_t(number), true);
    return vga_find_mode(uint8_t(number) & 0x7F, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pc_reset();
    vga_on_mode_set = [] { mode_sets++; };
    active_bank = bank = 0;
    xres = yres = 0;
    model_reset();
    // Video memory is held against the model before anything can write over what a plot
    // got wrong, and at the end: before a mode set that clears, the bytes it clears, when
    // plots went before; before a plot, the byte it lands on; at the end, the whole
    // megabyte, with what every mode set cleared or left.
    bool plotted = false;    // since the last check
    bool unchecked = false;  // a plot or a mode set since the last whole check

    fuzz_reader in{data, size};
    while (in.left > 0) {
        uint8_t op = in.u8();
        if (op % 4 == 0) {
            // an extended number most of the time, with the known ones and their neighbours
            int16_t mode = op & 4 ? int16_t(0x60 + in.u8() % 16) : in.i16();
            const vga_mode_info* next = mode_to_be_set(mode);
            bool clears = next && next->graphics && !(uint8_t(mode) & 0x80);
            if (clears && plotted) {
                check_screen(size_t(next->width) * size_t(next->height));
                plotted = false;
            }
            int sets = mode_sets;
            setmode(mode);
            FUZZ_CHECK(mode_sets == sets + (next ? 1 : 0) &&
                           (!next || (vga.mode.number == next->number &&
                                      vga.mode.extended == next->extended)),
                       "setmode(%d) set %d modes, now %02Xh", mode, mode_sets - sets,
                       vga.mode.number);
            if (clears)
                model_clear(uint32_t(vga.mode.width) * uint32_t(vga.mode.height));
            unchecked = unchecked || next;
            continue;
        }
        int16_t x = in.i16(), y = in.i16(), color = in.i16();
        if (op & 4) {  // mostly inside the mode
            x = int16_t(uint16_t(x) % 1024);
            y = int16_t(uint16_t(y) % 1024);
        }
        if (!vga.mode.extended)
            continue;  // plot is for the extended modes only
        int32_t at = int32_t(y) * vga.mode.width + x;
        bool lands = x >= 0 && y >= 0 && x < vga.mode.width && y < vga.mode.height &&
                     at < int32_t(vga_memory_size);
        if (lands)
            FUZZ_CHECK(vga.memory[at] == model[at], "byte %d is %d, not %d, before a plot", at,
                       vga.memory[at], model[at]);
        plotted = unchecked = true;
        plot(x, y, color);
        if (lands)
            model_plot(uint32_t(at), uint8_t(color));
        FUZZ_CHECK(vga_bank() == uint32_t(active_bank),
                   "the window shows bank %u, plot thinks %d", vga_bank(), active_bank);
    }
    if (unchecked)
        check_screen();
    return 0;
}
