// png_read.h -- reading the recorder's indexed PNGs back in tests
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// One decoded picture, held by value. A default one is empty with ok false, which is also what a
// file that can't be opened gives, so callers must check ok before using the rest.
struct indexed_png {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;        // palette indices, row by row
    std::vector<png_color> palette;
    png_uint_32 phys_x = 0, phys_y = 0;  // pixels per unit
    bool ok = false;

    // Rows lie end to end without padding: at width 320, at(5, 2) reads pixels[645]. Nothing
    // checks the range.
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline indexed_png png_read_indexed(const std::string& path)
{
    indexed_png out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks installed, libpng reports a fatal error by jumping back here, so
    // this must come before the reading calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        out.ok = false;
        return out;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Eight-bit indices take one byte per pixel, and without interlacing a single pass delivers
    // finished rows; the sizes below rely on both.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return out;
    }
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    png_colorp plte;
    int n = 0;
    png_get_PLTE(png, info, &plte, &n);
    // plte points into storage owned by info, so the entries are copied before the structs are
    // destroyed.
    out.palette.assign(plte, plte + n);
    int unit;
    png_get_pHYs(png, info, &out.phys_x, &out.phys_y, &unit);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; y++)
        png_read_row(png, out.pixels.data() + size_t(y) * size_t(out.width), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    out.ok = true;
    return out;
}
