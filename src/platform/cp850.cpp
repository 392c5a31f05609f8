// cp850.cpp -- the code page 850 table, and the symbols that its control codes show
#include "platform/cp850.h"

#include <array>

namespace {

// Code page 850, 80h..FFh.
constexpr const char* cp850_high[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "ø", "£", "Ø", "×", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "®", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "Á", "Â", "À", "©", "╣", "║", "╗", "╝", "¢", "¥", "┐",
    "└", "┴", "┬", "├", "─", "┼", "ã", "Ã", "╚", "╔", "╩", "╦", "╠", "═", "╬", "¤",
    "ð", "Ð", "Ê", "Ë", "È", "ı", "Í", "Î", "Ï", "┘", "┌", "█", "▄", "¦", "Ì", "▀",
    "Ó", "ß", "Ô", "Ò", "õ", "Õ", "µ", "þ", "Þ", "Ú", "Û", "Ù", "ý", "Ý", "¯", "´",
    "\u00AD", "±", "‗", "¾", "¶", "§", "÷", "¸", "°", "¨", "·", "¹", "³", "²", "■", "\u00A0",
};

// What codes 00h..1Fh and 7Fh show on the screen (the console's output never puts them
// there as characters, but a font's table names them so).
constexpr char32_t low_symbols[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// 7Fh lies outside the 32 entries of the table above, so its symbol stands alone.
constexpr char32_t house = 0x2302;

}  // namespace

// The lead byte is read before `end` is looked at, so the caller must pass at least one byte.
char32_t utf8_next(const uint8_t*& p, const uint8_t* end)
{
    uint8_t b = *p++;
    // Counts the continuation bytes that the lead byte announces; -1 marks a byte that cannot
    // start a character, and `p` has then moved past that byte alone.
    int more = b < 0x80           ? 0
               : (b & 0xE0) == 0xC0 ? 1
               : (b & 0xF0) == 0xE0 ? 2
               : (b & 0xF8) == 0xF0 ? 3
                                    : -1;
    if (more < 0)
        return 0xFFFD;
    // The mask keeps the lead byte's payload bits. For E2 94 80, `more` is 2 and the mask 0Fh,
    // leaving 2; the loop then makes 94h and 2500h.
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int i = 0; i < more; i++) {
        // The offending byte is not consumed, so the next call starts at it.
        if (p == end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        c = c << 6 | (*p++ & 0x3F);
    }
    return c;
}

std::string_view cp850_to_utf8(unsigned char c)
{
    // 00h..7Fh are themselves.
    static constexpr auto ascii = [] {
        // Built at compile time with static storage, so the views returned into it stay valid
        // after the call.
        std::array<char, 128> a{};
        for (int i = 0; i < 128; i++)
            a[size_t(i)] = char(i);
        return a;
    }();
    if (c >= 0x80)
        return cp850_high[c - 0x80];
    // The explicit length makes 00h a view of one character rather than an empty one.
    return {&ascii[c], 1};
}

char32_t cp850_glyph(unsigned char c)
{
    if (c < 0x20)
        return low_symbols[c];
    if (c == 0x7F)
        return house;
    std::string_view utf8 = cp850_to_utf8(c);
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    // Only the local `p` moves; each table entry holds a single character, so one decoding step is
    // enough.
    return utf8_next(p, p + utf8.size());
}
