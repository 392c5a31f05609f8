// y3d_toolkit.cpp -- y3d-toolkit: the graphics toolkit run from a script, one command a line
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "display/dgroup.h"
#include "display/video.h"
#include "platform/conio.h"
#include "platform/console.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/host/host.h"
#include "platform/host/png_file.h"
#include "platform/host/read_file.h"
#include "platform/notice.h"
#include "platform/stdout_check.h"
#include "platform/vga.h"
#include "raster/poly.h"
#include "raster/smooth.h"

namespace {

// Runs a text script against the graphics toolkit, each line being one call to a drawing, palette,
// text or file routine. y3d_toolkit_run reads the options and the whole script into `script`, then
// hands run_script to the host, which calls it as the program. run_script feeds the lines in order
// to run_line, which splits off the command, converts its words with the strict parsers and makes
// the call. Errors travel as exceptions: bad_line ends the run with status 2 and failed_file with
// status 1, so no line after a failing one is run.
constexpr const char* commands_help =
    "Script: one command a line; # starts a comment (print takes the rest of its line\n"
    "as it is). Numbers are decimal, or hexadecimal written 0x...; segments are\n"
    "always hexadecimal (A000, 5000). A bad line stops the script: exit status 2; so\n"
    "does a file that bmp cannot show, with exit status 1.\n"
    "  mode N                    set video mode N (19 = 320x200; 0x66..0x69 = Video7)\n"
    "  pal I R G B               palette entry I := R G B (0..63), then load all 256\n"
    "                            (the palette starts as the adapter's default)\n"
    "  pixel X Y C               plotasm: one pixel of the 320x200 screen\n"
    "  point X Y                 print the pixel's colour\n"
    "  hline Y XI XF C           row Y from column XI up to XF (not included)\n"
    "  poly X1 Y1 X2 Y2 X3 Y3 C  a flat triangle (low 8 bits of C)\n"
    "  smooth XI YI XF YF        smooth columns XI..XF-1, rows YI..YF-1\n"
    "  plot X Y C                one pixel of the extended mode (banked)\n"
    "  cls A                     blank the text screen with attribute A\n"
    "  gotoxy X Y                text cursor to column X, row Y (from 1)\n"
    "  print TEXT                print TEXT and a line end\n"
    "  memcopy SRC DST           32,000 bytes from segment SRC to segment DST\n"
    "  bmp FILE                  a 320x200 BMP of 256 colours, in mode 13h with its\n"
    "                            palette\n"
    "  shot FILE                 the screen as a PNG now\n"
    "  wait                      wait for a key (the screen is shown and recorded\n"
    "                            here)\n";

// Kept at file scope because host_run takes a plain function without arguments, so run_script has
// no other way to receive the lines.
std::vector<std::string> script;

// Thrown by the parsers, expect and run_line. The message carries no position: run_script, which
// catches it, puts the line number in front.
struct bad_line {
    std::string message;
};
// A file that a command could not use, already reported.
struct failed_file {};

// The palette buffer lies in the data segment, where the BIOS reads it through ES:DX. It
// starts as the adapter's palette, read back through the DAC's ports, so that one `pal`
// changes one colour.
uint8_t* palette_buffer()
{
    return &dos_near<uint8_t>(dgroup_toolkit_palette);
}

void palette_from_dac()
{
    // Writing 0 to port 3C7h starts reading at entry 0. The DAC then steps through red, green and
    // blue and on to the next entry by itself, so 256 entries take 768 reads.
    outp(0x3C7, 0);
    for (int i = 0; i < 768; i++)
        palette_buffer()[i] = inp(0x3C9);
}

// Strips blanks and tabs only. Once one other character is found, the search from the end must
// find one too, so the length below is at least 1.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Converts the whole word or throws bad_line; low and high are both allowed. The sign and the 0x
// are taken off by hand, as from_chars knows neither a plus nor a prefix: "-0x10" becomes
// negative, base 16 and the digits "10", giving -16.
long number(const std::string& word, long low, long high)
{
    const char* p = word.c_str();
    const char* end = p + word.size();
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays decimal, stops at the x and
    // is refused as no number.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        base = 16;
    }
    long value = 0;
    auto [q, ec] = std::from_chars(p, end, value, base);
    // from_chars would itself accept a minus, so a second sign, as in "--5" or "0x-5", must be
    // refused here. Overflow passes this test, since its digits are well formed, and is reported
    // below as out of range.
    if (q != end || p == end || *p == '-' || *p == '+' ||
        (ec != std::errc() && ec != std::errc::result_out_of_range))
        throw bad_line{"'" + word + "' is not a number"};
    if (negative)
        value = -value;
    if (ec == std::errc::result_out_of_range || value < low || value > high)
        throw bad_line{word + " is out of range (" + std::to_string(low) + ".." +
                       std::to_string(high) + ")"};
    return value;
}

// The range is the signed one, also for hexadecimal: 0xFFFF is 65535 and is refused, while -1 is
// accepted.
int16_t int16(const std::string& word)
{
    return int16_t(number(word, -32768, 32767));
}

uint8_t byte(const std::string& word)
{
    return uint8_t(number(word, 0, 255));
}

// Reads hexadecimal with or without 0x, so "5000" is 0x5000 and not decimal five thousand.
// number() would take it as decimal, hence a parser of its own.
uint16_t segment(const std::string& word)
{
    std::string digits = word;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    unsigned value = 0;
    auto [q, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || q != digits.data() + digits.size() || ec != std::errc() ||
        value > 0xFFFF)
        throw bad_line{"'" + word + "' is not a segment number (hexadecimal, as A000)"};
    return uint16_t(value);
}

// The script is UTF-8; the program's console text is code page 850. A character that the
// code page lacks is printed as '?'.
std::string to_cp850(const std::string& utf8)
{
    // Built on the first call and kept: the 128 codes from 0x80 up, keyed by their UTF-8 text.
    // Codes below 0x80 are the same in both encodings and skip the table.
    static std::map<std::string, char> table;
    if (table.empty())
        for (int c = 0x80; c < 0x100; c++)
            table.emplace(std::string(cp850_to_utf8(uint8_t(c))), char(c));
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = uint8_t(utf8[i]);
        if (lead < 0x80) {
            out += char(lead);
            i++;
            continue;
        }
        // The lead byte tells the length of the sequence: é is C3 A9, so two bytes are looked up
        // and one code comes out. A stray continuation byte counts as 1, so the loop always moves
        // on, and a sequence cut off by the end of the line is looked up as the shorter piece that
        // substr returns.
        size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        auto it = table.find(utf8.substr(i, n));
        out += it != table.end() ? it->second : '?';
        i += n;
    }
    return out;
}

// Must come before a command indexes its words, since a[...] is not checked. The count is exact,
// so surplus words are refused as well.
void expect(const std::string& command, const std::vector<std::string>& args, size_t count,
            const char* what)
{
    if (args.size() != count)
        throw bad_line{command + " takes " + what};
}

void run_line(const std::string& raw)
{
    // getline removes only the LF, and trim leaves a CR alone; without this a script with CR LF
    // line ends would carry the CR into its last word.
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string text = trim(line);
    if (text.empty() || text[0] == '#')
        return;
    size_t gap = text.find_first_of(" \t");
    std::string command = text.substr(0, gap);
    std::string rest = gap == std::string::npos ? "" : text.substr(gap);
    // Handled before the comment is cut off, so that printed text may contain a #.
    if (command == "print") {
        // The rest of the line, as it is, after the blanks that end the command.
        size_t start = rest.find_first_not_of(" \t");
        std::printf("%s\n", to_cp850(start == std::string::npos ? "" : rest.substr(start)).c_str());
        return;
    }
    // From here on a # ends the line wherever it stands, even inside a file name. `rest` is kept
    // beside the split words because bmp and shot take it whole, which lets their file names
    // contain blanks.
    rest = trim(rest.substr(0, rest.find('#')));
    std::vector<std::string> a = words(rest);

    if (command == "mode") {
        expect(command, a, 1, "a mode number");
        setmode(int16(a[0]));
    } else if (command == "pal") {
        expect(command, a, 4, "an entry and its red, green and blue");
        uint8_t i = byte(a[0]);
        // The buffer holds 3 bytes an entry, so entry 255 ends at byte 767. It keeps what earlier
        // pal lines set, and loading it whole therefore leaves those colours in place.
        for (int c = 0; c < 3; c++)
            palette_buffer()[i * 3 + c] = byte(a[1 + c]);
        setVGApalette(palette_buffer());
    } else if (command == "pixel") {
        expect(command, a, 3, "X Y and a colour");
        int16_t x = int16(a[0]), y = int16(a[1]);
        plotasm(x, y, byte(a[2]));
    } else if (command == "point") {
        expect(command, a, 2, "X and Y");
        std::printf("%d\n", point(int16(a[0]), int16(a[1])));
    } else if (command == "hline") {
        expect(command, a, 4, "Y XI XF and a colour");
        HLine(int16(a[0]), int16(a[1]), int16(a[2]), byte(a[3]));
    } else if (command == "poly") {
        expect(command, a, 7, "three corners and a colour");
        int16_t k[7];
        // Converted one by one from the left, so the first bad word is the one reported.
        for (int i = 0; i < 7; i++)
            k[i] = int16(a[size_t(i)]);
        Poly(k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
    } else if (command == "smooth") {
        expect(command, a, 4, "XI YI XF YF");
        Smooth(int16(a[0]), int16(a[1]), int16(a[2]), int16(a[3]));
    } else if (command == "plot") {
        expect(command, a, 3, "X Y and a colour");
        plot(int16(a[0]), int16(a[1]), int16(a[2]));
    } else if (command == "cls") {
        expect(command, a, 1, "a text attribute");
        cls(int16(a[0]));
    } else if (command == "gotoxy") {
        expect(command, a, 2, "a column and a row");
        gotoxy(int16(a[0]), int16(a[1]));
    } else if (command == "memcopy") {
        expect(command, a, 2, "a source and a destination segment");
        memcopy(segment(a[0]), segment(a[1]));
    } else if (command == "bmp") {
        if (rest.empty())
            throw bad_line{"bmp takes a file name"};
        // A file that will not do is the loader's to report, on the console and in one
        // line on standard error; the script stops there.
        if (loadbmp(rest.c_str()) != 0)
            throw failed_file{};
    } else if (command == "shot") {
        if (rest.empty())
            throw bad_line{"shot takes a file name"};
        // Tested before the capture, so that in text mode no file is written.
        if (!vga.mode.graphics)
            throw bad_line{"shot: the screen is in text mode"};
        screen_image image;
        screen_capture(image);
        std::string error;
        // A file that cannot be written counts as a bad line, status 2, unlike a failed bmp, which
        // gives 1.
        if (!png_write(rest, image, error))
            throw bad_line{"shot: " + error};
    } else if (command == "wait") {
        expect(command, a, 0, "nothing");
        getch();
    } else {
        throw bad_line{"unknown command '" + command + "'"};
    }
}

int run_script()
{
    // Must precede the first line: pal changes three bytes but loads all 768, so an unfilled
    // buffer would overwrite the other 255 colours.
    palette_from_dac();
    for (size_t n = 0; n < script.size(); n++) {
        try {
            run_line(script[n]);
        } catch (const bad_line& bad) {
            // Blank and comment lines stay in `script`, so n + 1 is the line's number in the file.
            // The message can quote words of the script, which is why it is escaped.
            notice_line("y3d-toolkit: line " + std::to_string(n + 1) + ": " +
                        notice_escape(bad.message));
            return 2;
        } catch (const failed_file&) {
            // Nothing is printed, as the loader has already reported the file.
            return 1;
        }
    }
    return 0;
}

}  // namespace

// The whole run but the check of standard output, for the fuzz target that calls it again
// and again.
int y3d_toolkit_run(int argc, char** argv)
{
    // Static, so that its address stays valid for a host that keeps a pointer to it.
    static const host_program program = {
        "y3d-toolkit", "[OPTION]... SCRIPT",
        "Runs the graphics toolkit from SCRIPT, a file, or - for standard input.",
        commands_help};
    host_options options;
    std::vector<std::string> operands;
    // A status of 0 or more means that the run ends here with it; a negative one means go on.
    if (int status = host_parse_options(argc, argv, program, options, operands); status >= 0)
        return status;
    if (operands.size() != 1) {
        std::fprintf(stderr, "y3d-toolkit: give one script, or - for standard input (try --help)\n");
        return 2;
    }
    // The whole script is read first: standard input is also the keyboard, which then finds
    // its input ended.
    std::string text;
    if (operands[0] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        if (!host_read_file(operands[0], text)) {
            std::fprintf(stderr, "y3d-toolkit: cannot read %s: %s\n",
                         notice_escape(operands[0]).c_str(), std::strerror(errno));
            return 2;
        }
    }
    std::istringstream lines(text);
    // Drops the lines of an earlier run in the same process, which would otherwise run again
    // before the new ones.
    script.clear();
    for (std::string line; std::getline(lines, line);)
        script.push_back(line);
    // print and point report to the user; the screen they look at stays as it was.
    console_on_graphics_screen = false;
    return host_run(program, options, run_script);
}

int main(int argc, char** argv)
{
    // Comes before anything can print. The run is an argument of stdout_close, so it has finished,
    // with its status known, before the closing begins.
    stdout_hold();
    return stdout_close("y3d-toolkit", y3d_toolkit_run(argc, argv), 3);
}
