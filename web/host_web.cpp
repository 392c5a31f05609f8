// host_web.cpp -- the stand-in PC in a web page: the `web` back end (the page's canvas
// shows the screen, its keys feed the keyboard) and the run that the browser's timer paces.
//
// The program runs as it does on the PC, from start to end. Whenever it looks at the
// keyboard, the run is suspended (ASYNCIFY) until the next poll is due, so the page stays
// live without a busy loop. The page (web/page.js) supplies the Module functions called
// here. The page has no files to record into and no terminal: the window's and terminal's
// back ends and the recorders are not part of this build, and `web` is the table's only row.
#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frameloop.h"
#include "app/main.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/cp850.h"
#include "platform/host/backend.h"
#include "platform/host/options.h"
#include "platform/host/screen_image.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scancodes.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

// What the page does for the host. web_sleep suspends the run until `due_ms` (on the page's
// performance.now() clock) has passed, or a key came when `until_key`, and the page is
// visible.
EM_JS(void, web_sleep, (double due_ms, int until_key), {
    Asyncify.handleSleep(function(wake) { Module.y3dSleep(due_ms, until_key, wake); });
});
EM_JS(int, web_take_key, (), { return Module.y3dTakeKey(); });
EM_JS(void, web_mode_set, (int graphics, int width, int height), {
    Module.y3dModeSet(graphics, width, height);
});
// The finished frame to show: `width` × `height` palette indices and the 6-bit DAC.
EM_JS(void, web_present, (const uint8_t* pixels, const uint8_t* dac, int width, int height), {
    Module.y3dPresent(pixels, dac, width, height);
});
EM_JS(void, web_set_title, (const char* title), { document.title = UTF8ToString(title); });
// A poll in graphics mode, numbered from 1 as the recorder numbers its frames; the frame
// loop's polls are kbhit's.
EM_JS(void, web_poll, (int poll, int from_kbhit), { Module.y3dPoll(poll, from_kbhit); });
EM_JS(void, web_text_changed, (), { Module.y3dTextChanged(); });
EM_JS(void, web_ended, (int status), { Module.y3dEnded(status); });

namespace {

constexpr uint32_t text_base = uint32_t(pc_text_segment) << 4;

// The text screen as the page shows it: the characters that the program printed, in the
// attributes of the text memory they land on, as the PC's teletype output writes them.
struct text_screen {
    uint8_t cells[text_rows][text_columns][2];  // code page 850 character, attribute
    int row = 0, column = 0;
};
text_screen text;

struct web_state {
    int fps = 70;
    bool graphics = false;
    long polls = 0;        // polls in graphics mode since the run started, from 1
    // Paced polls fall on a grid: the n-th poll since `grid_start` is due n / fps s after it.
    double grid_start = 0;
    long grid_polls = 0;
    double last_yield = 0;
};
web_state web;

uint8_t text_attribute(int row, int column)
{
    return pc_memory[text_base + text_cell_offset(row, column) + 1u];
}

// Blank cells take the attributes that the BIOS left in text memory.
void blank_cells(int top, int left, int bottom, int right)
{
    for (int row = top; row <= bottom && row < text_rows; row++)
        for (int column = left; column <= right && column < text_columns; column++) {
            text.cells[row][column][0] = ' ';
            text.cells[row][column][1] = text_attribute(row, column);
        }
}

void text_blank(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t)
{
    blank_cells(top, left, bottom, right);
    web_text_changed();
}

void text_cursor(uint8_t row, uint8_t column)
{
    text.row = row < text_rows ? row : text_rows - 1;
    text.column = column < text_columns ? column : text_columns - 1;
    web_text_changed();
}

void text_new_line()
{
    if (++text.row < text_rows)
        return;
    text.row = text_rows - 1;
    std::memmove(text.cells[0], text.cells[1], sizeof text.cells[0] * (text_rows - 1));
    for (auto& cell : text.cells[text_rows - 1]) {
        cell[0] = ' ';
        // The new line keeps the colours of the line above, as the BIOS's scroll does.
        cell[1] = text.cells[text_rows - 2][0][1];
    }
}

// The console's bytes as DOS receives them: code page 850 with CR LF.
void text_write(std::string_view bytes)
{
    for (unsigned char c : bytes) {
        switch (c) {
        case '\r': text.column = 0; break;
        case '\n': text_new_line(); break;
        case '\b':
            if (text.column > 0)
                text.column--;
            break;
        case 7: break;  // the bell
        default:
            text.cells[text.row][text.column][0] = c;
            text.cells[text.row][text.column][1] = text_attribute(text.row, text.column);
            if (++text.column == text_columns) {
                text.column = 0;
                text_new_line();
            }
        }
    }
    web_text_changed();
}

void text_reset()
{
    blank_cells(0, 0, text_rows - 1, text_columns - 1);
    text.row = bios_text_cursor.row;
    text.column = bios_text_cursor.column;
}

void take_keys()
{
    for (int code; (code = web_take_key()) >= 0;)
        keyboard_push(uint8_t(code));
}

// Gives the page its turn until `due` (or a key, when `until_key`): it draws, handles
// events and keys meanwhile.
void sleep_until(double due, bool until_key = false)
{
    web_sleep(due, until_key);
    web.last_yield = emscripten_get_now();
    take_keys();
}

// Due times come from the grid, not from the poll before, so rounding never adds up; a
// poll later than a whole period starts a new grid instead of hurrying to catch up.
void pace()
{
    double now = emscripten_get_now();
    if (web.fps == 0) {
        // As fast as the page allows, yet the page still draws some 60 times a second.
        if (now - web.last_yield >= 1000.0 / 60)
            sleep_until(now);
        return;
    }
    auto grid_time = [](long polls) {
        return web.grid_start + double(int64_t(polls) * 1'000'000'000LL / web.fps) / 1e6;
    };
    if (web.grid_polls == 0 || now > grid_time(web.grid_polls + 1)) {
        web.grid_start = now;
        web.grid_polls = 0;
    }
    double due = grid_time(web.grid_polls);
    // A poll already due still lets the page draw when it has had no turn for a frame.
    if (due > now || now - web.last_yield >= 1000.0 / 60)
        sleep_until(due);
    web.grid_polls++;
}

// ---- The `web` back end

screen_image shown;  // the frame last presented, which the page paints at its refresh

bool start(const host_options&, std::string&) { return true; }
void mode_set(bool graphics, int width, int height)
{
    if (!graphics)
        text_reset();
    web_mode_set(graphics, width, height);
}
void present(const screen_image& image)
{
    shown = image;
    web_present(shown.pixels.data(), &shown.palette[0][0], shown.width, shown.height);
}
// The program's text as DOS writes it, code page 850 with CR LF, onto the text screen.
void console_text(std::string_view bytes) { text_write(bytes); }
bool has_keyboard() { return true; }
void pump() { take_keys(); }
// The page has its turn until a key comes or the time is up.
void wait(int timeout_ms) { sleep_until(emscripten_get_now() + timeout_ms, true); }
int refresh_rate() { return 0; }  // the page paints the last frame at its own refresh
void set_title(const std::string& title) { web_set_title(title.c_str()); }
void stop() {}

}  // namespace

const host_backend video_web = {"web",        start, mode_set, present,      console_text,
                                has_keyboard, pump,  wait,     refresh_rate, set_title, stop};
const host_backend* const host_backends[] = {&video_web, nullptr};

namespace {

const host_backend* video = &video_web;

screen_image frame;  // the screen at the last poll in a graphics mode

void on_poll(bool from_kbhit)
{
    if (web.graphics) {
        frame.width = vga.mode.width;
        frame.height = vga.mode.height;
        frame.pixels.assign(vga.memory, vga.memory + size_t(frame.width) * size_t(frame.height));
        std::memcpy(frame.palette, vga.dac, sizeof frame.palette);
        video->present(frame);
        web_poll(int(++web.polls), from_kbhit);
        if (from_kbhit)
            pace();
    }
    video->pump();
}

void on_wait()
{
    video->wait(100);
}

void on_mode_set()
{
    web.graphics = vga.mode.graphics;
    video->mode_set(web.graphics, vga.mode.width, vga.mode.height);
}

bool pending_cr = false;

}  // namespace

// What the page reads: the DAC, the text screen, the spin; and the key table.
extern "C" {
// Each byte that the program writes to standard output, as the page's terminal device
// hands it on; it lands on the screen as DOS writes it, LF as CR LF (in mode 13h on the
// graphics screen, the page's text screen otherwise).
EMSCRIPTEN_KEEPALIVE void web_console_byte(int c)
{
    char byte = char(c);
    console_to_screen({&byte, 1});
    video->console_text(console_translate({&byte, 1}, console_encoding::dos, pending_cr));
}
EMSCRIPTEN_KEEPALIVE uint8_t* web_dac() { return &vga.dac[0][0]; }
// The codes that a key of the page gives the program, as the window's keys do: extended
// keys as 0 and the BIOS scan code, Ctrl with a letter as its control code, printable
// characters as typed. `key` is the browser's name for the key. Up to two codes, packed
// low byte first above a count in the lowest byte; 0 for a key that gives none.
// The page writes the name into web_key_name(): called while the run is suspended, the
// function must not need the page to lend it memory.
char key_name[16];
EMSCRIPTEN_KEEPALIVE char* web_key_name() { return key_name; }
EMSCRIPTEN_KEEPALIVE int web_key_codes(int ctrl)
{
    const char* key = key_name;
    static const struct {
        const char* name;
        uint8_t scan;
    } extended[] = {{"ArrowUp", scan_up},    {"ArrowDown", scan_down}, {"ArrowLeft", scan_left},
                    {"ArrowRight", scan_right}, {"Home", scan_home},   {"End", scan_end},
                    {"PageUp", scan_pgup},   {"PageDown", scan_pgdn},  {"Insert", scan_ins},
                    {"Delete", scan_del}};
    static const struct {
        const char* name;
        uint8_t code;
    } plain[] = {{"Escape", 27}, {"Enter", 13}, {"Backspace", 8}, {"Tab", 9}};
    auto one = [](int code) { return 1 | code << 8; };
    auto two = [](int scan) { return 2 | scan << 16; };  // 0, then the scan code
    for (const auto& k : plain)
        if (std::strcmp(key, k.name) == 0)
            return one(k.code);
    for (const auto& k : extended)
        if (std::strcmp(key, k.name) == 0)
            return two(k.scan);
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        int n = std::atoi(key + 1);
        if (n >= 1 && n <= 12 && std::strlen(key) == (n < 10 ? 2u : 3u))
            return two(scan_function(n));
    }
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (key[1] != 0 || c < 32 || c >= 127)
        return 0;
    if (ctrl)
        return (c | 32) >= 'a' && (c | 32) <= 'z' ? one((c | 32) - 'a' + 1) : 0;
    return one(c);
}
EMSCRIPTEN_KEEPALIVE uint8_t* web_text_cells() { return &text.cells[0][0][0]; }
EMSCRIPTEN_KEEPALIVE int web_text_cursor() { return text.row * text_columns + text.column; }
EMSCRIPTEN_KEEPALIVE int web_spin(int axis)
{
    return axis == 0 ? y3d::dx : axis == 1 ? y3d::dy : y3d::dz;
}
// The UTF-8 form of each code page 850 character, for the page's text screen.
EMSCRIPTEN_KEEPALIVE const char* web_cp850(int c)
{
    static std::string s;
    s = cp850_to_utf8(uint8_t(c));
    return s.c_str();
}
}

// The page passes the same options as the command line: --dir, --fps, --keys.
int main(int argc, char** argv)
{
    static const host_program program = {
        "y3d-demo", "[OPTION]...", "Spins a textured cube over a background.", nullptr};
    host_options options;
    std::vector<std::string> operands;
    int status = host_parse_options(argc, argv, program, options, operands);
    if (status < 0 && !options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        std::fprintf(stderr, "y3d-demo: cannot enter %s\n", options.dir.c_str());
        status = 2;
    }
    if (status >= 0) {
        web_ended(status);
        return status;
    }

    std::string error;
    if (!video->start(options, error)) {
        std::fprintf(stderr, "y3d-demo: %s\n", error.c_str());
        web_ended(2);
        return 2;
    }
    video->set_title(program.name);
    pc_reset();
    if (options.has_keys) {
        std::vector<key_step> steps;
        keyscript_parse(options.keys, steps, error);
        keyboard_use_script(steps);
    }
    web = web_state{};
    web.fps = options.fps >= 0 ? options.fps : 70;
    web.last_yield = emscripten_get_now();
    text_reset();
    bios_on_text_blank = text_blank;
    bios_on_cursor = text_cursor;
    keyboard_on_poll = on_poll;
    keyboard_wait = on_wait;
    vga_on_mode_set = on_mode_set;
    web_text_changed();

    // Unbuffered, so that a prompt shows before the program waits for a key.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    status = y3d::main();
    video->stop();
    web_ended(status);
    return status;
}
