// host_web.cpp -- the stand-in PC in a web page: the `web` back end (the page's canvas
// shows the screen, its keys feed the keyboard) and the run that the browser's timer paces.
//
// The program runs as it does on the PC, from start to end. Whenever it looks at the
// keyboard, the run is suspended (ASYNCIFY) until the next poll is due, so the page stays
// live without a busy loop. The page (web/page.js) supplies the Module functions called
// here, and only what must be JavaScript: DOM events in, the picture that this file fills
// blitted out. Everything else is the host core of the window: the pacing grid and the
// rate in the title (pace.h), the set-up of the run (run_setup.h), the screen as seen and
// its screenshot (screen_seen.h, screen_image.h), the picture's area (picture.h), the DOS
// key table (dos_keys.h). The page has no files to record into and no terminal: the
// window's and terminal's back ends and the recorders are not part of this build, and `web`
// is the table's only row.
#include <emscripten.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/cp850.h"
#include "platform/dos_keys.h"
#include "platform/host/backend.h"
#include "platform/host/host.h"
#include "platform/host/options.h"
#include "platform/host/pace.h"
#include "platform/host/picture.h"
#include "platform/host/run_setup.h"
#include "platform/host/screen_image.h"
#include "platform/host/screen_seen.h"
#include "platform/host/text_render.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/text_mode.h"
#include "platform/vga.h"

// What the page does for the host. web_sleep suspends the run until `due_ms` (on the page's
// performance.now() clock) has passed, or a key came when `until_key`, and the page is
// visible.
EM_JS(void, web_sleep, (double due_ms, int until_key),
      { Asyncify.handleSleep(function(wake) { Module.y3dSleep(due_ms, until_key, wake); }); });
EM_JS(int, web_take_key, (), { return Module.y3dTakeKey(); });
EM_JS(void, web_set_title, (const char* title), { Module.y3dTitle(UTF8ToString(title)); });
// A poll in graphics mode, numbered from 1 as the recorder numbers its frames; the frame
// loop's polls are kbhit's.
EM_JS(void, web_poll, (int poll, int from_kbhit), { Module.y3dPoll(poll, from_kbhit); });
EM_JS(void, web_ended, (int status), { Module.y3dEnded(status); });

namespace {

struct web_state {
    const host_program* program = nullptr;
    bool running = false;
    bool graphics = false;
    long polls = 0;  // polls in graphics mode since the run started, from 1
    pace_grid grid;
    rate_meter rate;
    double last_yield = 0;
    screen_image frame;  // the screen at the last poll in a graphics mode
    screen_image shown;  // the graphics screen last presented
    // Text mode: the blinks count from the first text shown.
    bool text_started = false;
    double text_epoch = 0;
};
web_state web;

long long ns(double ms)
{
    return std::llround(ms * 1e6);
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

// A poll waits for its time on the grid. Even unpaced, or with a poll already due, the page
// gets its turn when it has had none for a frame of its 60 a second.
void pace()
{
    double now = emscripten_get_now();
    double due = double(pace_due(web.grid, ns(now))) / 1e6;
    if (due > now || now - web.last_yield >= 1000.0 / 60)
        sleep_until(due);
}

// ---- The `web` back end

bool start(const host_options&, std::string&)
{
    return true;
}
void mode_set(bool graphics, int, int)
{
    // The mode set cleared the screen: black until the first frame.
    if (graphics)
        screen_capture(web.shown);
}
void present(const screen_image& image)
{
    web.shown = image;
}
bool has_keyboard()
{
    return true;
}
void pump()
{
    take_keys();
}
// The page has its turn until a key comes or the time is up.
void wait(int timeout_ms)
{
    sleep_until(emscripten_get_now() + timeout_ms, true);
}
// The page draws what is seen at its own refresh.
int refresh_rate()
{
    return 0;
}
void set_title(const std::string& title)
{
    web_set_title(title.c_str());
}
void stop()
{
}

}  // namespace

const host_backend video_web = {
    .name = "web",
    .start = start,
    .mode_set = mode_set,
    .present = present,
    .console_text = nullptr,  // standard output is the page's, and lands on the text screen
    .has_keyboard = has_keyboard,
    .pump = pump,
    .wait = wait,
    .refresh_rate = refresh_rate,
    .set_title = set_title,
    .stop = stop,
};
const host_backend* const host_backends[] = {&video_web, nullptr};

namespace {

const host_backend* video = &video_web;

void show_rate(bool frame_loop)
{
    std::string title;
    if (rate_poll(web.rate, frame_loop, ns(emscripten_get_now()), web.program->name, title))
        video->set_title(title);
}

void on_poll(bool from_kbhit)
{
    if (web.graphics) {
        screen_capture(web.frame);
        video->present(web.frame);
        web_poll(int(++web.polls), from_kbhit);
        if (from_kbhit)
            pace();
        show_rate(from_kbhit);
    }
    video->pump();
}

void on_wait()
{
    video->wait(100);
}

void on_mode_set()
{
    if (web.graphics && !vga.mode.graphics)
        show_rate(false);
    web.graphics = vga.mode.graphics;
    video->mode_set(web.graphics, vga.mode.width, vga.mode.height);
}

// What the page shows now: the last graphics frame, or the text screen in its blink.
const screen_image& seen()
{
    static screen_image text;
    if (web.graphics)
        return web.shown;
    double now = emscripten_get_now();
    if (!web.text_started) {
        web.text_started = true;
        web.text_epoch = now;
    }
    screen_text(text, (long long)(now - web.text_epoch));
    return text;
}

// The picture that the page blits: RGBA, row by row.
struct web_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
web_picture picture;

// The browser's names of the keys that the DOS key table names otherwise.
const dos_key* named_key(const char* key)
{
    static const struct {
        const char* browser;
        const char* name;
    } names[] = {
        {"Escape", "esc"},     {"Enter", "enter"},      {"Backspace", "backspace"},
        {"Tab", "tab"},        {"ArrowUp", "up"},       {"ArrowDown", "down"},
        {"ArrowLeft", "left"}, {"ArrowRight", "right"}, {"Home", "home"},
        {"End", "end"},        {"PageUp", "pgup"},      {"PageDown", "pgdn"},
        {"Insert", "ins"},     {"Delete", "del"},
    };
    for (const auto& n : names)
        if (std::strcmp(key, n.browser) == 0)
            return dos_key_named(n.name);
    // F1..F12, which the table names in lower case.
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9' && std::strlen(key) <= 3) {
        char lower[4] = {'f', key[1], key[2], 0};
        return dos_key_named(lower);
    }
    return nullptr;
}

char key_name[16];
std::vector<uint8_t> shot_bytes;
std::string text_lines;
int fit[6];

}  // namespace

// What the page calls: the console's bytes, the keys, the picture and its area, the
// screenshot; and, for the page's test, the text screen and the frame at a poll.
extern "C" {
// Each byte that the program writes to standard output, as the page's terminal device
// hands it on; it lands on the screen as DOS writes it, LF as CR LF.
EMSCRIPTEN_KEEPALIVE void web_console_byte(int c)
{
    char byte = char(c);
    console_to_screen({&byte, 1});
}

// The codes that a key of the page gives the program, as the window's keys do. `key` is
// the browser's name for the key, written into web_key_name(). Up to two codes, packed
// low byte first above a count in the lowest byte; 0 for a key that gives none. Called
// while the run is suspended, the function must not need the page to lend it memory.
EMSCRIPTEN_KEEPALIVE char* web_key_name()
{
    return key_name;
}
EMSCRIPTEN_KEEPALIVE int web_key_codes(int ctrl)
{
    key_name[sizeof key_name - 1] = 0;
    uint8_t codes[2];
    int n = 0;
    if (const dos_key* named = named_key(key_name)) {
        n = dos_key_codes(*named, codes);
    } else if (key_name[0] != 0 && key_name[1] == 0) {
        int c = static_cast<unsigned char>(key_name[0]);
        codes[0] = ctrl ? dos_ctrl_code(c) : dos_typed_code(c);
        n = codes[0] ? 1 : 0;
    }
    return n == 0 ? 0 : n == 1 ? 1 | codes[0] << 8 : 2 | codes[0] << 8 | codes[1] << 16;
}

// Fills the picture with what is seen now; 1 when it differs from the one before.
EMSCRIPTEN_KEEPALIVE int web_draw()
{
    if (!web.running)
        return 0;
    const screen_image& image = seen();
    if (image.width == 0)
        return 0;
    uint32_t colours[256];
    screen_palette_rgb(image.palette, colours);
    std::vector<uint8_t> rgba(size_t(image.width) * size_t(image.height) * 4);
    for (size_t i = 0; i < image.pixels.size(); i++) {
        uint32_t c = colours[image.pixels[i]];
        rgba[4 * i] = uint8_t(c >> 16);
        rgba[4 * i + 1] = uint8_t(c >> 8);
        rgba[4 * i + 2] = uint8_t(c);
        rgba[4 * i + 3] = 255;
    }
    if (image.width == picture.width && image.height == picture.height && rgba == picture.rgba)
        return 0;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.swap(rgba);
    return 1;
}
EMSCRIPTEN_KEEPALIVE int web_picture_width()
{
    return picture.width;
}
EMSCRIPTEN_KEEPALIVE int web_picture_height()
{
    return picture.height;
}
EMSCRIPTEN_KEEPALIVE uint8_t* web_picture_rgba()
{
    return picture.rgba.data();
}

// Where the picture stands in a view of `view_w` × `view_h` device pixels, and the whole
// multiples that it is drawn at before the browser smooths it to that area: x, y, w, h,
// kx, ky.
EMSCRIPTEN_KEEPALIVE int* web_fit(int view_w, int view_h)
{
    int width = picture.width ? picture.width : 320,
        height = picture.height ? picture.height : 200;
    bool text = !web.graphics;
    picture_rect area = picture_area(width, height, text, false, view_w, view_h);
    fit[0] = area.x;
    fit[1] = area.y;
    fit[2] = area.w;
    fit[3] = area.h;
    picture_multiples(width, height, area.w, area.h, fit[4], fit[5]);
    return fit;
}

// A screenshot of what is seen, as the window's Ctrl+F5 saves it: the PNG's bytes, their
// number in web_screenshot_size(); 0 before anything is shown.
EMSCRIPTEN_KEEPALIVE uint8_t* web_screenshot()
{
    shot_bytes.clear();
    if (!web.running)
        return nullptr;
    screen_image shot;
    screen_shot(seen(), shot);
    if (shot.width == 0)
        return nullptr;
    if (!screen_png(shot, shot_bytes))
        return nullptr;
    return shot_bytes.data();
}
EMSCRIPTEN_KEEPALIVE int web_screenshot_size()
{
    return int(shot_bytes.size());
}

// The text screen's characters, 25 lines of UTF-8 read from B800h, for the page's test.
EMSCRIPTEN_KEEPALIVE const char* web_text()
{
    text_lines.clear();
    const uint8_t* cells = pc_linear(uint32_t(pc_text_segment) << 4);
    for (int row = 0; row < text_rows; row++) {
        for (int column = 0; column < text_columns; column++)
            text_lines += cp850_to_utf8(cells[text_cell_offset(row, column)]);
        text_lines += '\n';
    }
    return text_lines.c_str();
}
// The graphics screen at the last poll, for the page's test: its indices and its DAC.
// The keys that the program has read, as the key script that --record-keys writes.
EMSCRIPTEN_KEEPALIVE const char* web_keys()
{
    static std::string script;
    script = keyscript_format(keyboard_logged_keys());
    return script.c_str();
}

EMSCRIPTEN_KEEPALIVE int web_frame_width()
{
    return web.frame.width;
}
EMSCRIPTEN_KEEPALIVE int web_frame_height()
{
    return web.frame.height;
}
EMSCRIPTEN_KEEPALIVE uint8_t* web_frame_pixels()
{
    return web.frame.pixels.data();
}
EMSCRIPTEN_KEEPALIVE uint8_t* web_frame_dac()
{
    return &web.frame.palette[0][0];
}
}

int host_refused(const host_program&, int status)
{
    web_ended(status);
    return status;
}

int host_run(const host_program& program, const host_options& options, int (*entry)())
{
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter %s\n", program.name, options.dir.c_str());
        return host_refused(program, 2);
    }
    std::string error;
    if (!video->start(options, error)) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
        return host_refused(program, 2);
    }
    video->set_title(program.name);
    web = web_state{};
    web.program = &program;
    web.grid.fps = run_fps(options, true);
    web.last_yield = emscripten_get_now();
    run_setup(options, {on_poll, on_wait, on_mode_set});
    // The page's "Save keys" and "Link" give the keys read so far as a key script.
    keyboard_log_keys();
    web.running = true;

    // Unbuffered, so that a prompt shows before the program waits for a key.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int status = entry();
    run_teardown();
    video->stop();
    web_ended(status);
    return status;
}
