// png_encode.h -- 8-bit indexed PNGs: the host's screenshots and frames, the tools' textures;
// the same bytes in every build (the window's, the page's), so that a screenshot of a stage
// is one file
#pragma once

#include <cstdint>
#include <vector>

struct png_indexed {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;        // one palette index a pixel, row by row
    const uint8_t (*colours)[3] = nullptr;  // the palette: red, green, blue of 8 bits
    int colour_count = 0;                   // 1..256
    // A pixel's width : height as a monitor shows it, kept in pHYs; 0 writes no pHYs.
    int aspect_x = 0, aspect_y = 0;
};

// The PNG's bytes into `out`: colour type 3, bit depth 8, no interlace, no filter, PLTE of
// `colour_count` entries. False for a picture that has no pixels, no colours or more than
// 256.
bool png_encode_indexed(const png_indexed& image, std::vector<uint8_t>& out);

// Keep the last few deflated pixel streams and give the same bytes again for the same rows
// (the fuzz targets, which shoot the same screen in run after run: one deflate of an 800 x
// 600 screen costs as much as a hundred scripts). Off unless asked for; what it keeps is
// let go when it is turned off.
void png_keep_deflates(bool on);
