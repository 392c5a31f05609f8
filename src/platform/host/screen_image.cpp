// screen_image.cpp -- capturing the emulated screen and writing it as an indexed PNG
#include "platform/host/screen_image.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/output_file.h"
#include "platform/host/png_encode.h"
#include "platform/vga.h"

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
    int a = x, b = y;
    while (b) {
        int t = a % b;
        a = b;
        b = t;
    }
    x_parts = x / a;
    y_parts = y / a;
}

namespace {

// The PNG into a file that is open already; false when a write failed or libpng refused.
bool write_png(output_file& file, const screen_image& image)
{
    uint8_t colours[256][3];
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            colours[i][c] = dac_to_8bit(image.palette[i][c]);
    png_indexed png{image.width, image.height, image.pixels.data(), colours, 256};
    screen_pixel_aspect(image, png.aspect_x, png.aspect_y);
    std::vector<uint8_t> bytes;
    return png_encode_indexed(png, bytes) && output_write(file, bytes.data(), bytes.size());
}

}  // namespace

bool png_write(const std::string& path, const screen_image& image, std::string& error)
{
    output_file file;
    if (!output_open(file, path, error))
        return false;
    if (!write_png(file, image)) {
        error = file.error ? output_error(file) : "cannot encode " + path;
        output_abandon(file);
        return false;
    }
    return output_commit(file, error);
}

bool png_write_numbered(const std::string& dir, const screen_image& image, std::string& path,
                        std::string& error)
{
    auto name = [&dir](int n) {
        char base[32];
        std::snprintf(base, sizeof base, "/y3d-%04d.png", n);
        return dir + base;
    };
    int n = 1;
    while (n <= 9999 && ::access(name(n).c_str(), F_OK) == 0)
        n++;
    output_file file;
    if (n > 9999 || !output_open(file, name(n), error)) {
        if (n > 9999)
            error = "no free screenshot name left in " + dir;
        return false;
    }
    if (!write_png(file, image)) {
        error = file.error ? output_error(file) : "cannot encode " + file.path;
        output_abandon(file);
        return false;
    }
    // Taking the name only if it is still free: another copy of the program may have
    // taken it meanwhile.
    for (; n <= 9999; n++) {
        file.path = name(n);
        if (output_commit(file, error, true)) {
            path = file.path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    output_abandon(file);
    error = "no free screenshot name left in " + dir;
    return false;
}
