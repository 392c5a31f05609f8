// toolkit_test.cpp -- y3d-toolkit as a user runs it: commands, numbers, errors, back ends
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "png_read.h"
#include "run_demo.h"

namespace {

// Runs the script `text`, from a file unless `from_stdin`.
run_result toolkit(const std::string& text, const std::string& options = "",
                   bool from_stdin = false)
{
    scratch_dir dir("toolkit-script");
    std::string script = dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command reads it. Binary mode keeps a script's own line endings, which the CRLF
    // case depends on.
    std::ofstream(script, std::ios::binary) << text;
    std::string command = std::string(Y3D_TOOLKIT) + " --video none " + options + " ";
    // A script named "-" is read from standard input, so the same text is passed along as input;
    // the file written above then goes unused.
    return from_stdin ? run_command(command + "-", text) : run_command(command + script);
}

TEST(Toolkit, CommandsDrawReadAndCopyTheScreen)
{
    scratch_dir dir("toolkit");
    // The first memcopy saves the screen before rows 0 and 150 are drawn and the second puts it
    // back, so `point 0 0` reads 0 again while `point 0 150` still reads 1. `point 0x19 10` is
    // column 25, inside the hline from 20 to 30. Segments are given with and without 0x and in
    // either case, and all must parse as hexadecimal.
    run_result r = toolkit(
        "mode 19\n"
        "pal 7 63 32 0\n"
        "pixel 5 5 7\n"
        "hline 10 20 30 9\n"
        "poly 10 10 20 10 15 11 261   # low byte: 5\n"
        "point 5 5\n"
        "point 0x19 10\n"
        "memcopy A000 5000\n"
        "hline 0 0 320 1\n"
        "hline 150 0 320 1\n"
        "memcopy 0x5000 a000\n"
        "point 0 0\n"
        "point 0 150\n"
        "hline 40 0 320 10\nhline 41 0 320 10\nhline 42 0 320 10\nhline 43 0 320 10\n"
        "smooth 100 41 103 43\n"
        "shot " + dir / "a.png" + "\n"
        "mode 0x69\n"
        "plot 799 599 300\n"
        "shot " + dir / "b.png" + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7\n9\n0\n1\n") << "memcopy restores row 0, not row 150";

    indexed_png a = png_read_indexed(dir / "a.png");
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.width, 320);
    EXPECT_EQ(a.at(5, 5), 7);
    EXPECT_EQ(a.palette[7].red, 255);
    // Palette levels run 0..63 and are scaled to 0..255 with rounding: 32 * 255 / 63 is 129.5,
    // hence 130.
    EXPECT_EQ(a.palette[7].green, 130);
    EXPECT_EQ(a.palette[7].blue, 0);
    EXPECT_EQ(a.palette[1].blue, 170) << "the other entries keep the adapter's colours";
    // The right ends are exclusive: poly fills columns 10 to 19, hline 20 to 29, and columns 9 and
    // 30 stay 0.
    for (int x = 9; x <= 30; x++)
        EXPECT_EQ(a.at(x, 10), x < 10 || x == 30 ? 0 : x < 20 ? 5 : 9) << "column " << x;
    // Every neighbour of these pixels is 10, so the 9 and the 8s come from smooth's own
    // arithmetic. Column 103 keeps its 10 because the right bound is exclusive.
    EXPECT_EQ(a.at(100, 41), 9);
    EXPECT_EQ(a.at(101, 41), 8);
    EXPECT_EQ(a.at(102, 42), 8);
    EXPECT_EQ(a.at(103, 42), 10);

    indexed_png b = png_read_indexed(dir / "b.png");
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.width, 800);
    ASSERT_EQ(b.height, 600);
    // Only the low byte of the colour is kept: 300 - 256 = 44.
    EXPECT_EQ(b.at(799, 599), 44);
}

TEST(Toolkit, BmpShowsTheImageWithItsPalette)
{
    std::string bmp = std::string(Y3D_ASSETS) + "/fundo.bmp";
    std::ifstream in(bmp, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes of headers and 256 palette entries of 4 bytes make 1078; the pixels are 320 * 200
    // bytes. The offsets below rely on this layout.
    ASSERT_EQ(file.size(), 1078u + 64000u);
    scratch_dir dir("toolkit-bmp");
    run_result r = toolkit("bmp " + bmp + "\nshot " + dir / "a.png" +
                           "\nbmp /nonexistent.bmp\nprint stops before\n");
    // A file that bmp cannot show ends the script, as a failure.
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Digite um arquivo que exista!");
    EXPECT_EQ(r.err, "y3d-toolkit: /nonexistent.bmp: no such file\n");
    indexed_png a = png_read_indexed(dir / "a.png");
    ASSERT_TRUE(a.ok);
    // BMP rows are stored bottom row first, so screen row 0 is file row 199, at offset 1078 +
    // 63680.
    for (int y : {0, 77, 199})
        for (int x : {0, 160, 319})
            EXPECT_EQ(a.at(x, y), uint8_t(file[1078 + size_t(199 - y) * 320 + size_t(x)]))
                << x << "," << y;
    uint8_t pixel = a.at(160, 100);
    // Dividing by 4 leaves the adapter's six bits, then the level is scaled by 255/63, rounded to
    // nearest in integers: 130 gives 32, then 16383 / 126 = 130.
    auto six_to_eight = [](int v) { return (v / 4 * 255 * 2 + 63) / 126; };
    // A palette entry is stored blue, green, red, so red is at offset 2 and blue at 0. The uint8_t
    // cast keeps bytes above 127 from turning negative.
    EXPECT_EQ(a.palette[pixel].red, six_to_eight(uint8_t(file[54 + pixel * 4 + 2])));
    EXPECT_EQ(a.palette[pixel].blue, six_to_eight(uint8_t(file[54 + pixel * 4])));
}

TEST(Toolkit, CommentsBlankLinesAndPrint)
{
    // A # starts a comment after point but is plain text after print, which also drops the spaces
    // before its text. The script's one CRLF line must not give a doubled carriage return.
    run_result r = toolkit("# a comment\n\n   \t\n  print  two # words, all of it\r\n"
                           "point 1 1 # a comment\nprint\nprint ol\xC3\xA1 \xE2\x82\xAC\n",
                           "--console dos");
    ASSERT_EQ(r.status, 0) << r.err;
    // Code page 850 on the console: á is A0h; the euro sign is not in it.
    EXPECT_EQ(r.out, "two # words, all of it\r\n0\r\n\r\nol\xA0 ?\r\n");
}

TEST(Toolkit, BadLineStopsTheScriptThere)
{
    // Each script prints "a" first, so the output shows where it stopped. Comment lines count
    // towards the line number, as the "# two" case shows.
    struct { const char* script; const char* err; } cases[] = {
        {"print a\nfrobnicate 1\nprint b\n", "line 2: unknown command 'frobnicate'\n"},
        {"print a\n# two\npixel 1 2\n", "line 3: pixel takes X Y and a colour\n"},
        {"print a\npixel 1 2 256\n", "line 2: 256 is out of range (0..255)\n"},
        {"print a\npoly 1 2 3 4 5 6 7a\n", "line 2: '7a' is not a number\n"},
        {"print a\nmode 40000\n", "line 2: 40000 is out of range (-32768..32767)\n"},
        {"print a\nmemcopy G000 A000\n",
         "line 2: 'G000' is not a segment number (hexadecimal, as A000)\n"},
        {"print a\nmemcopy 12345 A000\n",
         "line 2: '12345' is not a segment number (hexadecimal, as A000)\n"},
        {"print a\nshot x.png\n", "line 2: shot: the screen is in text mode\n"},
        {"print a\nmode 19\nshot /nonexistent/x.png\n", "line 3: shot: cannot write"},
        {"print a\nwait now\n", "line 2: wait takes nothing\n"},
        {"print a\npal 1 2 3\n", "line 2: pal takes an entry and its red, green and blue\n"},
        // a script's binary junk, escaped: the message stays one readable line
        {"print a\nfr\x1b[2J\xff\xc3\xa1 1\n", "line 2: unknown command 'fr\\x1B[2J\\xFF\xc3\xa1'\n"},
    };
    for (const auto& c : cases) {
        run_result r = toolkit(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        // 13 is the length of "y3d-toolkit: ". Only a prefix is compared, so a case may leave out
        // the system's reason, as "cannot write" does.
        EXPECT_EQ(r.err.substr(0, std::strlen(c.err) + 13), "y3d-toolkit: " + std::string(c.err))
            << c.script;
        EXPECT_TRUE(r.err.ends_with('\n')) << c.script;
        EXPECT_EQ(r.out, "a\n") << "the lines before ran, none after: " << c.script;
    }
}

TEST(Toolkit, NumbersDecimalOrHexWithASign)
{
    // The sign goes before the 0x. Drawing at column -1 is no error, and reading there gives 0,
    // not the 9 just written.
    run_result r = toolkit("mode 0x13\npixel 0x10 0X5 0xff\npixel -1 0 9\npoint 16 5\n"
                           "point -0x1 0\nplot 0 0 1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "255\n0\n");
}

TEST(Toolkit, ScriptFromStandardInputAndTheBackEndOptions)
{
    scratch_dir dir("toolkit-shot");
    // The x key ends the wait, so "done" is printed. The script has no shot command; the picture
    // comes from --screenshot alone.
    run_result r = toolkit("mode 19\npixel 3 4 12\nwait\nprint done\n",
                           "--keys 'x' --screenshot " + dir / "s.png", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "done\n");
    indexed_png s = png_read_indexed(dir / "s.png");
    ASSERT_TRUE(s.ok) << "the wait is a keyboard poll in graphics mode";
    EXPECT_EQ(s.at(3, 4), 12);
}

TEST(Toolkit, UnusableCommandLine)
{
    std::string tk = Y3D_TOOLKIT;
    run_result none = run_command(tk + " --video none");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("give one script"), std::string::npos) << none.err;
    run_result missing = run_command(tk + " --video none /nonexistent/script.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "y3d-toolkit: cannot read /nonexistent/script.txt: No such file or directory\n");
    // The "-" names a script, so the failure is due to the unknown back end and not to a missing
    // argument.
    EXPECT_EQ(run_command(tk + " --video bogus -").status, 2);
}

// The terminal follows the text screen only when standard output is one; `script` gives
// the program a terminal of its own.
TEST(Toolkit, TerminalFollowsClsAndGotoxy)
{
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to make a terminal";
    scratch_dir dir("toolkit-tty");
    std::ofstream(dir / "t.txt") << "cls 0x1E\ngotoxy 30 10\nprint hi\ncls 0x07\n";
    // With -e, script returns the toolkit's own exit status, which the check below needs; -q
    // leaves out its start and end messages. The terminal turns each newline into CRLF, hence
    // "hi\r\n" in the expected text.
    run_result r = run_command("script -qec '" + std::string(Y3D_TOOLKIT) + " --video none " +
                               dir / "t.txt" + "' /dev/null");
    ASSERT_EQ(r.status, 0) << r.err;
    // Yellow on blue, cleared, the cursor at row 10 column 30, the text; then the terminal's
    // own colours again.
    EXPECT_EQ(r.out, "\x1b[0;93;44m\x1b[2J\x1b[10;30Hhi\r\n\x1b[0m\x1b[2J\x1b[0m");

    // The same commands through a pipe: cls and gotoxy must leave nothing in the output, and the
    // newline stays a bare one.
    run_result piped = toolkit("cls 0x1E\ngotoxy 30 10\nprint hi\n");
    EXPECT_EQ(piped.out, "hi\n") << "no escapes into a pipe";
}

}  // namespace
