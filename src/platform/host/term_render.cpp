// term_render.cpp -- fitting, cells and changed-cell output for the terminal view
#include "platform/host/term_render.h"

#include <algorithm>
#include <utility>
#include <cmath>

term_fit term_fit_picture(int term_cols, int term_rows, int image_w, int image_h,
                          bool square_pixels, double cell_aspect)
{
    term_fit fit;
    if (term_cols <= 0 || term_rows <= term_text_rows || image_w <= 0 || image_h <= 0)
        return fit;
    if (!(cell_aspect > 0.0))
        cell_aspect = 1.0;
    double ax = square_pixels ? image_w : 4, ay = square_pixels ? image_h : 3;
    double ratio = ax / ay / cell_aspect;  // columns per pixel row at the screen's shape
    int max_pixel_rows = 2 * (term_rows - term_text_rows);
    int cols = int(std::min<double>(term_cols, std::floor(max_pixel_rows * ratio + 1e-9)));
    // Where the screen fits whole, columns go at a whole multiple of its pixels, so that
    // every pixel is equally wide.
    if (cols >= image_w)
        cols = cols / image_w * image_w;
    if (cols < 1)
        return fit;
    int pixel_rows = int(std::lround(cols / ratio));
    pixel_rows = std::clamp(pixel_rows, 1, max_pixel_rows);
    fit.cols = cols;
    fit.pixel_rows = pixel_rows;
    fit.rows = (pixel_rows + 1) / 2;
    fit.left = (term_cols - cols) / 2;
    fit.top = 0;
    return fit;
}

namespace {

// The source pixels [first, last) behind each of `cells` cells along an axis of `size`
// pixels: the pixel under the cell's centre when the cells are at least as many as the
// pixels, else the run of pixels that the cell covers (together they cover every pixel
// once), so that a line one pixel thin still reaches its cell.
std::vector<std::pair<int, int>> cell_spans(int cells, int size)
{
    std::vector<std::pair<int, int>> spans(size_t(std::max(cells, 0)));
    for (int c = 0; c < cells; c++) {
        if (cells >= size) {
            int p = int((2L * c + 1) * size / (2L * cells));
            spans[size_t(c)] = {p, p + 1};
        } else {
            spans[size_t(c)] = {int(long(c) * size / cells), int(long(c + 1) * size / cells)};
        }
    }
    return spans;
}

}  // namespace

void term_cells(const screen_image& image, const term_fit& fit, std::vector<term_cell>& cells)
{
    cells.assign(size_t(fit.cols) * size_t(fit.rows), term_cell{});
    if (fit.cols <= 0 || fit.pixel_rows <= 0 || image.width <= 0 || image.height <= 0)
        return;
    uint32_t colour[256];
    screen_palette_rgb(image.palette, colour);
    const auto columns = cell_spans(fit.cols, image.width);
    const auto rows = cell_spans(fit.pixel_rows, image.height);
    // The mean colour of a block of pixels, each channel rounded to nearest.
    auto mean = [&](const std::pair<int, int>& xs, const std::pair<int, int>& ys) {
        uint32_t sum[3] = {0, 0, 0};
        for (int y = ys.first; y < ys.second; y++) {
            const uint8_t* row = &image.pixels[size_t(y) * size_t(image.width)];
            for (int x = xs.first; x < xs.second; x++)
                for (int c = 0; c < 3; c++)
                    sum[c] += colour[row[x]] >> (16 - 8 * c) & 0xFF;
        }
        uint32_t n = uint32_t(xs.second - xs.first) * uint32_t(ys.second - ys.first);
        uint32_t rgb = 0;
        for (int c = 0; c < 3; c++)
            rgb = rgb << 8 | (sum[c] + n / 2) / n;
        return rgb;
    };
    for (int cy = 0; cy < fit.rows; cy++) {
        bool has_lower = 2 * cy + 1 < fit.pixel_rows;
        term_cell* out = &cells[size_t(cy) * size_t(fit.cols)];
        for (int cx = 0; cx < fit.cols; cx++) {
            out[cx].upper = mean(columns[size_t(cx)], rows[size_t(2 * cy)]);
            out[cx].lower = has_lower ? mean(columns[size_t(cx)], rows[size_t(2 * cy + 1)]) : 0;
        }
    }
}

namespace {

void append_rgb(std::string& out, const char* which, uint32_t rgb)
{
    out += which;
    out += std::to_string(rgb >> 16);
    out += ';';
    out += std::to_string(rgb >> 8 & 0xFF);
    out += ';';
    out += std::to_string(rgb & 0xFF);
}

}  // namespace

void term_draw(const std::vector<term_cell>* previous, const std::vector<term_cell>& next,
               const term_fit& fit, std::string& out)
{
    if (previous && previous->size() != next.size())
        previous = nullptr;
    int cursor_row = -1, cursor_col = -1;
    int64_t fg = -1, bg = -1;  // the pen as this output left it; unknown at first
    bool wrote = false;
    for (int cy = 0; cy < fit.rows; cy++)
        for (int cx = 0; cx < fit.cols; cx++) {
            size_t i = size_t(cy) * size_t(fit.cols) + size_t(cx);
            const term_cell& c = next[i];
            if (previous && (*previous)[i] == c)
                continue;
            int row = fit.top + cy, col = fit.left + cx;
            if (row != cursor_row || col != cursor_col) {
                out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
                cursor_row = row;
            }
            // A cell of one colour is a blank on that background: half the bytes.
            bool blank = c.upper == c.lower;
            bool set_fg = !blank && fg != int64_t(c.upper);
            bool set_bg = bg != int64_t(c.lower);
            if (set_fg || set_bg) {
                out += "\x1b[";
                if (set_fg)
                    append_rgb(out, "38;2;", c.upper);
                if (set_fg && set_bg)
                    out += ';';
                if (set_bg)
                    append_rgb(out, "48;2;", c.lower);
                out += 'm';
                if (set_fg)
                    fg = c.upper;
                bg = c.lower;
            }
            out += blank ? " " : "\u2580";
            cursor_col = col + 1;
            wrote = true;
        }
    if (wrote)
        out += "\x1b[0m";
}

std::vector<std::string> term_text_lines(const std::string& text, int rows, int cols)
{
    std::vector<std::string> lines;
    if (rows <= 0)
        return lines;
    std::string line;
    auto finish = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n')
            finish();
        else if (c == '\r')
            line.clear();
        else if (c == '\t')
            line += ' ';
        else if (c >= 0x20 && c != 0x7F)
            line += ch;
    }
    if (!line.empty())
        finish();
    if (lines.size() > size_t(rows))
        lines.erase(lines.begin(), lines.end() - rows);
    for (std::string& l : lines) {
        // Characters, not bytes: a UTF-8 continuation byte adds none.
        int count = 0;
        size_t end = 0;
        for (; end < l.size(); end++) {
            if ((static_cast<unsigned char>(l[end]) & 0xC0) == 0x80)
                continue;
            if (count == cols)
                break;
            count++;
        }
        l.resize(end);
    }
    return lines;
}
