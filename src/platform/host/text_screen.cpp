// text_screen.cpp -- the host terminal following the text screen: blanked windows, the cursor
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/host/text_screen.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

namespace {

// The adapter numbers its eight colours blue, green, red (bits 0, 1, 2); ANSI counts red,
// green, blue.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The attribute of the last whole-screen blank: text written afterwards takes the colours
// of the cells it lands on, as the PC's teletype output does.
uint8_t screen_attribute = 0x07;
bool colours_changed = false;

// Grey on black is the terminal's own colours; bit 7 (blink) is not shown.
std::string colours(uint8_t attribute)
{
    if (attribute == 0x07)
        return "\x1b[0m";
    int fg = (attribute & 0x08 ? 90 : 30) + ansi_colour[attribute & 7];
    int bg = 40 + ansi_colour[(attribute >> 4) & 7];
    return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

std::string cursor_to(int row, int column)
{
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void restore_colours()
{
    if (colours_changed)
        console_sink("\x1b[0m");
    colours_changed = false;
}

// In a graphics mode the terminal does not stand for the screen; the BIOS cursor still
// moves, and the next text mode set clears the terminal anyway.
void on_text_blank(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute)
{
    if (vga.mode.graphics)
        return;
    if (attribute != 0x07 && !colours_changed) {
        colours_changed = true;
        std::atexit(restore_colours);
    }
    if (top == 0 && left == 0 && bottom >= text_rows - 1 && right >= text_columns - 1) {
        screen_attribute = attribute;
        console_sink(colours(attribute) + "\x1b[2J");  // the cursor stays where it was
        return;
    }
    std::string out = colours(attribute);
    int last_column = right < text_columns ? right : text_columns - 1;
    for (int row = top; row <= bottom && row < text_rows; row++)
        if (left <= last_column)
            out += cursor_to(row, left) + "\x1b[" + std::to_string(last_column - left + 1) + "X";
    out += colours(screen_attribute);
    out += cursor_to(bios_text_cursor.row, bios_text_cursor.column);
    console_sink(out);
}

void on_cursor(uint8_t row, uint8_t column)
{
    if (!vga.mode.graphics)
        console_sink(cursor_to(row, column));
}

}  // namespace

void text_screen_follow()
{
    if (!isatty(STDOUT_FILENO))
        return;
    bios_on_text_blank = on_text_blank;
    bios_on_cursor = on_cursor;
}

void text_screen_stop()
{
    restore_colours();
}
