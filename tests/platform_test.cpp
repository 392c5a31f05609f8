// platform_test.cpp -- key scripts, kbhit/getch and their polls, the console encodings
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "platform/conio.h"
#include "platform/console.h"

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

}  // namespace
