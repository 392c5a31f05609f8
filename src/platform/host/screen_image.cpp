// screen_image.cpp -- capturing the emulated screen, its colours and its pixel aspect
#include "platform/host/screen_image.h"

#include <cstring>

#include "platform/host/png_encode.h"
#include "platform/vga.h"

// Copies the emulated screen and its palette into a picture of its own, which later drawing does
// not change, and turns such a picture into RGB colours, a pixel aspect in lowest terms and PNG
// bytes.
void screen_capture(screen_image& image)
{
    image.width = vga.mode.width;
    image.height = vga.mode.height;
    image.text = false;
    image.pixels.assign(vga.memory, vga.memory + size_t(image.width) * size_t(image.height));
    std::memcpy(image.palette, vga.dac, sizeof image.palette);
}

void screen_palette_rgb(const uint8_t (&dac)[256][3], uint32_t (&rgb)[256])
{
    for (int i = 0; i < 256; i++)
        rgb[i] = uint32_t(dac_to_8bit(dac[i][0])) << 16 | uint32_t(dac_to_8bit(dac[i][1])) << 8 |
                 dac_to_8bit(dac[i][2]);
}

void screen_pixel_aspect(const screen_image& image, int& x_parts, int& y_parts)
{
    // A 4:3 monitor: each pixel is (4 / width) wide and (3 / height) high.
    int x = 4 * image.height, y = 3 * image.width;
    // Euclid's greatest common divisor: 320 x 200 gives x = 800 and y = 960, a ends at 160, and
    // the parts are 5 and 6.
    int a = x, b = y;
    while (b) {
        int t = a % b;
        a = b;
        b = t;
    }
    x_parts = x / a;
    y_parts = y / a;
}

bool screen_png(const screen_image& image, std::vector<uint8_t>& out)
{
    uint8_t colours[256][3];
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            colours[i][c] = dac_to_8bit(image.palette[i][c]);
    // Holds only pointers to the pixels and to the local `colours`, so both must last until the
    // encoder returns.
    png_indexed png{image.width, image.height, image.pixels.data(), colours, 256};
    screen_pixel_aspect(image, png.aspect_x, png.aspect_y);
    return png_encode_indexed(png, out);
}
