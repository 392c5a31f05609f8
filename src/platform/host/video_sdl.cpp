// video_sdl.cpp -- the screen in a window: SDL2, graphics at 4:3 through the DAC palette,
// text mode as the VGA's 720 × 400 text screen
#include <SDL.h>

#include <algorithm>
#include <chrono>
// Set up the C++ standard streams before main: otherwise the first library that brings them
// (a renderer that SDL loads when the window opens, while the program runs) binds them to
// the program's console stream standing in for stdout, which is gone when they flush at exit.
#include <iostream>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_keys.h"
#include "platform/host/backend.h"
#include "platform/host/options.h"
#include "platform/host/png_file.h"
#include "platform/host/screen_seen.h"
#include "platform/host/host_notice.h"
#include "platform/host/terminal.h"
#include "platform/host/text_render.h"
#include "platform/host/window_icon.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

namespace {

struct sdl_state {
    host_options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;   // the screen, one texel a pixel
    int texture_w = 0, texture_h = 0;
    SDL_Texture* sharp = nullptr;     // the screen at whole multiples, nearest-neighbour
    int sharp_w = 0, sharp_h = 0;
    screen_image last;  // redrawn when the window is exposed or resized
    bool have_last = false;
    bool closed = false;
    bool fullscreen = false;  // kept when the window closes and opens again
    int given_w = 0, given_h = 0;  // the size we last gave the window
    std::string title;
    // Text mode: the blinks count from the first text shown.
    bool text_started = false;
    std::chrono::steady_clock::time_point text_epoch;
};
sdl_state sdl;

bool start(const host_options& options, std::string& error)
{
    sdl.options = options;
    sdl.fullscreen = options.fullscreen;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();  // what the failed start loaded goes again
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a window that nobody
    // sees would take the keyboard too. Only a user who names such a driver gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !std::getenv("SDL_VIDEODRIVER") &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        error = "cannot open a window: no display";
        return false;
    }
    sdl.text_started = false;
    return true;
}

void close_window()
{
    if (sdl.sharp) SDL_DestroyTexture(sdl.sharp);
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.sharp = nullptr;
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.texture_w = sdl.texture_h = 0;
    sdl.sharp_w = sdl.sharp_h = 0;
    sdl.have_last = false;
    SDL_StopTextInput();
}

// The window's size for a mode: 320 × 200 at the chosen scale, a larger (extended) mode at
// its own size; both at 4:3 unless the pixels are square. Text mode takes the size of
// 320 × 200, or more where its 720 × 400 would not fit.
void window_size(bool graphics, int width, int height, int& w, int& h)
{
    if (!graphics) {
        window_size(true, 320, 200, w, h);
        w = std::max(w, text_picture_width);
        h = std::max(h, text_picture_height);
        return;
    }
    int scale = width > 320 ? 1 : sdl.options.scale;
    w = width * scale;
    h = sdl.options.square_pixels ? height * scale : width * scale * 3 / 4;
}

void open_window(bool graphics, int width, int height)
{
    int w, h;
    window_size(graphics, width, height, w, h);
    if (sdl.window) {
        // Set again, a window that the user has not resized takes the new mode's size; one
        // that the user has keeps its size, unless the new mode would not fit in it.
        int cw, ch;
        SDL_GetWindowSize(sdl.window, &cw, &ch);
        if (sdl.fullscreen)
            return;
        if (cw == sdl.given_w && ch == sdl.given_h)
            SDL_SetWindowSize(sdl.window, w, h);
        else if (cw < w || ch < h)
            SDL_SetWindowSize(sdl.window, std::max(cw, w), std::max(ch, h));
        SDL_GetWindowSize(sdl.window, &sdl.given_w, &sdl.given_h);
        return;
    }
    if (sdl.closed)
        return;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (sdl.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow(sdl.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!sdl.window)
        return;
    // The desktop shows the cube that y3d-icon drew at build time.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(host_window_icon), host_window_icon_size,
            host_window_icon_size, 32, host_window_icon_size * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(sdl.window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_GetWindowSize(sdl.window, &sdl.given_w, &sdl.given_h);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl.renderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    SDL_StartTextInput();
}

void present(const screen_image& image);

// The text screen at this moment, shown when it differs from what the window shows.
void show_text()
{
    if (!sdl.window || vga.mode.graphics)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!sdl.text_started) {
        sdl.text_started = true;
        sdl.text_epoch = now;
    }
    long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - sdl.text_epoch).count();
    screen_image image;
    screen_text(image, ms);
    if (!sdl.have_last || !sdl.last.text || sdl.last.pixels != image.pixels ||
        std::memcmp(sdl.last.palette, image.palette, sizeof image.palette) != 0)
        present(image);
}

// How long a wait may last in text mode before the blink changes.
int text_wait(int timeout_ms)
{
    if (!sdl.window || vga.mode.graphics || !sdl.text_started)
        return timeout_ms;
    auto since = std::chrono::steady_clock::now() - sdl.text_epoch;
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return std::min(timeout_ms, std::max(1, text_blink_next(ms)));
}

// The program's console text: on standard output as ever, and the window opens at the
// first and shows it.
void console_text(std::string_view bytes)
{
    terminal_write(bytes);
    if (vga.mode.graphics)
        return;
    if (!sdl.window)
        open_window(false, text_columns, text_rows);
    show_text();
}

void mode_set(bool graphics, int width, int height)
{
    if (!graphics && !sdl.window)
        return;  // opens at the first text
    open_window(graphics, width, height);
    if (!graphics) {
        show_text();
        return;
    }
    // The mode set cleared the screen: black until the first frame.
    screen_image cleared;
    screen_capture(cleared);
    present(cleared);
}

// The picture at 4:3 (or with square pixels), as large as the window allows, centred on
// black.
SDL_Rect picture_rect(const screen_image& image)
{
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
    if (image.text) {
        // Text at a whole multiple, centred; only a window too small for it shrinks it.
        int k = std::min(ow / image.width, oh / image.height);
        if (k >= 1)
            return {(ow - k * image.width) / 2, (oh - k * image.height) / 2, k * image.width,
                    k * image.height};
        long w = ow, h = long(ow) * image.height / image.width;
        if (h > oh) {
            h = oh;
            w = long(oh) * image.width / image.height;
        }
        return {int((ow - w) / 2), int((oh - h) / 2), int(w), int(h)};
    }
    long ax = 4, ay = 3;
    if (sdl.options.square_pixels) {
        ax = image.width;
        ay = image.height;
    }
    long w = ow, h = ow * ay / ax;
    if (h > oh) {
        h = oh;
        w = oh * ax / ay;
    }
    return {int((ow - w) / 2), int((oh - h) / 2), int(w), int(h)};
}

// Sharp scaling: nearest-neighbour up to the largest whole multiple that fits, so that every
// pixel is a block of the same size, and linear from there to the exact size, which only
// softens the seams between blocks. At a whole multiple the second step is a plain copy.
void copy_sharp(const SDL_Rect& dst)
{
    int kx = dst.w / sdl.texture_w, ky = dst.h / sdl.texture_h;
    if (kx < 1 || ky < 1 || !SDL_RenderTargetSupported(sdl.renderer)) {
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &dst);
        return;
    }
    int sw = sdl.texture_w * kx, sh = sdl.texture_h * ky;
    if (!sdl.sharp || sdl.sharp_w != sw || sdl.sharp_h != sh) {
        if (sdl.sharp) SDL_DestroyTexture(sdl.sharp);
        sdl.sharp = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, sw, sh);
        sdl.sharp_w = sw;
        sdl.sharp_h = sh;
        if (!sdl.sharp) {
            SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &dst);
            return;
        }
        SDL_SetTextureScaleMode(sdl.sharp, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(sdl.renderer, sdl.sharp);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_RenderCopy(sdl.renderer, sdl.sharp, nullptr, &dst);
}

void draw(const screen_image& image)
{
    if (!sdl.renderer)
        return;
    if (!sdl.texture || sdl.texture_w != image.width || sdl.texture_h != image.height) {
        if (sdl.texture) SDL_DestroyTexture(sdl.texture);
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
        sdl.texture_w = image.width;
        sdl.texture_h = image.height;
        if (sdl.texture)
            SDL_SetTextureScaleMode(sdl.texture, SDL_ScaleModeNearest);
    }
    if (!sdl.texture)
        return;
    uint32_t colours[256];
    screen_palette_rgb(image.palette, colours);
    void* pixels;
    int pitch;
    if (SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < image.height; y++) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
            const uint8_t* src = image.pixels.data() + size_t(y) * size_t(image.width);
            for (int x = 0; x < image.width; x++)
                row[x] = 0xFF000000u | colours[src[x]];
        }
        SDL_UnlockTexture(sdl.texture);
    }
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    copy_sharp(picture_rect(image));
    SDL_RenderPresent(sdl.renderer);
}

void present(const screen_image& image)
{
    sdl.last = image;
    sdl.have_last = true;
    draw(image);
}

bool has_keyboard()
{
    return sdl.window != nullptr;
}

// The window's keys by their names in the DOS key table.
const dos_key* named_key(SDL_Keycode key)
{
    static const struct {
        SDL_Keycode key;
        const char* name;
    } names[] = {
        {SDLK_ESCAPE, "esc"},    {SDLK_RETURN, "enter"},    {SDLK_KP_ENTER, "enter"},
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"},   {SDLK_UP, "up"},
        {SDLK_DOWN, "down"},     {SDLK_LEFT, "left"},       {SDLK_RIGHT, "right"},
        {SDLK_HOME, "home"},     {SDLK_END, "end"},         {SDLK_PAGEUP, "pgup"},
        {SDLK_PAGEDOWN, "pgdn"}, {SDLK_INSERT, "ins"},      {SDLK_DELETE, "del"},
        {SDLK_F1, "f1"},   {SDLK_F2, "f2"},   {SDLK_F3, "f3"},   {SDLK_F4, "f4"},
        {SDLK_F5, "f5"},   {SDLK_F6, "f6"},   {SDLK_F7, "f7"},   {SDLK_F8, "f8"},
        {SDLK_F9, "f9"},   {SDLK_F10, "f10"}, {SDLK_F11, "f11"}, {SDLK_F12, "f12"},
    };
    for (const auto& n : names)
        if (n.key == key)
            return dos_key_named(n.name);
    return nullptr;
}

void toggle_fullscreen()
{
    sdl.fullscreen = !sdl.fullscreen;
    SDL_SetWindowFullscreen(sdl.window, sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (sdl.have_last)
        draw(sdl.last);
}

// The screen as it is shown, beside the user's other files: the folder where the program
// was started, not the one that --dir stands for.
void save_screenshot()
{
    if (!sdl.have_last)
        return;
    const std::string& dir = sdl.options.launch_dir.empty() ? "." : sdl.options.launch_dir;
    screen_image shot;
    screen_shot(sdl.last, shot);
    std::string path, error;
    bool saved = png_write_numbered(dir, shot, path, error);
    host_notice("screenshot: " + (saved ? path : error));
}

// The window's own keys, which the program never sees; true for one of them.
bool hotkey(const SDL_KeyboardEvent& e)
{
    SDL_Keycode key = e.keysym.sym;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT)) {
        if (!e.repeat)
            toggle_fullscreen();
        return true;
    }
    if (key == SDLK_F5 && (e.keysym.mod & KMOD_CTRL)) {
        if (!e.repeat)
            save_screenshot();
        return true;
    }
    return false;
}

void key_down(const SDL_KeyboardEvent& e)
{
    if (hotkey(e))
        return;
    SDL_Keycode key = e.keysym.sym;
    if (const dos_key* named = named_key(key)) {
        keyboard_push_key(*named);
        return;
    }
    // Ctrl with a letter gives its control code; no text event comes for it.
    if ((e.keysym.mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z)
        keyboard_push(dos_ctrl_code(int(key)));
}

void handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        sdl.closed = true;
        keyboard_end_input();
        close_window();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            sdl.closed = true;
            keyboard_end_input();
            close_window();
        } else if (sdl.have_last) {
            draw(sdl.last);
        }
        break;
    case SDL_KEYDOWN: key_down(e.key); break;
    case SDL_TEXTINPUT: {
        // Printable ASCII as typed, Shift and the keyboard layout included.
        uint8_t c = dos_typed_code(static_cast<unsigned char>(e.text.text[0]));
        if (c && e.text.text[1] == 0)
            keyboard_push(c);
        break;
    }
    default: break;
    }
}

void pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    show_text();
}

void wait(int timeout_ms)
{
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, text_wait(timeout_ms)))
        handle(e);
    pump();
}

int refresh_rate()
{
    SDL_DisplayMode mode;
    int display = sdl.window ? SDL_GetWindowDisplayIndex(sdl.window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void set_title(const std::string& title)
{
    sdl.title = title;
    if (sdl.window)
        SDL_SetWindowTitle(sdl.window, title.c_str());
}

// After the program, the last text screen (the credits) stays until a key, a close, or a
// few seconds. A key script has ended by now, and always has a key waiting.
void linger()
{
    using namespace std::chrono;
    if (!sdl.window || vga.mode.graphics || sdl.options.has_keys)
        return;
    auto until = steady_clock::now() + seconds(5);
    // The window goes when the key is let go, so that no window of ours takes the release
    // (nor a key still held from the program, such as the Esc that ended it).
    SDL_Scancode pressed = SDL_SCANCODE_UNKNOWN;
    show_text();
    for (;;) {
        auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0 || terminal_end_signal())
            return;
        // A signal to end is seen within a tenth of a second.
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, text_wait(int(std::min<long>(left, 100))))) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                return;
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                SDL_Scancode key = e.key.keysym.scancode;
                bool modifier = key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI;
                if (e.type == SDL_KEYDOWN && !e.key.repeat && !modifier && !hotkey(e.key))
                    pressed = key;
                if (e.type == SDL_KEYUP && key == pressed)
                    return;
            } else if (e.type == SDL_WINDOWEVENT && sdl.have_last) {
                draw(sdl.last);
            }
        }
        show_text();
    }
}

void stop()
{
    linger();
    close_window();
    SDL_Quit();
}

}  // namespace

const host_backend video_sdl = {
    .name = "sdl",
    .start = start,
    .mode_set = mode_set,
    .present = present,
    .console_text = console_text,
    .has_keyboard = has_keyboard,
    .pump = pump,
    .wait = wait,
    .refresh_rate = refresh_rate,
    .set_title = set_title,
    .stop = stop,
};
