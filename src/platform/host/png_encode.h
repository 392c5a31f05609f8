// png_encode.h -- a screen as the bytes of an 8-bit indexed PNG, the same bytes in every
// build (the window's, the page's), so that a screenshot of a stage is one file
#pragma once

#include <cstdint>
#include <vector>

struct screen_image;

// Colour type 3, bit depth 8, no interlace; PLTE holds the 256 DAC entries as 8-bit colours
// (dac_to_8bit), pHYs the pixel aspect of the screen on a 4:3 monitor; no filter.
std::vector<uint8_t> png_encode(const screen_image& image);
