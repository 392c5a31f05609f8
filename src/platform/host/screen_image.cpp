// screen_image.cpp -- capturing the emulated screen and writing it as an indexed PNG
#include "platform/host/screen_image.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/output_file.h"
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

void png_out(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<output_file*>(png_get_io_ptr(png));
    if (!output_write(*file, data, length))
        png_error(png, "write failed");
}

void png_flush(png_structp) {}

// Quiet: the caller says what failed, once.
[[noreturn]] void png_quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void png_quiet_warning(png_structp, png_const_charp) {}

// The PNG into a file that is open already; false when a write failed or libpng refused.
bool png_encode(output_file& file, const screen_image& image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error,
                                              png_quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, png_out, png_flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    uint32_t rgb[256];
    screen_palette_rgb(image.palette, rgb);
    png_color plte[256];
    for (int i = 0; i < 256; i++)
        plte[i] = {uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i])};
    png_set_PLTE(png, info, plte, 256);
    // Pixels per unit go inversely with a pixel's size: a pixel 5 wide and 6 high is
    // stored as 6 per unit across and 5 down.
    int ax, ay;
    screen_pixel_aspect(image, ax, ay);
    png_set_pHYs(png, info, png_uint_32(ay), png_uint_32(ax), PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++)
        png_write_row(png, image.pixels.data() + size_t(y) * size_t(image.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write(const std::string& path, const screen_image& image, std::string& error)
{
    output_file file;
    if (!output_open(file, path, error))
        return false;
    if (!png_encode(file, image)) {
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
    if (!png_encode(file, image)) {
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
