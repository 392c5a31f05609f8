// text_shot.cpp -- y3d-textshot: the text screen that given console bytes leave, as a PNG,
// for the window tests to compare a window with.
//   y3d-textshot [--cursor] [--view WxH] OUT < BYTES
// BYTES are what the program wrote (code page 850, as --console dos gives them), written on
// a freshly reset text screen; --cursor draws the cursor's shown half of its blink. With
// --view, OUT is the W × H view that shows the screen (picture.h), as a binary PPM.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/host/picture.h"
#include "platform/host/png_file.h"
#include "platform/host/screen_image.h"
#include "platform/host/text_render.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

namespace {

// The screen as a view of `w` × `h` shows it, black around the picture.
int write_view(const char* path, const screen_image& image, int w, int h)
{
    picture_rect area = picture_area(image.width, image.height, image.text, false, w, h);
    uint32_t colours[256];
    screen_palette_rgb(image.palette, colours);
    std::vector<uint32_t> view(size_t(w) * size_t(h), 0);
    picture_scaler scaler;
    scaler.scale(image.pixels.data(), image.width, image.height, colours, area.w, area.h,
                 view.data() + size_t(area.y) * size_t(w) + size_t(area.x), w);
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
    for (uint32_t c : view) {
        const unsigned char rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        std::fwrite(rgb, 1, 3, out);
    }
    if (std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool cursor = false;
    int view_w = 0, view_h = 0;
    int arg = 1;
    for (; arg < argc - 1; arg++) {
        if (std::strcmp(argv[arg], "--cursor") == 0)
            cursor = true;
        else if (std::strcmp(argv[arg], "--view") == 0 && arg + 1 < argc - 1 &&
                 std::sscanf(argv[arg + 1], "%dx%d", &view_w, &view_h) == 2 && view_w > 0 &&
                 view_h > 0)
            arg++;
        else
            break;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: y3d-textshot [--cursor] [--view WxH] OUT < BYTES\n");
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(std::cin)),
                      std::istreambuf_iterator<char>());
    pc_reset();
    console_sink = [](std::string_view) {};
    FILE* console = console_open(console_encoding::dos);
    std::fwrite(bytes.data(), 1, bytes.size(), console);
    std::fclose(console);

    text_view view{pc_linear(uint32_t(pc_text_segment) << 4), bios_text_cursor.row,
                   bios_text_cursor.column, cursor, true};
    screen_image image;
    text_render(view, text_font_builtin(), vga.dac, image);
    if (view_w)
        return write_view(argv[argc - 1], image, view_w, view_h);
    std::string error;
    if (!png_write(argv[argc - 1], image, error)) {
        std::fprintf(stderr, "y3d-textshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
