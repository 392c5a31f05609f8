// vga.h -- the stand-in VGA adapter: video memory, DAC, sequencer with the Video7 extras
#pragma once

#include <cstdint>

constexpr uint32_t vga_memory_size = 1u << 20;  // 1 MiB, sixteen 64 KiB banks

struct vga_mode_info {
    uint8_t number;
    bool graphics;
    int width;   // pixels, or text columns
    int height;  // pixels, or text rows
    bool extended;  // a Video7 banked mode
};

struct vga_adapter {
    uint8_t memory[vga_memory_size];
    uint8_t dac[256][3];  // 6-bit red, green, blue
    vga_mode_info mode;
    uint8_t seq_index;
    uint8_t seq[256];     // sequencer registers; F6h and F9h are the Video7 bank registers
    bool extensions_unlocked;
    uint8_t misc_output;  // bit 5 is bank bit 1 in the extended modes
    uint8_t dac_write_index, dac_read_index, dac_component;
};

extern vga_adapter vga;

void vga_reset();
// A mode the adapter knows, or nullptr.
const vga_mode_info* vga_find_mode(uint8_t number, bool extended);
// Sets a known mode: clears its screen unless told not to, loads the default palette and
// puts bank 0 in the window.
void vga_set_mode(const vga_mode_info& mode, bool clear);
// Loads `count` DAC registers from `rgb`, keeping the low 6 bits as the VGA does.
void vga_load_dac(int first, int count, const uint8_t* rgb);

// The bank that the A000h window shows, and the window itself.
uint32_t vga_bank();
uint8_t* vga_window();

uint8_t vga_port_read(uint16_t port);
void vga_port_write(uint16_t port, uint8_t value);

// Called after every mode set, so that a host can open or close its view of the screen.
extern void (*vga_on_mode_set)();
