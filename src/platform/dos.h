// dos.h -- the DOS compiler's view of the machine: register blocks, int86, ports, far memory
//
// The demonstration reaches the PC only through this header and conio.h. Behind it stands
// our stand-in PC (pc.cpp, vga.cpp, bios.cpp); nothing here knows about the host.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the register block's byte view relies on a little-endian host");

// The processor's registers as the interrupt calls load and store them. The byte view
// overlays the word view low byte first, as on the 8086 (GCC defines reading the other
// member of a union).
struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

// Raise software interrupt `intno` with the registers of `in`; the registers that come back
// (carry in cflag) are stored in `out`. int86x also loads DS and ES from `seg` and stores
// them back. Both return AX.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* seg);
// The current segment registers. The program runs in the small model: DS = ES = SS.
void segread(SREGS* seg);

// I/O ports. A word goes to `port` (low byte) and `port` + 1 (high byte), as on the PC bus.
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
uint16_t inpw(uint16_t port);
void outpw(uint16_t port, uint16_t value);

// Far memory. A segment names a 64 KiB span from byte address segment × 16. MK_FP gives a
// pointer valid for the rest of that span; segment A000h is the VGA's window and follows
// the adapter's bank registers. peekb / pokeb and peek / poke reach any address one access
// at a time, the window included.
//
// The window is reached without a call: the stand-in adapter keeps dos_vga_window on the
// bank that it shows, so a pixel store costs what it cost on the PC.
extern uint8_t* dos_vga_window;
uint8_t* MK_FP_conventional(uint16_t segment, uint16_t offset);
inline uint8_t* MK_FP(uint16_t segment, uint16_t offset)
{
    if (segment == 0xA000)
        return dos_vga_window + offset;
    return MK_FP_conventional(segment, offset);
}
uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peek(uint16_t segment, uint16_t offset);
void poke(uint16_t segment, uint16_t offset, uint16_t value);

// The program's data segment (DS = ES = SS), a block of conventional memory. Buffers that
// the video BIOS reads through ES:DX have to live here; dos_near places an object at a
// fixed offset of it, and FP_OFF gives that offset back.
constexpr uint16_t DGROUP = 0x1000;
uint8_t* dos_data_segment();
template <class T>
T& dos_near(uint16_t offset)
{
    return *reinterpret_cast<T*>(dos_data_segment() + offset);
}
uint16_t FP_OFF(const void* near_object);
