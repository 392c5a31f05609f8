// options.cpp -- the command line of the stand-in PC, shared by y3d-demo and y3d-toolkit
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "platform/host/backend.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/options.h"
#include "platform/host/read_file.h"
#include "platform/keyboard.h"
#include "platform/notice.h"

#ifndef Y3D_VERSION
#define Y3D_VERSION "0"
#endif

namespace {

constexpr const char* common_help =
    // Two spaces at least between an option and its text, or help2man runs them together.
    "  --dir DIR             run in DIR as the current folder, where files are read\n"
    "  --video sdl|term|none\n"
    "                        show the screen in a window, in the terminal, or nowhere\n"
    "                        (default: a window with a display, else the terminal,\n"
    "                        else none)\n"
    "  --scale N             a window of N*320 x N*240 pixels (default 3; N*200 high\n"
    "                        with --aspect square)\n"
    "  --fullscreen          start in full screen\n"
    "  --aspect 4:3|square   show 320x200 at 4:3 as a monitor did (default), or with\n"
    "                        square pixels\n"
    "  --fps N               at most N keyboard polls a second in graphics mode;\n"
    "                        0 = as fast as possible (default 70; 0 with --video\n"
    "                        none)\n"
    "  --keys SCRIPT         type the keys of SCRIPT instead of the keyboard;\n"
    "                        @FILE reads the script from FILE\n"
    "  --record-keys FILE    write the keys that the program reads to FILE as a key\n"
    "                        script, which --keys @FILE replays to the byte\n"
    "  --record DIR          write the screen as DIR/000001.png, ... at every\n"
    "                        keyboard poll in graphics mode\n"
    "  --force               with --record DIR: a folder that holds frames of an\n"
    "                        earlier recording is emptied of them first (else it is\n"
    "                        refused)\n"
    "  --record FILE.gif     the same polls as one animated GIF on a 50 Hz grid (each\n"
    "                        1/50 s shows the last poll before it), timed by --fps\n"
    "                        (70 polls a second when unpaced)\n"
    "  --screenshot FILE     write the last polled graphics screen to FILE (PNG) when\n"
    "                        graphics mode ends\n"
    "  --console utf8|dos    the program's text as UTF-8 with LF (default), or the\n"
    "                        bytes of a DOS console: code page 850 with CR LF\n"
    "  --help, --version     this text; the version\n"
    "\n"
    "Key script: printable characters stand for themselves; esc enter space tab\n"
    "backspace; up down left right home end pgup pgdn ins del f1..f12 (extended\n"
    "keys); #N for code N; ~N for N polls without a key. After the script: Esc.\n"
    "\n"
    "In the window: Alt+Enter toggles full screen, Ctrl+F5 saves a screenshot PNG\n"
    "(y3d-0001.png, ...) in the folder where the program was started. Closing the\n"
    "window counts as Esc. In the terminal: Ctrl+C ends the program.\n";

bool whole_number(const char* text, int low, int high, int& value)
{
    const char* end = text + std::char_traits<char>::length(text);
    auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && p != text && value >= low && value <= high;
}

}  // namespace

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

// Whether a file can be made in the folder `dir`: an unnamed file tells without leaving a
// trace; where the file system has none, a named one that is removed at once.
bool folder_writable(const std::string& dir, int& error)
{
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A folder that is there but will not take a file (as /proc) says ENOENT: not the reason.
    auto refused = [&] {
        error = errno == ENOENT ? EACCES : errno;
        return false;
    };
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return refused();
    std::string probe = dir + "/.y3d-probe-" + std::to_string(::getpid());
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return refused();
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The folder that will hold `path`, as the user named it.
std::string parent_of(const std::string& path)
{
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file the program will create: its folder must exist and take new files.
std::string check_new_file(const char* option, const std::string& path)
{
    if (is_folder(path))
        return std::string(option) + ": " + path + " is a folder";
    std::string dir = parent_of(path);
    int error = exists(dir) ? ENOTDIR : ENOENT;
    if (!is_folder(dir) || !folder_writable(dir, error))
        return std::string(option) + ": cannot write " + path + ": " + reason(error);
    return "";
}

// What the recorder names its frames: 000001.png, ...
bool recorded_frame(const std::filesystem::path& path)
{
    static const std::regex frame(R"([0-9]{6}\.png)");
    return std::regex_match(path.filename().string(), frame);
}

// Names that a user means as a picture or a clip, not as a folder of frames.
bool looks_like_a_file(const std::string& path)
{
    static const std::regex suffix(R"(.*\.(png|apng|jpe?g|bmp|webp|tiff?|mp4|mkv|webm|avi|mov))",
                                   std::regex::icase);
    return std::regex_match(std::filesystem::path(path).filename().string(), suffix);
}

std::string check_record(const std::string& path, bool force)
{
    if (gif_path(path))
        return check_new_file("--record", path);
    if (!exists(path)) {
        if (looks_like_a_file(path))
            return "--record takes a folder or a FILE.gif, not '" + path + "'";
        // The folder is made at the start; the nearest folder that is there must take it.
        std::string up = path;
        do
            up = parent_of(up);
        while (!exists(up) && up != ".");
        int error = ENOTDIR;
        if (!is_folder(up) || !folder_writable(up, error))
            return "--record: cannot make the folder " + path + ": " + reason(error);
        return "";
    }
    if (!is_folder(path))
        return "--record takes a folder or a FILE.gif; " + path + " is a file";
    int error = 0;
    if (!folder_writable(path, error))
        return "--record: cannot write in " + path + ": " + reason(error);
    if (!force && host_recorded_frames(path) > 0)
        return "--record: " + path + " holds frames of an earlier recording (--force empties it)";
    return "";
}

}  // namespace

int host_parse_options(int argc, char** argv, const host_program& program,
                       host_options& options, std::vector<std::string>& operands)
{
    enum { o_dir = 256, o_video, o_scale, o_fullscreen, o_aspect, o_fps, o_keys, o_record,
           o_force, o_screenshot, o_record_keys, o_console, o_help, o_version };
    static const option long_options[] = {
        {"dir", required_argument, nullptr, o_dir},
        {"video", required_argument, nullptr, o_video},
        {"scale", required_argument, nullptr, o_scale},
        {"fullscreen", no_argument, nullptr, o_fullscreen},
        {"aspect", required_argument, nullptr, o_aspect},
        {"fps", required_argument, nullptr, o_fps},
        {"keys", required_argument, nullptr, o_keys},
        {"record", required_argument, nullptr, o_record},
        {"force", no_argument, nullptr, o_force},
        {"screenshot", required_argument, nullptr, o_screenshot},
        {"record-keys", required_argument, nullptr, o_record_keys},
        {"console", required_argument, nullptr, o_console},
        {"help", no_argument, nullptr, o_help},
        {"version", no_argument, nullptr, o_version},
        {nullptr, 0, nullptr, 0},
    };
    // One line, whatever the words it quotes hold: control characters are shown escaped.
    auto bad = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s (try --help)\n", program.name,
                     notice_escape(message).c_str());
        return 2;
    };

    opterr = 0;
    // 0, not 1: glibc then forgets where it stood inside a cluster (-xyz) that an earlier
    // parse left unfinished, which would otherwise be read again from a freed word.
    optind = 0;
    int opt;
    optopt = 0;
    // Options may stand after the operands too (`y3d-toolkit SCRIPT --video none`); "--"
    // ends them.
    int index = 0;
    while ((opt = getopt_long(argc, argv, ":", long_options, &index)) != -1) {
        std::string value = optarg ? optarg : "";
        // An empty output name would mean no output at all, which is not what was asked.
        if ((opt == o_record || opt == o_screenshot || opt == o_record_keys) && value.empty())
            return bad(std::string("--") + long_options[index].name + " needs a name, not ''");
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
            if (!value.empty() && value[0] == '@' && !host_read_file(value.substr(1), text))
                return bad("--keys: cannot read " + value.substr(1) + ": " + reason(errno));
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
        case o_record_keys: options.record_keys = value; break;
        case o_force: options.force = true; break;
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
            // Inside a cluster (-xyz) the word is not the option: getopt names the letter.
            if (optopt > 0 && optopt < 256)
                return bad(std::string("unknown option '-") + char(optopt) + "'");
            if (optopt >= 256) {  // a value given to an option that takes none
                std::string word = argv[optind - 1];
                return bad("option '" + word.substr(0, word.find('=')) + "' takes no value");
            }
            return bad(std::string("unknown option '") + argv[optind - 1] + "'");
        }
        optopt = 0;
    }
    // A folder that cannot be entered and outputs that cannot be made are found now,
    // before the program starts.
    if (!options.dir.empty() && !is_folder(options.dir))
        return bad("--dir: cannot enter " + options.dir + ": " +
                   reason(exists(options.dir) ? ENOTDIR : ENOENT));
    if (!options.screenshot.empty())
        if (std::string error = check_new_file("--screenshot", options.screenshot); !error.empty())
            return bad(error);
    if (!options.record_keys.empty())
        if (std::string error = check_new_file("--record-keys", options.record_keys);
            !error.empty())
            return bad(error);
    if (!options.record.empty())
        if (std::string error = check_record(options.record, options.force); !error.empty())
            return bad(error);
    for (int i = optind; i < argc; i++)
        operands.emplace_back(argv[i]);
    return -1;
}

long host_recorded_frames(const std::string& dir)
{
    long count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (recorded_frame(entry.path()))
            count++;
    return count;
}

bool host_clear_recorded_frames(const std::string& dir, std::string& error)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (recorded_frame(entry.path()) && !std::filesystem::remove(entry.path(), ec))
            break;
    if (ec)
        error = "cannot empty " + dir + " of its frames: " + ec.message();
    return !ec;
}
