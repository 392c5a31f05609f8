// text_render.cpp -- PSF console fonts, and the text screen drawn as the VGA showed it
#include "platform/host/text_render.h"

#include <cstring>
#include <vector>

#include "platform/console.h"

extern const unsigned char text_font_psf[];
extern const std::size_t text_font_psf_size;

namespace {

// What codes 00h..1Fh and 7Fh show on the screen (the console's output never puts them
// there as characters, but a font's table names them so).
constexpr char32_t low_symbols[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t house = 0x2302;

// The code point of the first UTF-8 character at `p` (within `end`), moving `p` past it;
// U+FFFD for a broken one.
char32_t utf8_next(const uint8_t*& p, const uint8_t* end)
{
    uint8_t b = *p++;
    int more = b < 0x80           ? 0
               : (b & 0xE0) == 0xC0 ? 1
               : (b & 0xF0) == 0xE0 ? 2
               : (b & 0xF8) == 0xF0 ? 3
                                    : -1;
    if (more < 0)
        return 0xFFFD;
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int i = 0; i < more; i++) {
        if (p == end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        c = c << 6 | (*p++ & 0x3F);
    }
    return c;
}

char32_t cp850_code_point(int code)
{
    if (code < 0x20)
        return low_symbols[code];
    if (code == 0x7F)
        return house;
    std::string_view utf8 = cp850_to_utf8(static_cast<unsigned char>(code));
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    return utf8_next(p, p + utf8.size());
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool text_font_read(const uint8_t* data, size_t size, text_font& font, std::string& error)
{
    size_t glyph_count = 0, glyph_bytes = 0, header = 0;
    bool has_table = false, psf2 = false;
    if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        // PSF 1: mode bit 0 gives 512 glyphs, bits 1 and 2 a Unicode table; 8 dots wide.
        header = 4;
        glyph_count = data[2] & 0x01 ? 512 : 256;
        has_table = (data[2] & 0x06) != 0;
        glyph_bytes = data[3];
        if (glyph_bytes != text_cell_height) {
            error = "the font is 8 x " + std::to_string(glyph_bytes) + ", not 8 x 16";
            return false;
        }
    } else if (size >= 32 && le32(data) == 0x864AB572u) {
        psf2 = true;
        header = le32(data + 8);
        has_table = le32(data + 12) & 1;
        glyph_count = le32(data + 16);
        glyph_bytes = le32(data + 20);
        uint32_t height = le32(data + 24), width = le32(data + 28);
        if (width != 8 || height != uint32_t(text_cell_height) || glyph_bytes != height) {
            error = "the font is " + std::to_string(width) + " x " + std::to_string(height) +
                    ", not 8 x 16";
            return false;
        }
    } else {
        error = "not a PSF console font";
        return false;
    }
    if (header > size || glyph_count > (size - header) / glyph_bytes ||
        (!has_table && glyph_count < 256)) {
        error = "the font file is cut short";
        return false;
    }
    const uint8_t* glyphs = data + header;
    std::memset(font.glyphs, 0, sizeof font.glyphs);
    if (!has_table) {
        std::memcpy(font.glyphs, glyphs, sizeof font.glyphs);
        return true;
    }

    // The table: for each glyph in turn, the characters it shows, up to a terminator (in
    // PSF 1 16-bit units ending in FFFFh, in PSF 2 UTF-8 ending in FFh); a sequence of
    // combining characters (from FFFEh, or FEh) names no single character.
    std::vector<char32_t> glyph_of_code;  // pairs: code point, glyph
    const uint8_t* p = glyphs + glyph_count * glyph_bytes;
    const uint8_t* end = data + size;
    for (size_t g = 0; g < glyph_count && p < end; g++) {
        bool in_sequence = false;
        while (p < end) {
            char32_t c;
            if (!psf2) {
                if (end - p < 2)
                    return error = "the font's table is cut short", false;
                c = char32_t(p[0] | p[1] << 8);
                p += 2;
                if (c == 0xFFFF)
                    break;
                if (c == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            } else {
                if (*p == 0xFF) {
                    p++;
                    break;
                }
                if (*p == 0xFE) {
                    p++;
                    in_sequence = true;
                    continue;
                }
                c = utf8_next(p, end);
            }
            if (!in_sequence) {
                glyph_of_code.push_back(c);
                glyph_of_code.push_back(char32_t(g));
            }
        }
    }
    for (int code = 0; code < 256; code++) {
        char32_t want = cp850_code_point(code);
        for (size_t i = 0; i + 1 < glyph_of_code.size(); i += 2)
            if (glyph_of_code[i] == want) {
                std::memcpy(font.glyphs[code], glyphs + glyph_of_code[i + 1] * glyph_bytes,
                            text_cell_height);
                break;
            }
    }
    return true;
}

const text_font& text_font_builtin()
{
    static const text_font font = [] {
        text_font f{};
        std::string error;
        // The build checked the font; a failure here leaves the glyphs blank.
        text_font_read(text_font_psf, text_font_psf_size, f, error);
        return f;
    }();
    return font;
}

void text_blink_at(long long ms, bool& cursor_shown, bool& blink_shown)
{
    long long frame = ms * 70 / 1000;
    cursor_shown = frame / 8 % 2 == 0;
    blink_shown = frame / 16 % 2 == 0;
}

int text_blink_next(long long ms)
{
    // The cursor changes every 8 frames, and the characters' blink with it.
    long long frame = ms * 70 / 1000;
    long long next = (frame / 8 + 1) * 8;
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
            const uint8_t* cell = view.cells + (row * text_columns + col) * 2;
            uint8_t code = cell[0], attr = cell[1];
            uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
            bool shown = !(attr & 0x80) || view.blink_shown;
            bool line_drawing = code >= 0xC0 && code <= 0xDF;
            bool cursor =
                view.cursor_shown && row == view.cursor_row && col == view.cursor_column;
            for (int y = 0; y < text_cell_height; y++) {
                uint8_t bits = shown ? font.glyphs[code][y] : 0;
                uint16_t dots = uint16_t(bits << 1 | (line_drawing ? bits & 1 : 0));  // 9 dots
                if (cursor && (y == 13 || y == 14))
                    dots = 0x1FF;
                size_t line = size_t(row * text_cell_height + y) * size_t(out.width);
                uint8_t* px = &out.pixels[line + size_t(col * text_cell_width)];
                for (int x = 0; x < text_cell_width; x++)
                    px[x] = dots >> (8 - x) & 1 ? fg : bg;
            }
        }
}
