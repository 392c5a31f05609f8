// options.cpp -- the command line of the stand-in PC, shared by y3d-demo and y3d-toolkit
#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/host/backend.h"
#include "platform/host/host.h"
#include "platform/keyboard.h"

#ifndef Y3D_VERSION
#define Y3D_VERSION "0"
#endif

namespace {

constexpr const char* common_help =
    "  --dir DIR             run in DIR as the current folder (teste.y3d, fundo.bmp)\n"
    "  --video sdl|term|none show the screen in a window, in the terminal, or nowhere\n"
    "                        (default: window with a display, else terminal, else none)\n"
    "  --scale N             window of N*320 x N*240 pixels (default 3; N*200 high with\n"
    "                        --aspect square)\n"
    "  --fullscreen          start in full screen\n"
    "  --aspect 4:3|square   show 320x200 at 4:3 as a monitor did (default), or with\n"
    "                        square pixels\n"
    "  --fps N               at most N keyboard polls a second in graphics mode; 0 = as\n"
    "                        fast as possible (default 70, 0 with --video none)\n"
    "  --keys SCRIPT         type the keys of SCRIPT instead of the keyboard; @FILE reads\n"
    "                        the script from FILE\n"
    "  --record DIR          write the screen as DIR/000001.png, ... at every keyboard\n"
    "                        poll in graphics mode\n"
    "  --record FILE.gif     the same polls as one animated GIF, a frame each, timed by\n"
    "                        --fps (1/70 s a frame when unpaced)\n"
    "  --screenshot FILE     write the last polled graphics screen to FILE (PNG) when\n"
    "                        graphics mode ends\n"
    "  --console utf8|dos    the program's text as UTF-8 with LF (default), or the bytes\n"
    "                        of a DOS console: code page 850 with CR LF\n"
    "  --help, --version     this text; the version\n"
    "\n"
    "Key script: printable characters stand for themselves; esc enter space tab\n"
    "backspace; up down left right home end pgup pgdn ins del f1..f12 (extended keys);\n"
    "#N for code N; ~N for N polls without a key. After the script: Esc.\n"
    "\n"
    "In the window: Alt+Enter toggles full screen, Ctrl+F5 saves a screenshot PNG\n"
    "(y3d-0001.png, ...) in the folder where the program was started. Closing the window\n"
    "counts as Esc. In the terminal: Ctrl+C ends the program.\n";

bool whole_number(const char* text, int low, int high, int& value)
{
    const char* end = text + std::char_traits<char>::length(text);
    auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && p != text && value >= low && value <= high;
}

bool read_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int host_parse_options(int argc, char** argv, const host_program& program,
                       host_options& options, std::vector<std::string>& operands)
{
    enum { o_dir = 256, o_video, o_scale, o_fullscreen, o_aspect, o_fps, o_keys, o_record,
           o_screenshot, o_console, o_help, o_version };
    static const option long_options[] = {
        {"dir", required_argument, nullptr, o_dir},
        {"video", required_argument, nullptr, o_video},
        {"scale", required_argument, nullptr, o_scale},
        {"fullscreen", no_argument, nullptr, o_fullscreen},
        {"aspect", required_argument, nullptr, o_aspect},
        {"fps", required_argument, nullptr, o_fps},
        {"keys", required_argument, nullptr, o_keys},
        {"record", required_argument, nullptr, o_record},
        {"screenshot", required_argument, nullptr, o_screenshot},
        {"console", required_argument, nullptr, o_console},
        {"help", no_argument, nullptr, o_help},
        {"version", no_argument, nullptr, o_version},
        {nullptr, 0, nullptr, 0},
    };
    auto bad = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s (try --help)\n", program.name, message.c_str());
        return 2;
    };

    opterr = 0;
    optind = 1;
    int opt;
    while ((opt = getopt_long(argc, argv, "+:", long_options, nullptr)) != -1) {
        std::string value = optarg ? optarg : "";
        switch (opt) {
        case o_dir: options.dir = value; break;
        case o_video:
            if (!host_backend_named(value))
                return bad("--video takes " + host_backend_names() + ", not '" + value + "'");
            options.video = value;
            break;
        case o_scale:
            if (!whole_number(optarg, 1, 16, options.scale))
                return bad("--scale takes a whole number from 1 to 16, not '" + value + "'");
            break;
        case o_fullscreen: options.fullscreen = true; break;
        case o_aspect:
            if (value != "4:3" && value != "square")
                return bad("--aspect takes 4:3 or square, not '" + value + "'");
            options.square_pixels = value == "square";
            break;
        case o_fps:
            if (!whole_number(optarg, 0, 10000, options.fps))
                return bad("--fps takes a whole number from 0 to 10000, not '" + value + "'");
            break;
        case o_keys: {
            std::string text = value;
            if (!value.empty() && value[0] == '@' && !read_file(value.substr(1), text))
                return bad("--keys: cannot read " + value.substr(1));
            std::vector<key_step> steps;
            std::string error;
            if (!keyscript_parse(text, steps, error))
                return bad("--keys: " + error);
            options.has_keys = true;
            options.keys = text;
            break;
        }
        case o_record: options.record = value; break;
        case o_screenshot: options.screenshot = value; break;
        case o_console:
            if (value != "utf8" && value != "dos")
                return bad("--console takes utf8 or dos, not '" + value + "'");
            options.console = value == "dos" ? console_encoding::dos : console_encoding::utf8;
            break;
        case o_help:
            std::printf("Usage: %s %s\n%s\n\nOptions:\n%s", program.name, program.synopsis,
                        program.about, common_help);
            if (program.extra_help)
                std::printf("\n%s", program.extra_help);
            return 0;
        case o_version: std::printf("%s %s\n", program.name, Y3D_VERSION); return 0;
        case ':':
            return bad(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            return bad(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    for (int i = optind; i < argc; i++)
        operands.emplace_back(argv[i]);
    return -1;
}
