// screen_image.cpp -- capturing the emulated screen and writing it as an indexed PNG
#include "platform/host/screen_image.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/vga.h"

void screen_capture(screen_image& image)
{
    image.width = vga.mode.width;
    image.height = vga.mode.height;
    image.mode = vga.mode.number;
    image.pixels.assign(vga.memory, vga.memory + size_t(image.width) * size_t(image.height));
    std::memcpy(image.palette, vga.dac, sizeof image.palette);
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

bool png_write(const std::string& path, const screen_image& image, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    for (int i = 0; i < 256; i++)
        plte[i] = {dac_to_8bit(image.palette[i][0]), dac_to_8bit(image.palette[i][1]),
                   dac_to_8bit(image.palette[i][2])};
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
    if (std::fclose(f) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool png_write_numbered(const std::string& dir, const screen_image& image, std::string& path,
                        std::string& error)
{
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/y3d-%04d.png", n);
        path = dir + name;
        // Creating the name claims it, even against another copy of the program.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        if (png_write(path, image, error))
            return true;
        ::unlink(path.c_str());
        return false;
    }
    error = "no free screenshot name left in " + dir;
    return false;
}
