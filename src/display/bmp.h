// bmp.h -- the background: a 320 × 200 BMP of 256 colours straight onto the mode-13h screen
#pragma once

#include <cstdint>

// The image's palette, red, green, blue 0..63. It lies in the data segment, where
// setVGApalette hands its offset to the BIOS.
extern uint8_t (&Pal_Array)[256][3];

// Called by main before the frame loop. Sets mode 13h, loads the image's palette and draws
// the image bottom row first. 0 when drawn; 1 with a message when the file will not open or
// does not start with "BM". Nothing else of the header is read.
int loadbmp(const char* file_name);
