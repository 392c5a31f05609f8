// term_test.cpp -- the terminal view: fitting, cells, changed-cell output and key decoding
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/host/term_keys.h"
#include "platform/host/term_render.h"

namespace {

// One call of term_decode_keys: the input, whether nothing more is coming, the codes expected out
// and the bytes expected to stay behind. In keys a 0 announces an extended key and the next byte
// is its code, so {0, 72} is one key press and not two.
struct key_case {
    const char* name;
    // A std::string and not a C string, because one case holds a NUL byte that would otherwise end
    // it.
    std::string bytes;
    bool flush;
    std::vector<uint8_t> keys;
    std::string left;  // still pending
};

// Each case runs on its own buffer. What flush changes shows in the pairs: a lone ESC stays
// pending while more may follow, and comes out as 27 once nothing does.
TEST(TermKeys, SequencesBecomeDosKeyCodes)
{
    using k = std::vector<uint8_t>;
    const key_case cases[] = {
        {"letter", "aZ+", false, {97, 90, 43}, ""},
        {"up", "\x1b[A", false, {0, 72}, ""},
        {"down", "\x1b[B", false, {0, 80}, ""},
        {"right", "\x1b[C", false, {0, 77}, ""},
        {"left", "\x1b[D", false, {0, 75}, ""},
        {"up, application mode", "\x1bOA", false, {0, 72}, ""},
        {"left, application mode", "\x1bOD", false, {0, 75}, ""},
        {"home", "\x1b[H", false, {0, 71}, ""},
        {"end", "\x1b[F", false, {0, 79}, ""},
        {"home ~", "\x1b[1~", false, {0, 71}, ""},
        {"home rxvt", "\x1b[7~", false, {0, 71}, ""},
        {"end ~", "\x1b[4~", false, {0, 79}, ""},
        {"end rxvt", "\x1b[8~", false, {0, 79}, ""},
        {"ins", "\x1b[2~", false, {0, 82}, ""},
        {"del", "\x1b[3~", false, {0, 83}, ""},
        {"pgup", "\x1b[5~", false, {0, 73}, ""},
        {"pgdn", "\x1b[6~", false, {0, 81}, ""},
        {"f1..f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", false, {0, 59, 0, 60, 0, 61, 0, 62}, ""},
        {"f1..f5 ~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", false,
         {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}, ""},
        {"f6..f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", false,
         {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}, ""},
        {"f11 f12", "\x1b[23~\x1b[24~", false, {0, 133, 0, 134}, ""},
        {"linux console f1 f5", "\x1b[[A\x1b[[E", false, {0, 59, 0, 63}, ""},
        {"with modifiers", "\x1b[1;5A\x1b[15;2~", false, {0, 72, 0, 63}, ""},
        {"shift tab", "\x1b[Z", false, {0, 15}, ""},
        {"keypad enter", "\x1bOM", false, {13}, ""},
        {"enter, line feed, backspace, tab", "\r\n\x7f\t", false, {13, 13, 8, 9}, ""},
        {"no key: NUL and non-ASCII bytes", std::string("\0\xC3\xA9", 3), false, k{}, ""},
        {"unknown sequence dropped", "\x1b[200~x", false, {120}, ""},
        {"endless sequence dropped", "\x1b[" + std::string(20, '1'), false, k{}, ""},
        {"lone esc waits", "\x1b", false, k{}, "\x1b"},
        {"lone esc, nothing followed", "\x1b", true, {27}, ""},
        {"cut short waits", "a\x1b[1", false, {97}, "\x1b[1"},
        {"cut short, nothing followed", "\x1b[", true, {27, 91}, ""},
        {"ss3 cut short", "\x1bO", false, k{}, "\x1bO"},
        {"esc then a letter", "\x1bx", false, {27, 120}, ""},
        {"esc esc then up", "\x1b\x1b[A", false, {27, 0, 72}, ""},
    };
    for (const key_case& c : cases) {
        // A copy, since the decoder removes what it has consumed from the string it is given and
        // the cases are const.
        std::string pending = c.bytes;
        std::vector<uint8_t> keys;
        term_decode_keys(pending, c.flush, keys);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(pending, c.left) << c.name;
    }
}

// Bytes left over by one call must be joined with those of the next. Neither half is a key here:
// ESC [ 1 waits, and with 5~ it becomes ESC [ 15 ~, the pair {0, 63}; the q behind it is an
// ordinary 113.
TEST(TermKeys, SequenceSplitAcrossReadsIsOneKey)
{
    std::string pending = "\x1b[1";
    std::vector<uint8_t> keys;
    term_decode_keys(pending, false, keys);
    EXPECT_TRUE(keys.empty());
    pending += "5~q";
    term_decode_keys(pending, false, keys);
    EXPECT_EQ(keys, (std::vector<uint8_t>{0, 63, 113}));
    EXPECT_TRUE(pending.empty());
}

TEST(TermFit, LargestPictureAtTheScreensShape)
{
    struct row {
        int cols, rows, w, h;
        // True keeps w : h as the picture's shape; false shows it at 4 : 3 whatever its pixel
        // counts.
        bool square;
        // Width of a half cell over its height. At 1.0 half cells are square; at 0.5 the 80
        // columns are as wide as 40 half cells are high, which at 4 : 3 gives 30 pixel rows.
        double cell_aspect;
        // pixel_rows counts half cells, two to a text row, and may be odd: 75 pixel rows take 38
        // rows, the last one half used.
        term_fit want;  // left, top, cols, rows, pixel_rows
    };
    // The first case, traced: 22 of the 24 rows go to the picture, which makes 44 pixel rows; 44 ×
    // 4 / 3 is 58.7, so 58 columns, and (80 - 58) / 2 leaves 11 at the left.
    const row rows[] = {
        {80, 24, 320, 200, false, 1.0, {11, 0, 58, 22, 44}},
        {100, 40, 320, 200, false, 1.0, {0, 0, 100, 38, 75}},
        {400, 130, 320, 200, false, 1.0, {40, 0, 320, 120, 240}},  // whole pixels across
        {700, 250, 320, 200, false, 1.0, {30, 0, 640, 240, 480}},
        {80, 24, 320, 200, true, 1.0, {5, 0, 70, 22, 44}},
        {100, 40, 640, 400, false, 1.0, {0, 0, 100, 38, 75}},
        {10, 5, 320, 200, false, 1.0, {1, 0, 8, 3, 6}},
        {80, 24, 320, 200, false, 0.5, {0, 0, 80, 15, 30}},  // tall cells: fewer rows
        {3, 2, 320, 200, false, 1.0, {}},                     // no room beneath for text
        {0, 0, 320, 200, false, 1.0, {}},
    };
    for (const row& r : rows) {
        term_fit got = term_fit_picture(r.cols, r.rows, r.w, r.h, r.square, r.cell_aspect);
        EXPECT_EQ(got, r.want) << r.cols << "x" << r.rows << " got " << got.left << ","
                               << got.top << " " << got.cols << "x" << got.rows << " ("
                               << got.pixel_rows << ")";
        // An empty fit has no shape: the division below would have nothing to divide by.
        if (got.cols == 0)
            continue;
        EXPECT_LE(got.left + got.cols, r.cols);
        EXPECT_LE(got.rows + term_text_rows, r.rows);
        double shape = r.square ? double(r.w) / r.h : 4.0 / 3.0;
        // The tolerance is for rounding to whole cells: 58 / 44 is 1.318 against 1.333.
        EXPECT_NEAR(got.cols * r.cell_aspect / got.pixel_rows, shape, 0.05);
    }
}

// Each pixel's index is its position, wrapping after 255, so a cell's colour tells which pixel it
// came from. The greys repeat every 64 entries; pictures of up to 64 pixels keep them all
// distinct.
screen_image grey_ramp(int w, int h)
{
    screen_image s;
    s.width = w;
    s.height = h;
    s.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < s.pixels.size(); i++)
        s.pixels[i] = uint8_t(i);
    // Palette levels are six bits wide, 0 to 63, hence the mask.
    for (int i = 0; i < 256; i++)
        s.palette[i][0] = s.palette[i][1] = s.palette[i][2] = uint8_t(i & 63);
    return s;
}

// The colour a cell should have for a palette entry of grey_ramp, packed as 0xRRGGBB after the DAC
// level is widened to eight bits.
uint32_t grey(int index)
{
    uint32_t v = dac_to_8bit(uint8_t(index & 63));
    return v << 16 | v << 8 | v;
}

TEST(TermCells, AWholePictureKeepsItsPixelsASmallerOneAveragesThem)
{
    screen_image s = grey_ramp(8, 6);  // pixel (x, y) has index y * 8 + x
    std::vector<term_cell> cells;
    // Shown whole (8 × 6 into 8 × 12 cells' halves): each half cell is the pixel under its
    // centre, a colour of the palette.
    term_cells(s, term_fit{0, 0, 8, 6, 12}, cells);
    ASSERT_EQ(cells.size(), 48u);
    for (int cy = 0; cy < 6; cy++)
        for (int cx = 0; cx < 8; cx++) {
            // Twelve half rows over six picture rows: both halves of a cell fall in the same pixel
            // row, so upper and lower agree.
            EXPECT_EQ(cells[size_t(cy * 8 + cx)].upper, grey(cy * 8 + cx)) << cx << "," << cy;
            EXPECT_EQ(cells[size_t(cy * 8 + cx)].lower, grey(cy * 8 + cx)) << cx << "," << cy;
        }
    // Halved (4 × 3 pixels, the last row half used): each is the mean of a 2 × 2 block.
    term_cells(s, term_fit{0, 0, 4, 2, 3}, cells);
    ASSERT_EQ(cells.size(), 8u);
    // The mean is taken over the widened colours, not the indices, and the + 2 rounds to nearest.
    // Rows are 8 pixels long, so offsets 8 and 9 are the row below: block(1, 1) covers indices 18,
    // 19, 26 and 27.
    auto block = [](int bx, int by) {
        int sum = 0;
        for (int i : {0, 1, 8, 9})
            sum += dac_to_8bit(uint8_t(by * 16 + bx * 2 + i));
        uint32_t v = uint32_t((sum + 2) / 4);
        return v << 16 | v << 8 | v;
    };
    for (int cx = 0; cx < 4; cx++) {
        EXPECT_EQ(cells[size_t(cx)].upper, block(cx, 0)) << cx;
        EXPECT_EQ(cells[size_t(cx)].lower, block(cx, 1)) << cx;
        EXPECT_EQ(cells[size_t(4 + cx)].upper, block(cx, 2)) << cx;
        // The fourth pixel row lies past pixel_rows and must stay black.
        EXPECT_EQ(cells[size_t(4 + cx)].lower, 0u) << cx;
    }
}

TEST(TermCells, AThinLineAndASingleStarSurviveAnEightyColumnTerminal)
{
    screen_image s;
    s.width = 320;
    s.height = 200;
    s.pixels.assign(320 * 200, 0);
    s.palette[15][0] = s.palette[15][1] = s.palette[15][2] = 63;
    for (int x = 0; x < 320; x++)
        s.pixels[101 * 320 + size_t(x)] = 15;  // a line between two sampled rows
    s.pixels[33 * 320 + 17] = 15;              // a star off every sampled column
    term_fit fit = term_fit_picture(80, 24, 320, 200, false);
    ASSERT_GT(fit.cols, 0);
    // The picture has to be shrunk for the test to mean anything; at full size no pixel could be
    // skipped.
    ASSERT_LT(fit.cols, 320);
    std::vector<term_cell> cells;
    term_cells(s, fit, cells);
    auto lit = [&](int x, int y) {  // the half cell over screen pixel (x, y)
        // With the 58 × 44 fit, the star at (17, 33) falls in column 3 and pixel row 7, which is
        // the lower half of row 3.
        int cx = int(long(x) * fit.cols / 320), p = int(long(y) * fit.pixel_rows / 200);
        const term_cell& c = cells[size_t(p / 2 * fit.cols + cx)];
        return p % 2 ? c.lower : c.upper;
    };
    for (int x = 0; x < 320; x += 7)
        EXPECT_NE(lit(x, 101), 0u) << "the line vanished at x " << x;
    EXPECT_NE(lit(17, 33), 0u) << "the star vanished";
    // Away from the line and the star the picture stays black, so lighting every cell would not
    // pass.
    EXPECT_EQ(lit(200, 150), 0u);
}

// A terminal that understands what term_draw writes: cursor moves, 24-bit colours and
// the two characters, counting the cells written.
struct model_terminal {
    int cols, rows;
    std::vector<term_cell> screen;
    // Tells a cell that was never written from one written in black.
    std::vector<bool> set;
    int writes = 0, moves = 0;
    // Counted from 0, while the cursor sequences count from 1.
    int cursor_row = 0, cursor_col = 0;
    uint32_t fg = 0xAAAAAA, bg = 0;

    model_terminal(int c, int r) : cols(c), rows(r), screen(size_t(c * r)), set(size_t(c * r)) {}

    // Cursor, colours and screen carry over from one call to the next, so an update can be applied
    // on top of the frame before it. A failed ASSERT leaves only this function; callers must check
    // HasFatalFailure afterwards.
    void apply(const std::string& out)
    {
        size_t i = 0;
        while (i < out.size()) {
            if (out[i] == '\x1b') {
                ASSERT_EQ(out[i + 1], '[');
                size_t j = i + 2;
                // Starting with one 0 makes a missing parameter count as 0, so ESC [ m is a reset.
                std::vector<int> params{0};
                // A sequence cut off at the end of the output stops here on the string's
                // terminating NUL and then fails the check for 'm'.
                while ((out[j] >= '0' && out[j] <= '9') || out[j] == ';') {
                    if (out[j] == ';')
                        params.push_back(0);
                    else
                        params.back() = params.back() * 10 + (out[j] - '0');
                    j++;
                }
                if (out[j] == 'H') {
                    cursor_row = params[0] - 1;
                    cursor_col = params[1] - 1;
                    moves++;
                } else {
                    ASSERT_EQ(out[j], 'm');
                    for (size_t p = 0; p < params.size(); p++) {
                        if (params[p] == 0) {
                            fg = 0xAAAAAA;
                            bg = 0;
                        } else {
                            ASSERT_TRUE(params[p] == 38 || params[p] == 48);
                            ASSERT_EQ(params[p + 1], 2);
                            uint32_t rgb = uint32_t(params[p + 2]) << 16 |
                                           uint32_t(params[p + 3]) << 8 | uint32_t(params[p + 4]);
                            (params[p] == 38 ? fg : bg) = rgb;
                            // A colour takes five parameters, as in 38;2;255;0;0 for a red
                            // foreground; with the loop's own step this passes all five.
                            p += 4;
                        }
                    }
                }
                i = j + 1;
                continue;
            }
            bool half = out.compare(i, 3, "\u2580") == 0;
            ASSERT_TRUE(half || out[i] == ' ') << "unexpected byte " << int(out[i]);
            ASSERT_LT(cursor_row, rows);
            // The column may stand one past the edge after a row's last cell, but writing there
            // fails: the model does not wrap lines.
            ASSERT_LT(cursor_col, cols);
            size_t at = size_t(cursor_row * cols + cursor_col);
            // The half block shows the foreground above and the background below; a space shows
            // the background in both halves.
            screen[at] = {half ? fg : bg, bg};
            set[at] = true;
            writes++;
            cursor_col++;
            i += half ? 3 : 1;
        }
    }
};

TEST(TermDraw, OnlyChangedCellsAreWrittenAndTheResultIsTheNewFrame)
{
    const int cols = 30, rows = 12;
    term_fit fit{5, 1, 20, 8, 16};
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(7);
    const uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x123456, 0xFFFFFF};
    auto any = [&] { return colours[random() % 5]; };
    std::vector<term_cell> frame(size_t(fit.cols * fit.rows));
    for (term_cell& c : frame)
        c = {any(), any()};

    model_terminal term(cols, rows);
    std::string out;
    // Without a previous frame every cell of the picture is drawn, 20 × 8 = 160 writes.
    term_draw(nullptr, frame, fit, out);
    term.apply(out);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(term.writes, fit.cols * fit.rows);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            // Cells around the picture must stay untouched, not merely blank.
            bool inside = r >= fit.top && r < fit.top + fit.rows && c >= fit.left &&
                          c < fit.left + fit.cols;
            EXPECT_EQ(term.set[size_t(r * cols + c)], inside) << r << "," << c;
            if (inside) {
                EXPECT_EQ(term.screen[size_t(r * cols + c)],
                          frame[size_t((r - fit.top) * fit.cols + c - fit.left)]);
            }
        }
    // One move a row: the cells of a row follow each other.
    EXPECT_EQ(term.moves, fit.rows);
    // The colours are reset at the end, so that text written next does not take on the last
    // cell's.
    EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");

    for (int round = 0; round < 20; round++) {
        std::vector<term_cell> next = frame;
        int changed = 0;
        for (term_cell& c : next)
            if (random() % 7 == 0) {
                term_cell before = c;
                c = {any(), any()};
                // A cell picked for change can draw its old colours again, and then it must not be
                // written.
                changed += !(c == before);
            }
        term.writes = 0;
        out.clear();
        term_draw(&frame, next, fit, out);
        term.apply(out);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(term.writes, changed) << "round " << round;
        // The model still holds the earlier frames, so this also catches a changed cell that was
        // left out.
        for (int r = 0; r < fit.rows; r++)
            for (int c = 0; c < fit.cols; c++)
                ASSERT_EQ(term.screen[size_t((r + fit.top) * cols + c + fit.left)],
                          next[size_t(r * fit.cols + c)])
                    << "round " << round << " cell " << r << "," << c;
        frame = next;
    }

    // Equal frames give no bytes at all, not even the closing reset.
    out.clear();
    term_draw(&frame, frame, fit, out);
    EXPECT_EQ(out, "");
}

// The width counts characters and not bytes: "não" is four bytes but fits three columns. A
// carriage return starts its line over, a tab becomes one blank, other controls are dropped, and a
// final newline opens no further line.
TEST(TermText, LastLinesCutToTheWidthWithoutControls)
{
    struct row {
        const char* text;
        int rows, cols;
        std::vector<std::string> want;
    };
    const row rows[] = {
        {"one\ntwo\nthree\n", 2, 80, {"two", "three"}},
        {"\nO arquivo fundo.bmp n\xC3\xA3o \xC3\xA9 um BMP", 2, 80,
         {"", "O arquivo fundo.bmp n\xC3\xA3o \xC3\xA9 um BMP"}},
        {"n\xC3\xA3o \xC3\xA9", 1, 3, {"n\xC3\xA3o"}},
        {"progress 10%\rprogress 99%", 1, 80, {"progress 99%"}},
        {"a\x1b[2J\x07\tb", 1, 80, {"a[2J b"}},
        {"", 2, 80, {}},
        {"text", 0, 80, {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(term_text_lines(r.text, r.rows, r.cols), r.want) << r.text;
}

}  // namespace
