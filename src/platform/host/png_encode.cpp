// png_encode.cpp -- indexed PNGs over libpng
//
// libpng reports an error by a longjmp back to the setjmp; the encoding sits in a function
// of plain values and pointers only, so that nothing with a destructor lives between the
// jump and its target.
#include "platform/host/png_encode.h"

#include <png.h>

namespace {

void write_memory(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_memory(png_structp)
{
}

// Quiet: the caller says what failed, once.
[[noreturn]] void quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp)
{
}

bool encode(png_structp png, png_infop info, const png_indexed& image, png_const_colorp plte,
            std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, write_memory, flush_memory);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte, image.colour_count);
    // Pixels per unit go inversely with a pixel's size: a pixel 5 wide and 6 high is
    // stored as 6 per unit across and 5 down.
    if (image.aspect_x > 0 && image.aspect_y > 0)
        png_set_pHYs(png, info, png_uint_32(image.aspect_y), png_uint_32(image.aspect_x),
                     PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++)
        png_write_row(png, image.pixels + size_t(y) * size_t(image.width));
    png_write_end(png, info);
    return true;
}

}  // namespace

bool png_encode_indexed(const png_indexed& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.width <= 0 || image.height <= 0 || !image.pixels || !image.colours ||
        image.colour_count < 1 || image.colour_count > 256)
        return false;
    png_color plte[256];
    for (int i = 0; i < image.colour_count; i++)
        plte[i] = {image.colours[i][0], image.colours[i][1], image.colours[i][2]};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error,
                                              quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool done = info && encode(png, info, image, plte, &out);
    png_destroy_write_struct(&png, &info);
    return done;
}
