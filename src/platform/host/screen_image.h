// screen_image.h -- one finished picture of the emulated screen, and its PNG form
#pragma once

#include <cstdint>
#include <string>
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
// An 8-bit indexed PNG with the DAC as PLTE and the pixel aspect in pHYs. False on error,
// with the reason in `error`.
bool png_write(const std::string& path, const screen_image& image, std::string& error);
// A screenshot: the screen as a PNG named y3d-0001.png, y3d-0002.png, ... in `dir`, under the
// first number whose file does not exist yet, so that no earlier one is overwritten. The
// file's path comes back in `path`.
bool png_write_numbered(const std::string& dir, const screen_image& image, std::string& path,
                        std::string& error);
