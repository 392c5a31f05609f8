// cp850.h -- code page 850 against Unicode: the characters that the console writes and that
// the fonts' glyphs show, below both the font and the console
#pragma once

#include <cstdint>
#include <string_view>

// The UTF-8 form of one code page 850 character; 00h..7Fh are themselves.
std::string_view cp850_to_utf8(unsigned char c);
// The character that code `c` shows on the screen: as `cp850_to_utf8`, except that the
// control codes 00h..1Fh and 7Fh show their symbols (smiling faces, arrows, a house).
char32_t cp850_glyph(unsigned char c);
// The code point of the first UTF-8 character at `p` (within `end`), moving `p` past it;
// U+FFFD for a broken one.
char32_t utf8_next(const uint8_t*& p, const uint8_t* end);
