// text_render.h -- text mode as the VGA showed it: the 80 × 25 cells of the text memory
// drawn with an 8 × 16 code page 850 font into a 720 × 400 picture, for any back end
//
// CONVENTIONS
// - A cell is 9 × 16 dots: the glyph's 8 columns, then a ninth that repeats the eighth for
//   the line-drawing codes C0h..DFh (so their lines join) and is background otherwise.
// - Attributes as the adapter's power-on state reads them: bits 0..3 the foreground colour,
//   4..6 the background, bit 7 blinks the foreground. Colour n shows as DAC entry n.
// - The cursor is scan lines 13 and 14 of its cell, across all nine columns, in the cell's
//   foreground colour. It blinks every 8 frames of the 70 Hz refresh, blinking characters
//   every 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/screen_image.h"
#include "platform/text_mode.h"

constexpr int text_cell_width = 9, text_cell_height = 16;
constexpr int text_picture_width = text_columns * text_cell_width;    // 720
constexpr int text_picture_height = text_rows * text_cell_height;     // 400

// 256 glyphs of 8 × 16 dots in code page 850 order, one byte a row, the leftmost dot in
// bit 7.
struct text_font {
    uint8_t glyphs[256][text_cell_height];
};

// Reads a PSF console font of 8 × 16 glyphs, as `font_read_psf` reads any (platform/font.h).
bool text_font_read(const uint8_t* data, size_t size, text_font& font, std::string& error);

// The font built into the program (see Y3D_TEXT_FONT in src/CMakeLists.txt), read once.
const text_font& text_font_builtin();

struct text_view {
    const uint8_t* cells;  // 80 × 25 cells of character and attribute, row by row (B800h)
    int cursor_row, cursor_column;
    bool cursor_shown;     // the cursor's half of its blink
    bool blink_shown;      // the blinking characters' half of theirs
};

// The blink halves at `ms` milliseconds since the text screen was first shown.
void text_blink_at(long long ms, bool& cursor_shown, bool& blink_shown);
// Milliseconds from `ms` to the next change of either blink.
int text_blink_next(long long ms);

// The text screen as a 720 × 400 picture of colour indices 0..15, with `dac` as its palette.
void text_render(const text_view& view, const text_font& font, const uint8_t (&dac)[256][3],
                 screen_image& out);
