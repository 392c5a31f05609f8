// screen_image.h -- one finished picture of the emulated screen, and its PNG bytes
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/dac_colour.h"

struct screen_image {
    int width = 0, height = 0;
    bool text = false;            // the text screen as drawn (text_render.h)
    std::vector<uint8_t> pixels;  // palette indices, row by row
    uint8_t palette[256][3]{};    // 6-bit DAC values
};

// The current graphics mode's screen and DAC.
void screen_capture(screen_image& image);
// The DAC as 0xRRGGBB colours, the one conversion that every view and file uses, so that
// the window, the terminal, the PNGs and the GIF show the same colours.
void screen_palette_rgb(const uint8_t (&dac)[256][3], uint32_t (&rgb)[256]);
// Pixel aspect (width : height) of a mode as a monitor shows it: 5:6 in 320 × 200.
void screen_pixel_aspect(const screen_image& image, int& x_parts, int& y_parts);
// The screen as the bytes of an 8-bit indexed PNG (png_encode.h) with the DAC's 8-bit
// colours as PLTE and the pixel aspect in pHYs: the one form of every screenshot and
// recorded frame, the page's too. False for a screen without pixels.
bool screen_png(const screen_image& image, std::vector<uint8_t>& out);
