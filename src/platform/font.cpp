// font.cpp -- PSF console fonts read into code page 850 order; the built-in 8 × 8 font
#include "platform/font.h"

#include <cstring>
#include <vector>

#include "platform/cp850.h"

extern const unsigned char graphics_font_psf[];
extern const std::size_t graphics_font_psf_size;

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool font_read_psf(const uint8_t* data, size_t size, int height, uint8_t* glyphs_out,
                   std::string& error)
{
    size_t glyph_count = 0, glyph_bytes = 0, header = 0;
    bool has_table = false, psf2 = false;
    if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        // PSF 1: mode bit 0 gives 512 glyphs, bits 1 and 2 a Unicode table; 8 dots wide.
        header = 4;
        glyph_count = data[2] & 0x01 ? 512 : 256;
        has_table = (data[2] & 0x06) != 0;
        glyph_bytes = data[3];
        if (glyph_bytes != size_t(height)) {
            error = "the font is 8 x " + std::to_string(glyph_bytes) + ", not 8 x " +
                    std::to_string(height);
            return false;
        }
    } else if (size >= 32 && le32(data) == 0x864AB572u) {
        psf2 = true;
        header = le32(data + 8);
        has_table = le32(data + 12) & 1;
        glyph_count = le32(data + 16);
        glyph_bytes = le32(data + 20);
        uint32_t rows = le32(data + 24), width = le32(data + 28);
        if (width != 8 || rows != uint32_t(height) || glyph_bytes != rows) {
            error = "the font is " + std::to_string(width) + " x " + std::to_string(rows) +
                    ", not 8 x " + std::to_string(height);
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
    size_t bytes = size_t(height);
    std::memset(glyphs_out, 0, 256 * bytes);
    if (!has_table) {
        std::memcpy(glyphs_out, glyphs, 256 * bytes);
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
        char32_t want = cp850_glyph(static_cast<unsigned char>(code));
        for (size_t i = 0; i + 1 < glyph_of_code.size(); i += 2)
            if (glyph_of_code[i] == want) {
                std::memcpy(glyphs_out + size_t(code) * bytes,
                            glyphs + glyph_of_code[i + 1] * glyph_bytes, bytes);
                break;
            }
    }
    return true;
}

const font_8x8_glyphs& font_8x8()
{
    static const auto glyphs = [] {
        struct {
            font_8x8_glyphs g;
        } f{};
        std::string error;
        // A font that cannot be read leaves the glyphs blank (the tests read this one).
        font_read_psf(graphics_font_psf, graphics_font_psf_size, 8, &f.g[0][0], error);
        return f;
    }();
    return glyphs.g;
}
