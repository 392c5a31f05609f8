// vga.cpp -- video memory, DAC, sequencer and the Video7 bank registers
#include "platform/vga.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/text_mode.h"

vga_adapter vga;
void (*vga_on_mode_set)() = nullptr;

namespace {

constexpr vga_mode_info modes[] = {
    {0x03, false, text_columns, text_rows, false},
    {0x13, true, 320, 200, false},
    // The Video7 BIOS's 256-colour modes, one byte per pixel in banks of 64 KiB.
    {0x66, true, 640, 400, true},
    {0x67, true, 640, 480, true},
    {0x68, true, 720, 540, true},
    {0x69, true, 800, 600, true},
};

// The sequencer's extension lock (register 06h): EAh opens the Video7 registers, AEh
// closes them again.
constexpr uint8_t seq_lock = 0x06;
constexpr uint8_t seq_unlock_key = 0xEA;
constexpr uint8_t seq_lock_key = 0xAE;
constexpr uint8_t seq_bank_bit0 = 0xF9;
constexpr uint8_t seq_bank_bits23 = 0xF6;

// The adapter's power-on palette for the 256-colour mode: the sixteen text colours, a grey
// ramp, nine rings of 24 hues (three brightnesses × three saturations), then black.
void load_default_palette()
{
    static constexpr uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static constexpr uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Each ring runs through five levels from its low to its high value.
    static constexpr uint8_t rings[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    std::memset(vga.dac, 0, sizeof vga.dac);
    std::memcpy(vga.dac, ega, sizeof ega);
    for (int i = 0; i < 16; i++)
        vga.dac[16 + i][0] = vga.dac[16 + i][1] = vga.dac[16 + i][2] = grey[i];
    int n = 32;
    for (const auto& l : rings) {
        // Blue to magenta to red to yellow to green to cyan and back towards blue.
        for (int s = 0; s < 4; s++, n++) vga.dac[n][0] = l[s], vga.dac[n][1] = l[0], vga.dac[n][2] = l[4];
        for (int s = 4; s > 0; s--, n++) vga.dac[n][0] = l[4], vga.dac[n][1] = l[0], vga.dac[n][2] = l[s];
        for (int s = 0; s < 4; s++, n++) vga.dac[n][0] = l[4], vga.dac[n][1] = l[s], vga.dac[n][2] = l[0];
        for (int s = 4; s > 0; s--, n++) vga.dac[n][0] = l[s], vga.dac[n][1] = l[4], vga.dac[n][2] = l[0];
        for (int s = 0; s < 4; s++, n++) vga.dac[n][0] = l[0], vga.dac[n][1] = l[4], vga.dac[n][2] = l[s];
        for (int s = 4; s > 0; s--, n++) vga.dac[n][0] = l[0], vga.dac[n][1] = l[s], vga.dac[n][2] = l[4];
    }
}

uint8_t read_p3c5()
{
    if (vga.seq_index == seq_lock)
        return vga.extensions_unlocked ? 1 : 0;
    if (vga.seq_index >= 0x80 && !vga.extensions_unlocked)
        return 0;
    return vga.seq[vga.seq_index];
}

void write_p3c5(uint8_t value)
{
    if (vga.seq_index == seq_lock) {
        if (value == seq_unlock_key) vga.extensions_unlocked = true;
        if (value == seq_lock_key) vga.extensions_unlocked = false;
        return;
    }
    if (vga.seq_index >= 0x80 && !vga.extensions_unlocked)
        return;  // the Video7 registers ignore writes while locked
    vga.seq[vga.seq_index] = value;
}

void write_p3c9(uint8_t value)
{
    vga.dac[vga.dac_write_index][vga.dac_component] = value & 0x3F;
    if (++vga.dac_component == 3) {
        vga.dac_component = 0;
        vga.dac_write_index++;
    }
}

uint8_t read_p3c9()
{
    uint8_t value = vga.dac[vga.dac_read_index][vga.dac_component];
    if (++vga.dac_component == 3) {
        vga.dac_component = 0;
        vga.dac_read_index++;
    }
    return value;
}

}  // namespace

void vga_reset()
{
    std::memset(&vga, 0, sizeof vga);
    vga_set_mode(*vga_find_mode(0x03, false), true);
}

const vga_mode_info* vga_find_mode(uint8_t number, bool extended)
{
    for (const auto& m : modes)
        if (m.number == number && m.extended == extended)
            return &m;
    return nullptr;
}

void vga_set_mode(const vga_mode_info& mode, bool clear)
{
    vga.mode = mode;
    if (clear && mode.graphics)
        std::memset(vga.memory, 0, size_t(mode.width) * size_t(mode.height));
    load_default_palette();
    // Every mode set leaves bank 0 in the window; bit 5 of the miscellaneous output
    // register doubles as bank bit 1.
    vga.seq[seq_bank_bit0] = 0;
    vga.seq[seq_bank_bits23] &= 0xF0;
    vga.misc_output = mode.extended ? 0xC3 : 0x63;
    dos_vga_window = vga_window();
    if (vga_on_mode_set)
        vga_on_mode_set();
}

void vga_load_dac(int first, int count, const uint8_t* rgb)
{
    for (int i = 0; i < count; i++)
        for (int c = 0; c < 3; c++)
            vga.dac[(first + i) & 0xFF][c] = rgb[i * 3 + c] & 0x3F;
}

// The standard modes show the first 64 KiB in the window. In the extended modes the bank
// is put together from three registers:
//   bank bit 0     sequencer F9h, bit 0
//   bank bit 1     miscellaneous output, bit 5
//   bank bits 2-3  sequencer F6h, bits 2-3 (the write bank; bits 0-1 hold the read bank,
//                  which the program always sets to the same value)
uint32_t vga_bank()
{
    if (!vga.mode.extended)
        return 0;
    return (vga.seq[seq_bank_bit0] & 1u) | ((vga.misc_output >> 5) & 1u) << 1 |
           ((vga.seq[seq_bank_bits23] >> 2) & 3u) << 2;
}

uint8_t* vga_window()
{
    return vga.memory + (vga_bank() << 16);
}

// Follows every register write and mode set that can move the bank.
uint8_t* dos_vga_window = vga.memory;

uint8_t vga_port_read(uint16_t port)
{
    switch (port) {
    case 0x3C4: return vga.seq_index;
    case 0x3C5: return read_p3c5();
    case 0x3C6: return 0xFF;  // DAC pixel mask
    case 0x3C7: return vga.dac_read_index;
    case 0x3C8: return vga.dac_write_index;
    case 0x3C9: return read_p3c9();
    case 0x3CC: return vga.misc_output;
    default: return 0xFF;  // nothing answers on the bus
    }
}

void vga_port_write(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3C2: vga.misc_output = value; break;
    case 0x3C4: vga.seq_index = value; break;
    case 0x3C5: write_p3c5(value); break;
    case 0x3C7: vga.dac_read_index = value; vga.dac_component = 0; break;
    case 0x3C8: vga.dac_write_index = value; vga.dac_component = 0; break;
    case 0x3C9: write_p3c9(value); break;
    default: break;  // 3C3h (video subsystem enable) and the rest: ignored
    }
    dos_vga_window = vga_window();
}
