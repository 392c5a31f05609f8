// text_shot.cpp -- y3d-textshot: the text screen that given console bytes leave, as a PNG,
// for the window tests to compare a window with.
//   y3d-textshot [--cursor] OUT.png < BYTES
// BYTES are what the program wrote (code page 850, as --console dos gives them), written on
// a freshly reset text screen; --cursor draws the cursor's shown half of its blink.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/host/png_file.h"
#include "platform/host/text_render.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

int main(int argc, char** argv)
{
    bool cursor = argc == 3 && std::strcmp(argv[1], "--cursor") == 0;
    if (argc != 2 && !cursor) {
        std::fprintf(stderr, "usage: y3d-textshot [--cursor] OUT.png < BYTES\n");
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
    std::string error;
    if (!png_write(argv[argc - 1], image, error)) {
        std::fprintf(stderr, "y3d-textshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
