// pc.cpp -- conventional memory, far pointers and the port bus of the stand-in PC
#include "platform/pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/vga.h"

alignas(16) uint8_t pc_memory[pc_memory_size];
std::vector<pc_port_access> pc_port_log;
bool pc_port_logging = false;

namespace {

constexpr uint32_t window_start = uint32_t{pc_vga_segment} << 4;
constexpr uint32_t window_end = window_start + 0x10000;

uint32_t linear(uint16_t segment, uint16_t offset)
{
    return (uint32_t{segment} << 4) + offset;
}

void log_port(uint16_t port, uint8_t width, bool write, uint16_t value)
{
    if (pc_port_logging)
        pc_port_log.push_back({port, width, write, value});
}

}  // namespace

void pc_memory_clear()
{
    std::memset(pc_memory, 0, sizeof pc_memory);
    pc_port_log.clear();
    pc_port_logging = false;
}

uint8_t* pc_linear(uint32_t address)
{
    if (address >= window_start && address < window_end)
        return vga_window() + (address - window_start);
    return pc_memory + address;
}

uint8_t* MK_FP_conventional(uint16_t segment, uint16_t offset)
{
    uint32_t start = linear(segment, 0);
    // A span that runs into the window from below cannot be one flat pointer.
    if (start < window_end && start + 0x10000 > window_start) {
        std::fprintf(stderr, "y3d: far pointer %04X:%04X straddles the VGA window\n", segment,
                     offset);
        std::abort();
    }
    return pc_memory + start + offset;
}

uint8_t peekb(uint16_t segment, uint16_t offset)
{
    return *pc_linear(linear(segment, offset));
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value)
{
    *pc_linear(linear(segment, offset)) = value;
}

// A word at offset FFFFh wraps to offset 0 of the same segment, as on the 8086.
uint16_t peek(uint16_t segment, uint16_t offset)
{
    return uint16_t(peekb(segment, offset) | peekb(segment, uint16_t(offset + 1)) << 8);
}

void poke(uint16_t segment, uint16_t offset, uint16_t value)
{
    pokeb(segment, offset, uint8_t(value));
    pokeb(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

uint8_t* dos_data_segment()
{
    return pc_memory + (uint32_t{DGROUP} << 4);
}

uint16_t FP_OFF(const void* near_object)
{
    auto* p = static_cast<const uint8_t*>(near_object);
    const uint8_t* base = dos_data_segment();
    if (p < base || p >= base + 0x10000) {
        std::fprintf(stderr, "y3d: FP_OFF of an object outside the data segment\n");
        std::abort();
    }
    return uint16_t(p - base);
}

// The bus splits a word in one place only: low byte to the port, high byte to port + 1.
uint8_t inp(uint16_t port)
{
    uint8_t value = vga_port_read(port);
    log_port(port, 8, false, value);
    return value;
}

void outp(uint16_t port, uint8_t value)
{
    log_port(port, 8, true, value);
    vga_port_write(port, value);
}

uint16_t inpw(uint16_t port)
{
    uint16_t value = uint16_t(vga_port_read(port) | vga_port_read(uint16_t(port + 1)) << 8);
    log_port(port, 16, false, value);
    return value;
}

void outpw(uint16_t port, uint16_t value)
{
    log_port(port, 16, true, value);
    vga_port_write(port, uint8_t(value));
    vga_port_write(uint16_t(port + 1), uint8_t(value >> 8));
}
