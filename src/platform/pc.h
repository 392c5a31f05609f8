// pc.h -- the stand-in PC: conventional memory, segments and the I/O port bus
#pragma once

#include <cstdint>
#include <vector>

// Real-mode addresses reach up to FFFF:FFFF, a little past 1 MiB.
constexpr uint32_t pc_memory_size = 0x110000;
constexpr uint16_t pc_vga_segment = 0xA000;   // the 64 KiB window onto video memory

extern uint8_t pc_memory[pc_memory_size];

// One access on the port bus, as a test reads it back.
struct pc_port_access {
    uint16_t port;
    uint8_t width;  // 8 or 16
    bool write;
    uint16_t value;
    bool operator==(const pc_port_access&) const = default;
};
extern std::vector<pc_port_access> pc_port_log;
extern bool pc_port_logging;

// Memory cleared and no port log: the memory's part of `pc_reset` (machine.h).
void pc_memory_clear();

// The byte at a linear address, with A0000h..AFFFFh mapped onto the VGA's window.
uint8_t* pc_linear(uint32_t address);
