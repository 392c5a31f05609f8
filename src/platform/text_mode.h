// text_mode.h -- the shape of the colour text screen, for the BIOS and every view of it:
// 80 × 25 cells at B800h, each two bytes, the code page 850 character then its attribute
#pragma once

#include <cstdint>

constexpr int text_columns = 80, text_rows = 25;
constexpr uint16_t pc_text_segment = 0xB800;
constexpr int text_cell_bytes = 2;

// The offset in the text segment of a cell's character; its attribute is the next byte.
constexpr uint16_t text_cell_offset(int row, int column)
{
    return uint16_t((row * text_columns + column) * text_cell_bytes);
}
