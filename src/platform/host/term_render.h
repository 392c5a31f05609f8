// term_render.h -- the terminal view's own arithmetic: where the picture goes, its cells,
// the bytes that bring the screen from one frame to the next
//
// CONVENTIONS
// - The picture is drawn with the upper half block U+2580: each character cell shows two
//   pixels, the upper one in the foreground colour and the lower one in the background.
//   A cell is about twice as high as it is wide, so such a pixel is about square.
// - Cells are numbered from 0, row by row, inside the picture; the terminal's own rows and
//   columns, in the cursor moves, from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"

// Rows kept free beneath the picture for the program's console text.
constexpr int term_text_rows = 2;

struct term_fit {
    int left = 0, top = 0;    // the picture's first cell, from 0
    int cols = 0, rows = 0;   // the picture's size in cells
    int pixel_rows = 0;       // 2 × rows, or one less when the last row is half used
    bool operator==(const term_fit&) const = default;
};

// The largest picture at the screen's shape (4:3, or the image's own with square pixels)
// that fits a terminal of `term_cols` × `term_rows` with `term_text_rows` rows to spare,
// centred across. `cell_aspect` is a cell's width over half its height (1 when unknown).
term_fit term_fit_picture(int term_cols, int term_rows, int image_w, int image_h,
                          bool square_pixels, double cell_aspect = 1.0);

struct term_cell {
    uint32_t upper = 0, lower = 0;  // 0xRRGGBB
    bool operator==(const term_cell&) const = default;
};

// The picture's cells. Along an axis where the fit has at least as many pixels as the
// image, each pixel of the fit is the image's pixel under its centre (so a picture shown
// whole keeps the palette's colours); where it has fewer, it is the mean of the image's
// pixels that it covers (a box filter), so that thin lines and single dots survive a small
// terminal. A half-used last row has black below.
void term_cells(const screen_image& image, const term_fit& fit, std::vector<term_cell>& cells);

// Appends to `out` what turns the screen showing `previous` into one showing `next`: only the
// cells that differ, each reached by a cursor move unless it follows the cell just written,
// colours set only when they change. With `previous` null every cell is written. Leaves the
// colours at the terminal's default.
void term_draw(const std::vector<term_cell>* previous, const std::vector<term_cell>& next,
               const term_fit& fit, std::string& out);

// The console text's last `rows` lines (a lone CR starts its line again), each cut to
// `cols` characters; control characters are left out, so that nothing the program prints
// moves the cursor.
std::vector<std::string> term_text_lines(const std::string& text, int rows, int cols);
