// text_test.cpp -- text mode as the window draws it: PSF fonts, cells, the cursor, blinking
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/console.h"
#include "platform/host/screen_seen.h"
#include "platform/host/text_render.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace {

// A PSF 1 font of 256 glyphs: glyph g has every row g; with `table`, its Unicode table.
std::vector<uint8_t> psf1(bool with_table, const std::vector<std::vector<uint16_t>>& table = {})
{
    std::vector<uint8_t> f = {0x36, 0x04, uint8_t(with_table ? 0x02 : 0x00), 16};
    for (int g = 0; g < 256; g++)
        f.insert(f.end(), 16, uint8_t(g));
    if (with_table)
        for (int g = 0; g < 256; g++) {
            if (size_t(g) < table.size())
                for (uint16_t u : table[size_t(g)])
                    f.insert(f.end(), {uint8_t(u), uint8_t(u >> 8)});
            f.insert(f.end(), {0xFF, 0xFF});
        }
    return f;
}

void put32(std::vector<uint8_t>& f, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        f.push_back(uint8_t(v >> (8 * i)));
}

// A PSF 2 font of `count` glyphs, glyph g with every row g + 1, and a UTF-8 table.
std::vector<uint8_t> psf2(uint32_t count, uint32_t width, uint32_t height,
                          const std::vector<std::string>& table)
{
    std::vector<uint8_t> f;
    put32(f, 0x864AB572u);
    put32(f, 0);
    put32(f, 32);
    put32(f, 1);  // a Unicode table follows
    put32(f, count);
    put32(f, height * ((width + 7) / 8));
    put32(f, height);
    put32(f, width);
    for (uint32_t g = 0; g < count; g++)
        f.insert(f.end(), height * ((width + 7) / 8), uint8_t(g + 1));
    for (uint32_t g = 0; g < count; g++) {
        if (g < table.size())
            f.insert(f.end(), table[g].begin(), table[g].end());
        f.push_back(0xFF);
    }
    return f;
}

bool read(const std::vector<uint8_t>& bytes, text_font& font, std::string& error)
{
    return text_font_read(bytes.data(), bytes.size(), font, error);
}

TEST(TextFont, BothPsfVersionsComeOutInCodePage850Order)
{
    text_font font;
    std::string error;
    // Without a table the glyphs are taken in order.
    ASSERT_TRUE(read(psf1(false), font, error)) << error;
    for (int c = 0; c < 256; c++)
        ASSERT_EQ(font.glyphs[c][5], c) << c;

    // With one, each code takes the glyph that shows its character; a sequence names none.
    ASSERT_TRUE(read(psf1(true, {{'A', 0x00C1}, {0x2588}, {0xFFFE, 'e', 0x0301}, {0x00E9}}),
                     font, error)) << error;
    EXPECT_EQ(font.glyphs['A'][0], 0);
    EXPECT_EQ(font.glyphs[0xB5][0], 0);  // Á
    EXPECT_EQ(font.glyphs[0xDB][0], 1);  // █
    EXPECT_EQ(font.glyphs[0x82][0], 3);  // é
    EXPECT_EQ(font.glyphs['e'][0], 0);   // not in the font: blank
    EXPECT_EQ(font.glyphs['e'][15], 0);

    // a; ç and Ç; ╔; and c only as part of a sequence.
    std::vector<std::string> table = {"a", "\xC3\xA7\xC3\x87", "\xE2\x95\x94", "\x01\xFE" "c"};
    ASSERT_TRUE(read(psf2(4, 8, 16, table), font, error)) << error;
    EXPECT_EQ(font.glyphs['a'][3], 1);
    EXPECT_EQ(font.glyphs[0x87][3], 2);  // ç
    EXPECT_EQ(font.glyphs[0x80][3], 2);  // Ç
    EXPECT_EQ(font.glyphs[0xC9][3], 3);  // ╔
    EXPECT_EQ(font.glyphs['c'][3], 0);   // only in a sequence
}

TEST(TextFont, WhatIsNotAnEightBySixteenFontIsRefused)
{
    text_font font;
    std::string error;
    std::vector<uint8_t> short_psf1 = psf1(false);
    short_psf1.resize(4 + 100 * 16);
    std::vector<uint8_t> psf1_8x14 = psf1(false);
    psf1_8x14[3] = 14;
    struct row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    } rows[] = {
        {"empty", {}, "not a PSF"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF"},
        {"cut short", short_psf1, "cut short"},
        {"8 x 14", psf1_8x14, "8 x 14"},
        {"9 x 16", psf2(256, 9, 16, {}), "9 x 16"},
        {"8 x 8", psf2(256, 8, 8, {}), "8 x 8"},
    };
    for (const row& r : rows) {
        error.clear();
        EXPECT_FALSE(read(r.bytes, font, error)) << r.name;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.name << ": " << error;
    }
}

TEST(TextFont, TheBuiltInFontsAreCodePage850)
{
    // The window's 8 × 16 font and the 8 × 8 one of mode 13h.
    struct row {
        const char* name;
        const uint8_t* glyphs;
        int height, half;  // ▀ fills rows 0..half-1
    } fonts[] = {
        {"8 x 16", &text_font_builtin().glyphs[0][0], 16, 7},
        {"8 x 8", &font_8x8()[0][0], 8, 4},
    };
    for (const row& f : fonts) {
        auto glyph = [&](int code) { return f.glyphs + code * f.height; };
        auto rows = [&](int code, int from, int to, uint8_t want) {
            for (int y = from; y < to; y++)
                if (glyph(code)[y] != want)
                    return false;
            return true;
        };
        int h = f.height;
        EXPECT_TRUE(rows(0xDB, 0, h, 0xFF)) << f.name;                                // █
        EXPECT_TRUE(rows(0xDF, 0, f.half, 0xFF) && rows(0xDF, f.half, h, 0)) << f.name;  // ▀
        EXPECT_TRUE(rows(0xDC, 0, f.half, 0) && rows(0xDC, f.half, h, 0xFF)) << f.name;  // ▄
        EXPECT_TRUE(rows(' ', 0, h, 0)) << f.name;
        EXPECT_FALSE(rows('A', 0, h, 0)) << f.name;
        // é is e with an accent above: the same lower rows, more ink above them.
        EXPECT_EQ(std::memcmp(glyph(0x82) + h / 2, glyph('e') + h / 2, size_t(h / 2)), 0) << f.name;
        EXPECT_NE(std::memcmp(glyph(0x82), glyph('e'), size_t(h / 2)), 0) << f.name;
        // Code page 850 puts Á at B5h, where 437 has a line from top to bottom (as at B4h).
        EXPECT_EQ(glyph(0xB4)[h - 1], 0x18) << f.name;
        EXPECT_EQ(glyph(0xB5)[h - 1], 0) << f.name;
        EXPECT_NE(glyph(0xB5)[0], 0) << f.name;
    }
}

// A screen of blanks in grey on black, with a font whose every glyph has its first and
// eighth dots set on every row.
struct screen {
    uint8_t cells[80 * 25 * 2];
    text_font font;
    uint8_t dac[256][3];
    screen()
    {
        for (int i = 0; i < 80 * 25; i++) {
            cells[2 * i] = ' ';
            cells[2 * i + 1] = 0x07;
        }
        std::memset(font.glyphs, 0x81, sizeof font.glyphs);
        std::memset(font.glyphs[' '], 0, 16);
        for (int i = 0; i < 256; i++)
            for (int c = 0; c < 3; c++)
                dac[i][c] = uint8_t((i * 3 + c) & 63);
    }
    void put(int row, int col, uint8_t code, uint8_t attr)
    {
        cells[(row * 80 + col) * 2] = code;
        cells[(row * 80 + col) * 2 + 1] = attr;
    }
    screen_image render(int cursor_row, int cursor_col, bool cursor_shown, bool blink_shown)
    {
        screen_image out;
        text_render({cells, cursor_row, cursor_col, cursor_shown, blink_shown}, font, dac, out);
        return out;
    }
};

// One cell's row of nine dots as colour indices, '0'..'f'.
std::string dots(const screen_image& s, int row, int col, int y)
{
    std::string out;
    for (int x = 0; x < 9; x++)
        out += "0123456789abcdef"[s.pixels[size_t(row * 16 + y) * 720 + size_t(col * 9 + x)]];
    return out;
}

TEST(TextRender, NineDotCellsInTheAttributesColours)
{
    screen s;
    // code, attribute, and a row of the cell as drawn
    struct row {
        uint8_t code, attr;
        const char* dots;
    } rows[] = {
        {'A', 0x1E, "e111111e1"},   // yellow on blue; the ninth column is background
        {0xBF, 0x07, "700000070"},  // just below the line-drawing codes
        {0xC0, 0x07, "700000077"},  // C0h..DFh: the ninth column repeats the eighth
        {0xDF, 0x4F, "f444444ff"},
        {0xE0, 0x07, "700000070"},  // just above them
        {'B', 0xF9, "977777797"},   // bit 7 blinks; it does not brighten the background
    };
    for (size_t i = 0; i < std::size(rows); i++)
        s.put(3, int(i), rows[i].code, rows[i].attr);
    screen_image img = s.render(0, 0, false, true);
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 400);
    EXPECT_EQ(std::memcmp(img.palette, s.dac, sizeof s.dac), 0);
    for (size_t i = 0; i < std::size(rows); i++)
        for (int y = 0; y < 16; y++)
            ASSERT_EQ(dots(img, 3, int(i), y), rows[i].dots) << "cell " << i << " row " << y;
    // Blinking characters vanish in the other half of the blink; the rest stay.
    img = s.render(0, 0, false, false);
    EXPECT_EQ(dots(img, 3, 5, 4), "777777777");
    EXPECT_EQ(dots(img, 3, 0, 4), "e111111e1");
}

TEST(TextRender, TheCursorIsScanLinesThirteenAndFourteenWhenShown)
{
    screen s;
    s.put(12, 40, 'x', 0x2A);
    for (bool shown : {true, false}) {
        screen_image img = s.render(12, 40, shown, true);
        for (int y = 0; y < 16; y++) {
            bool line = shown && (y == 13 || y == 14);
            EXPECT_EQ(dots(img, 12, 40, y), line ? "aaaaaaaaa" : "a222222a2") << y;
        }
        EXPECT_EQ(dots(img, 12, 41, 13), "000000000");  // the cell beside: blank
    }
}

TEST(TextRender, BlinksFollowTheSeventyHertzRefresh)
{
    // ms: the cursor's and the characters' halves, and the time to the next change
    struct row {
        long long ms;
        bool cursor, chars;
        int next;
    } rows[] = {
        {0, true, true, 115},      // 8 frames are 114.3 ms
        {114, true, true, 1},
        {115, false, true, 114},
        {229, true, false, 114},   // frame 16: the cursor is back, the characters go
        {458, true, true, 114},    // frame 32
    };
    for (const row& r : rows) {
        bool cursor, chars;
        text_blink_at(r.ms, cursor, chars);
        EXPECT_EQ(cursor, r.cursor) << r.ms;
        EXPECT_EQ(chars, r.chars) << r.ms;
        EXPECT_EQ(text_blink_next(r.ms), r.next) << r.ms;
    }
}

}  // namespace

// The text screen as the stand-in PC holds it: what the console wrote at B800h (a tab to
// the next multiple of eight), the BIOS cursor after it; a screenshot in one phase of the
// blinks, whenever it is taken, and a graphics screen as it is.
TEST(TextRender, TheScreenFromTheStandInPcAndItsScreenshot)
{
    pc_reset();
    console_to_screen("a\tb");
    uint8_t* cells = pc_linear(uint32_t(pc_text_segment) << 4);
    cells[2 * 20 + 1] = 0x8E;  // a blinking yellow cell on the first row
    cells[2 * 20] = 'Z';
    screen_image hidden;
    screen_text(hidden, 229);  // the cursor shown, the blinking characters not
    EXPECT_NE(dots(hidden, 0, 0, 8), "000000000") << "'a' in the first cell";
    for (int column = 1; column < 8; column++)
        EXPECT_EQ(dots(hidden, 0, column, 8), "000000000") << "the tab's blank " << column;
    EXPECT_NE(dots(hidden, 0, 8, 8), "000000000") << "'b' after the tab, in column 8";
    EXPECT_EQ(dots(hidden, 0, 9, 13), "777777777") << "the cursor after 'b'";
    EXPECT_EQ(dots(hidden, 0, 20, 8), "000000000") << "the blinking cell in its off half";

    std::vector<std::vector<uint8_t>> shots;
    for (long long ms : {0, 115, 229, 343}) {
        screen_image shown, shot;
        screen_text(shown, ms);
        screen_shot(shown, shot);
        EXPECT_TRUE(shot.text);
        EXPECT_EQ(dots(shot, 0, 9, 13), "777777777") << ms;
        EXPECT_NE(dots(shot, 0, 20, 8), "000000000") << ms;
        shots.push_back(shot.pixels);
    }
    for (const auto& shot : shots)
        EXPECT_EQ(shot, shots[0]);

    screen_image graphics, shot;
    graphics.width = 2;
    graphics.height = 1;
    graphics.pixels = {3, 4};
    graphics.palette[3][0] = 63;
    screen_shot(graphics, shot);
    EXPECT_EQ(shot.pixels, graphics.pixels);
    EXPECT_FALSE(shot.text);
    EXPECT_EQ(shot.palette[3][0], 63);
}
