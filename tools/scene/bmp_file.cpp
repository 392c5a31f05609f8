// bmp_file.cpp -- encode_bmp: a header that other programs read too, the palette times 4
#include "bmp_file.h"

#include <stdexcept>

#include "le_bytes.h"

namespace y3d::scene {

std::vector<std::uint8_t> encode_bmp(const image& img, const palette& pal)
{
    le_writer w;
    // BITMAPFILEHEADER
    w.u8('B');
    w.u8('M');
    w.u32(std::uint32_t(bmp_file_size));
    w.u16(0);
    w.u16(0);
    w.u32(std::uint32_t(bmp_pixel_offset));
    // BITMAPINFOHEADER; a positive height means rows are stored bottom-up.
    w.u32(40);
    w.i32(screen_w);
    w.i32(screen_h);
    w.u16(1);  // planes
    w.u16(8);  // bits per pixel
    w.u32(0);  // no compression
    w.u32(std::uint32_t(screen_w * screen_h));
    w.i32(2835);  // 72 dpi
    w.i32(2835);
    w.u32(256);  // colours used
    w.u32(0);    // all of them important
    // Colour table: 8-bit components, 4 × the 6-bit palette, so that the loader's / 4
    // restores it.
    for (const rgb& c : pal) {
        w.u8(std::uint8_t(c.b * 4));
        w.u8(std::uint8_t(c.g * 4));
        w.u8(std::uint8_t(c.r * 4));
        w.u8(0);
    }
    if (w.size() != bmp_pixel_offset)
        throw std::logic_error("BMP colour table out of place");
    // 320 is a multiple of 4, so rows need no padding.
    for (int y = screen_h - 1; y >= 0; --y)
        w.bytes(&img.pixels[std::size_t(y) * screen_w], screen_w);
    return w.take();
}

}  // namespace y3d::scene
