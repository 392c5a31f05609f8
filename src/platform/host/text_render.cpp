// text_render.cpp -- the 8 × 16 font, and the text screen drawn as the VGA showed it
#include "platform/host/text_render.h"

#include <cstring>

#include "platform/font.h"

extern const unsigned char text_font_psf[];
extern const std::size_t text_font_psf_size;

bool text_font_read(const uint8_t* data, size_t size, text_font& font, std::string& error)
{
    // The glyph table is one contiguous block, so its first byte serves as a flat buffer of 256 ×
    // 16 = 4096 bytes.
    return font_read_psf(data, size, text_cell_height, &font.glyphs[0][0], error);
}

const text_font& text_font_builtin()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const text_font font = [] {
        text_font f{};
        std::string error;
        // A font that cannot be read leaves the glyphs blank (the tests read this one).
        text_font_read(text_font_psf, text_font_psf_size, f, error);
        return f;
    }();
    return font;
}

void text_blink_at(long long ms, bool& cursor_shown, bool& blink_shown)
{
    // Whole frames elapsed, rounded down: 114 ms is still frame 7 (cursor shown), 115 ms is frame
    // 8 (cursor hidden).
    long long frame = ms * 70 / 1000;
    cursor_shown = frame / 8 % 2 == 0;
    blink_shown = frame / 16 % 2 == 0;
}

int text_blink_next(long long ms)
{
    // The cursor changes every 8 frames, and the characters' blink with it.
    long long frame = ms * 70 / 1000;
    long long next = (frame / 8 + 1) * 8;
    // Rounded up, so that text_blink_at already sees the new frame then: frame 8 gives 8069 / 70 =
    // 115 ms. Rounding down would give 114, still frame 7, and a wait of 0 from there.
    long long next_ms = (next * 1000 + 69) / 70;
    return int(next_ms - ms);
}

void text_render(const text_view& view, const text_font& font, const uint8_t (&dac)[256][3],
                 screen_image& out)
{
    out.width = text_picture_width;
    out.height = text_picture_height;
    out.text = true;
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    std::memcpy(out.palette, dac, sizeof out.palette);
    for (int row = 0; row < text_rows; row++)
        for (int col = 0; col < text_columns; col++) {
            const uint8_t* cell = view.cells + text_cell_offset(row, col);
            uint8_t code = cell[0], attr = cell[1];
            // Bit 7 is kept out of the background because it means blink: 9Fh is blinking colour
            // 15 on colour 1.
            uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
            bool shown = !(attr & 0x80) || view.blink_shown;
            bool line_drawing = code >= 0xC0 && code <= 0xDF;
            bool cursor =
                view.cursor_shown && row == view.cursor_row && col == view.cursor_column;
            for (int y = 0; y < text_cell_height; y++) {
                uint8_t bits = shown ? font.glyphs[code][y] : 0;
                // The shift puts the leftmost dot in bit 8 and frees bit 0 for the ninth column.
                uint16_t dots = uint16_t(bits << 1 | (line_drawing ? bits & 1 : 0));  // 9 dots
                // Set after the glyph's dots, so the cursor shows even while a blinking character
                // is hidden.
                if (cursor && (y == 13 || y == 14))
                    dots = 0x1FF;
                size_t line = size_t(row * text_cell_height + y) * size_t(out.width);
                uint8_t* px = &out.pixels[line + size_t(col * text_cell_width)];
                for (int x = 0; x < text_cell_width; x++)
                    px[x] = dots >> (8 - x) & 1 ? fg : bg;
            }
        }
}
