// bios.h -- the stand-in video BIOS (interrupt 10h) and what a test can read of it
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos.h"

// One software interrupt as the program raised it.
struct bios_call {
    int intno;
    REGS in;
    SREGS seg;  // only meaningful for int86x
    bool with_segments;
};
extern std::vector<bios_call> bios_log;

struct bios_cursor {
    uint8_t row, column;
};
// The cursor of page 0, as function 02h and the teletype left it, in the character cells
// of the mode: 80 × 25 in text mode, 40 × 25 in mode 13h.
extern bios_cursor bios_text_cursor;

// Called after function 06h blanked a window of the text screen and after function 02h
// moved the cursor, so that a host terminal can follow.
extern void (*bios_on_text_blank)(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                                  uint8_t attribute);
extern void (*bios_on_cursor)(uint8_t row, uint8_t column);

void bios_reset();
// Function 0Eh, teletype output, on page 0: the character at the cursor, then the cursor
// moves on (CR, LF, backspace and bell act instead), wrapping at the last column and
// scrolling the screen at the bottom. In text mode the character takes the cell's
// attribute; in mode 13h its 8 × 8 glyph is drawn in `colour` on colour 0. Nothing happens
// in the Video7 modes. Moves the cursor without calling `bios_on_cursor`: a host terminal
// shows the text itself. The console writes through here.
void bios_teletype(uint8_t c, uint8_t colour);
