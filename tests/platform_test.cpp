// platform_test.cpp -- key scripts, kbhit/getch and their polls, the console encodings and
// the console's text on the text and graphics screens
#include <algorithm>
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "platform/bios.h"
#include "platform/conio.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/font.h"
#include "platform/notice.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

namespace {

std::vector<key_step> parse_ok(const std::string& text)
{
    std::vector<key_step> steps;
    std::string error;
    EXPECT_TRUE(keyscript_parse(text, steps, error)) << text << ": " << error;
    return steps;
}

std::vector<int> codes(const std::string& text)
{
    std::vector<int> out;
    for (auto& s : parse_ok(text))
        out.push_back(s.code < 0 ? -s.pause - 1000 : s.code);
    return out;
}

TEST(KeyScript, EveryTokenKind)
{
    struct { const char* script; std::vector<int> codes; } cases[] = {
        {"t T + - a # ~", {116, 84, 43, 45, 97, 35, 126}},
        {"esc enter space tab backspace", {27, 13, 32, 9, 8}},
        {"up down left right", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"home end pgup pgdn ins del", {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
        {"f1 f10 f11 f12", {0, 59, 0, 68, 0, 133, 0, 134}},
        {"#0 #255 #43", {0, 255, 43}},
        {"~3 a ~0 b", {-1003, 97, 98}},
        {"  \n\t a\n", {97}},
        {"", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(codes(c.script), c.codes) << "'" << c.script << "'";
}

TEST(KeyScript, BadTokenIsNamed)
{
    for (const char* bad : {"ab", "#256", "#-1", "~x", "~-2", "f13", "ESC", "#x"}) {
        std::vector<key_step> steps;
        std::string error;
        EXPECT_FALSE(keyscript_parse(std::string("a ") + bad + " b", steps, error)) << bad;
        EXPECT_NE(error.find(std::string("'") + bad + "'"), std::string::npos) << error;
    }
}

class Keyboard : public PcTest {};

TEST_F(Keyboard, PausesHoldKbhitButNotGetch)
{
    keyboard_use_script(parse_ok("~2 a ~3 b"));
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b') << "getch skips a pending pause";
}

TEST_F(Keyboard, UsedUpScriptIsEscForever)
{
    keyboard_use_script(parse_ok("up"));
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 72);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(getch(), 27);
    }
    EXPECT_EQ(getch(), 27);
}

TEST_F(Keyboard, HostKeysAndEndOfInput)
{
    keyboard_push('x');
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(kbhit(), 0);
    keyboard_end_input();
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 27);
}

// What the log of a run writes, read back, is what the program read: the same codes at
// the same kbhit calls.
TEST_F(Keyboard, LoggedKeysReplayTheSameCallsAndWriteBackTheScript)
{
    keyboard_push('t');
    keyboard_push(0);
    keyboard_push(72);
    keyboard_push(0);  // a 0 before a code that names no extended key stays two codes
    keyboard_push(7);
    keyboard_push(' ');
    keyboard_log_keys();
    std::vector<int> seen;
    auto run = [&] {
        seen.push_back(getch());               // the prompt: no poll before it
        for (int i = 0; i < 2; i++) seen.push_back(kbhit());
        seen.push_back(getch());
        seen.push_back(getch());
        for (int i = 0; i < 3; i++) seen.push_back(kbhit());
        seen.push_back(getch());
        seen.push_back(getch());
        seen.push_back(getch());
        seen.push_back(kbhit());
        seen.push_back(kbhit());
        seen.push_back(getch());
    };
    run();
    std::vector<int> played = seen;
    std::string script = keyscript_format(keyboard_logged_keys());
    EXPECT_EQ(script, "t up #0 #7 space ~2 esc\n") << "no kbhit finds nothing before a key";
    seen.clear();
    keyboard_use_script(parse_ok(script));
    run();
    EXPECT_EQ(seen, played);
}

TEST_F(Keyboard, LoggedPausesAndEveryCodeWriteBackAsTheyWereRead)
{
    std::vector<key_step> steps;
    for (int code = 0; code < 256; code++) {
        steps.push_back({code, 0});
        steps.push_back({-1, code + 1});
    }
    std::string script = keyscript_format(steps);
    for (size_t start = 0, end; start < script.size(); start = end + 1) {
        end = script.find('\n', start);
        EXPECT_LE(end - start, 80u) << script.substr(start, end - start);
    }
    // A 0 followed by a scan code reads back as the same two codes.
    EXPECT_EQ(parse_ok(script), steps);
}

int polls, kbhit_polls;
void count_poll(bool from_kbhit)
{
    polls++;
    kbhit_polls += from_kbhit;
}

// The recorder writes at every poll: a kbhit, or a getch that does more than fetch the
// key that kbhit reported.
TEST_F(Keyboard, PollsAreKbhitsAndGetchesThatLook)
{
    keyboard_use_script(parse_ok("~1 a b c"));
    keyboard_on_poll = count_poll;
    polls = kbhit_polls = 0;
    kbhit();  // pause: no key
    getch();  // looks by itself: a poll
    EXPECT_EQ(polls, 2);
    kbhit();  // finds b
    getch();  // fetches b: no poll
    EXPECT_EQ(polls, 3);
    getch();  // c, waited for: a poll
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(kbhit_polls, 2);
}

// A name or a script line quoted in a notice stays one readable line: UTF-8 as it is,
// everything else escaped byte by byte.
TEST(Notice, EscapesControlsAndWhatIsNotUtf8)
{
    struct { std::string text, line; } cases[] = {
        {"ol\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
         "ol\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
        {"a\nb\tc\x1B[2J\x7F", "a\\nb\\x09c\\x1B[2J\\x7F"},
        {"\xC2\x85\xC2\xA0", "\\xC2\\x85\xC2\xA0"},           // C1 control, then NBSP
        {"\xC0\xAF\xE0\x9F\xBF", "\\xC0\\xAF\\xE0\\x9F\\xBF"},  // overlong forms
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                    // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},         // past U+10FFFF
        {"\xE2\x82", "\\xE2\\x82"},                              // cut short at the end
        {"\xE2\x82x", "\\xE2\\x82x"},                            // cut short by a letter
        {std::string("\0\xFF", 2), "\\x00\\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notice_escape(c.text), c.line) << c.line;
}

TEST(Console, TranslatesCodePage850AndLineEnds)
{
    struct { std::string in; console_encoding enc; std::string out; } cases[] = {
        {"  Vers\xC6o: 1\n", console_encoding::utf8, "  Versão: 1\n"},
        {"  Vers\xC6o: 1\n", console_encoding::dos, "  Vers\xC6o: 1\r\n"},
        {"come\x87" "ar d\xA3vidas coment\xA0rios doa\x87\xE4" "es \x82", console_encoding::utf8,
         "começar dúvidas comentários doações é"},
        {"a\r\nb", console_encoding::utf8, "a\nb"},
        {"\xB0\xDB\xFF", console_encoding::utf8, "░█\u00A0"},
    };
    for (auto& c : cases) {
        bool cr = false;
        EXPECT_EQ(console_translate(c.in, c.enc, cr), c.out) << c.in;
    }
}

TEST(Console, CarriageReturnSplitAcrossWrites)
{
    bool cr = false;
    std::string out = console_translate("a\r", console_encoding::utf8, cr);
    out += console_translate("\nb\r", console_encoding::utf8, cr);
    out += console_translate("c", console_encoding::utf8, cr);
    EXPECT_EQ(out, "a\nb\rc");
}

// The program's console output lands on the text screen as DOS's console puts it there.
class ConsoleScreen : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        saved_sink = console_sink;
        console_sink = [](std::string_view) {};
        console = console_open(console_encoding::dos);
    }
    void TearDown() override
    {
        std::fclose(console);
        console_sink = saved_sink;
    }
    void print(const std::string& b) { std::fwrite(b.data(), 1, b.size(), console); }
    // Row `row`'s characters from `col` on, `n` of them.
    std::string text(int row, int col, int n)
    {
        std::string out;
        for (int i = 0; i < n; i++)
            out += char(peekb(pc_text_segment, uint16_t((row * 80 + col + i) * 2)));
        return out;
    }
    uint8_t attribute(int row, int col)
    {
        return peekb(pc_text_segment, uint16_t((row * 80 + col) * 2 + 1));
    }
    void blank(uint8_t attr)  // the program's cls: function 06h over the whole screen
    {
        REGS r{};
        r.h.ah = 0x06;
        r.h.bh = attr;
        r.x.dx = 0x184F;
        int86(0x10, &r, &r);
    }
    FILE* console = nullptr;
    void (*saved_sink)(std::string_view) = nullptr;
};

TEST_F(ConsoleScreen, LineEndsTabsBackspaceAndTheCellsAttribute)
{
    blank(0x1E);
    print("Vers\xC6o:\t1\nab\bc\a\r\nx");
    EXPECT_EQ(text(0, 0, 9), "Vers\xC6o: 1");  // the tab reaches column 8
    EXPECT_EQ(text(1, 0, 3), "ac ");  // backspace moves back, the next character covers
    EXPECT_EQ(text(2, 0, 2), "x ");
    EXPECT_EQ(attribute(0, 0), 0x1E);  // characters keep the cell's colours
    EXPECT_EQ(bios_text_cursor.row, 2);
    EXPECT_EQ(bios_text_cursor.column, 1);
}

TEST_F(ConsoleScreen, WrapsAtTheLastColumnAndScrollsAtTheBottom)
{
    std::string row0(80, 'a');
    print(row0 + "b");  // the 81st character starts row 1
    EXPECT_EQ(text(0, 0, 80), row0);
    EXPECT_EQ(text(1, 0, 1), "b");
    for (int i = 0; i < 24; i++)
        print("\n");
    blank(0x07);  // the attribute the new line takes is the cursor cell's
    pokeb(pc_text_segment, uint16_t((24 * 80) * 2 + 1), 0x4F);
    print("last\nnew");
    EXPECT_EQ(text(23, 0, 4), "last");
    EXPECT_EQ(text(24, 0, 4), "new ");
    EXPECT_EQ(attribute(24, 10), 0x4F);
    EXPECT_EQ(bios_text_cursor.row, 24);
}

// Function 06h with AL = 0 blanks its window, cut at the screen's last row and column, and
// leaves every other cell as it was.
TEST_F(ConsoleScreen, BlanksAWindowCutAtTheScreensEdge)
{
    struct window {
        uint8_t top, left, bottom, right;
    };
    for (window w : {window{2, 3, 4, 70}, window{23, 75, 30, 200}, window{5, 9, 4, 9}}) {
        SCOPED_TRACE(int(w.top));
        for (uint16_t cell = 0; cell < 80 * 25; cell++) {
            pokeb(pc_text_segment, uint16_t(cell * 2), 'x');
            pokeb(pc_text_segment, uint16_t(cell * 2 + 1), 0x07);
        }
        REGS r{};
        r.h.ah = 0x06;
        r.h.bh = 0x4E;
        r.h.ch = w.top, r.h.cl = w.left, r.h.dh = w.bottom, r.h.dl = w.right;
        int86(0x10, &r, &r);
        for (int row = 0; row < 25; row++)
            for (int col = 0; col < 80; col++) {
                bool in = row >= w.top && row <= w.bottom && col >= w.left && col <= w.right;
                EXPECT_EQ(text(row, col, 1), in ? " " : "x") << row << "," << col;
                EXPECT_EQ(attribute(row, col), in ? 0x4E : 0x07) << row << "," << col;
            }
    }
}

// Mode 13h: 40 × 25 cells of 8 × 8 pixels, drawn by the teletype in its colour on 0.
class GraphicsTeletype : public ConsoleScreen {
protected:
    void SetUp() override
    {
        ConsoleScreen::SetUp();
        set_mode(0x13);
    }
    static void set_mode(uint8_t mode)
    {
        REGS r{};
        r.x.ax = mode;
        int86(0x10, &r, &r);
    }
    static void teletype(const std::string& text, uint8_t colour)
    {
        for (char c : text) {
            REGS r{};
            r.h.ah = 0x0E;
            r.h.al = uint8_t(c);
            r.h.bl = colour;
            int86(0x10, &r, &r);
        }
    }
    static void cursor(uint8_t row, uint8_t column)
    {
        REGS r{};
        r.h.ah = 0x02;
        r.h.dh = row;
        r.h.dl = column;
        int86(0x10, &r, &r);
    }
    // Whether the cell shows `c`'s glyph in `colour` and the rest of it in colour 0; the
    // first pixel that does not, in `why`.
    static bool shows(int row, int col, char c, uint8_t colour, std::string& why)
    {
        const uint8_t* glyph = font_8x8()[uint8_t(c)];
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                uint8_t want = glyph[y] & (0x80 >> x) ? colour : 0;
                uint8_t got = vga.memory[(row * 8 + y) * 320 + col * 8 + x];
                if (got != want) {
                    why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                          std::to_string(got) + ", not " + std::to_string(want);
                    return false;
                }
            }
        return true;
    }
};

TEST_F(GraphicsTeletype, GlyphsLineEndsWrapAndScroll)
{
    // The glyphs drawn below have both set and clear dots, so a cell shows both colours.
    ASSERT_EQ(font_8x8()['A'][0] & 0x80, 0);
    ASSERT_NE(font_8x8()['A'][0], 0);
    struct cell {
        int row, col;
        char c;  // ' ': the whole cell in colour 0
    };
    struct row {
        const char* name;
        uint8_t row, col;  // where the cursor starts
        std::string text;
        uint8_t end_row, end_col;
        std::vector<cell> cells;
    } rows[] = {
        {"a glyph at a cell", 3, 5, "A", 3, 6, {{3, 5, 'A'}, {3, 6, '\xFF'}}},
        {"CR LF", 3, 5, "ab\r\nc", 4, 1, {{3, 5, 'a'}, {3, 6, 'b'}, {4, 0, 'c'}}},
        {"backspace and bell", 3, 5, "ab\b\ac", 3, 7, {{3, 5, 'a'}, {3, 6, 'c'}}},
        {"wrap at column 40", 3, 39, "xy", 4, 1, {{3, 39, 'x'}, {4, 0, 'y'}}},
        {"scroll at the bottom", 24, 38, "pqr", 24, 1,
         {{23, 38, 'p'}, {23, 39, 'q'}, {24, 0, 'r'}, {24, 1, ' '}, {24, 39, ' '}}},
    };
    for (const row& r : rows) {
        set_mode(0x13);
        // Colour FFh everywhere first: the cell is written whole, and '\xFF' marks a cell
        // that nothing touched.
        std::fill(vga.memory, vga.memory + 64000, 0xFF);
        cursor(r.row, r.col);
        teletype(r.text, 0x2C);
        EXPECT_EQ(bios_text_cursor.row, r.end_row) << r.name;
        EXPECT_EQ(bios_text_cursor.column, r.end_col) << r.name;
        for (const cell& c : r.cells) {
            std::string why;
            if (c.c == '\xFF')
                EXPECT_EQ(vga.memory[(c.row * 8) * 320 + c.col * 8], 0xFF) << r.name;
            else
                EXPECT_TRUE(shows(c.row, c.col, c.c, 0x2C, why))
                    << r.name << ": cell " << c.row << "," << c.col << ": " << why;
        }
    }
    EXPECT_EQ(text(0, 0, 80), std::string(80, ' ')) << "the text screen stays blank";
}

TEST_F(GraphicsTeletype, TheConsoleWritesInColourSevenAndTheVideo7ModesShowNothing)
{
    print("Erro.\tX\n");
    std::string why;
    for (int col = 0; col < 5; col++)
        EXPECT_TRUE(shows(0, col, "Erro."[col], 7, why)) << col << ": " << why;
    EXPECT_TRUE(shows(0, 8, 'X', 7, why)) << "the tab reaches column 8: " << why;
    EXPECT_EQ(bios_text_cursor.row, 1);
    EXPECT_EQ(bios_text_cursor.column, 0);

    REGS r{};
    r.x.ax = 0x6F05;
    r.h.bl = 0x69;
    int86(0x10, &r, &r);
    ASSERT_TRUE(vga.mode.extended);
    print("probe\n");
    for (uint32_t i = 0; i < 800 * 16; i++)
        ASSERT_EQ(vga.memory[i], 0) << i;
    EXPECT_EQ(bios_text_cursor.row, 0);
}

}  // namespace
