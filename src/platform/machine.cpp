// machine.cpp -- power-on of the stand-in PC: each part's own reset, lowest first
#include "platform/machine.h"

#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/vga.h"

void pc_reset()
{
    keyboard_on_poll = nullptr;
    keyboard_wait = nullptr;
    vga_on_mode_set = nullptr;
    bios_on_text_blank = nullptr;
    bios_on_cursor = nullptr;
    pc_memory_clear();
    vga_reset();
    bios_reset();
    keyboard_reset();
}
