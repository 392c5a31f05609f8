// video_sdl.cpp -- the screen in a window: SDL2, graphics at 4:3 through the DAC palette,
// text mode as the VGA's 720 × 400 text screen
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>
// Set up the C++ standard streams before main: otherwise the first library that brings them
// (a renderer that SDL loads when the window opens, while the program runs) binds them to
// the program's console stream standing in for stdout, which is gone when they flush at exit.
#include <iostream>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_keys.h"
#include "platform/host/backend.h"
#include "platform/host/host_notice.h"
#include "platform/host/options.h"
#include "platform/host/picture.h"
#include "platform/host/png_file.h"
#include "platform/host/screen_seen.h"
#include "platform/host/terminal.h"
#include "platform/host/text_render.h"
#include "platform/host/window_icon.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

namespace {

// A texture of the renderer's, and the size it was made for.
struct sized_texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};

struct sdl_state {
    host_options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Scaled on the GPU: the screen, one texel a pixel, and at its whole multiples.
    sized_texture texture, sharp;
    // Scaled by the CPU (set when the renderer draws with the CPU): the picture in its
    // area, in this format.
    SDL_PixelFormat* area_format = nullptr;
    sized_texture area;
    picture_scaler scaler;
    screen_image last;  // what the window shows; redrawn when it is exposed or resized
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
    // The software renderer's pictures go straight to the window (X11's shared memory), not
    // once more through GL, where SDL would otherwise put them.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    sdl.text_started = false;
    return true;
}

void close_window()
{
    for (sized_texture* t : {&sdl.area, &sdl.sharp, &sdl.texture}) {
        if (t->texture) SDL_DestroyTexture(t->texture);
        *t = sized_texture{};
    }
    if (sdl.area_format) SDL_FreeFormat(sdl.area_format);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.area_format = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.have_last = false;
    SDL_StopTextInput();
}

// The window's size for a mode: 320 × 200 at the chosen scale, a larger (extended) mode at
// its own size; both at 4:3 unless the pixels are square. Text mode shows in the area of
// 320 × 200, so that the window keeps its size from one stage to the next.
void window_size(bool graphics, int width, int height, int& w, int& h)
{
    if (!graphics) {
        width = 320;
        height = 200;
    }
    int scale = width > 320 ? 1 : sdl.options.scale;
    w = width * scale;
    h = sdl.options.square_pixels ? height * scale : width * scale * 3 / 4;
}

// True when the current GL context draws with the CPU (Mesa's software rasterisers, as
// under Xvfb, in a virtual machine or over a remote desktop).
bool gl_on_cpu()
{
    using get_string_fn = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned gl_renderer = 0x1F01;
    const char* name = get_string ? reinterpret_cast<const char*>(get_string(gl_renderer)) : "";
    if (!name)
        return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft))
            return true;
    return false;
}

// The renderer, and who scales. A GPU scales for nothing; GL drawn by the CPU spends far
// more on two passes over the window than the CPU spends on scaling once, so there SDL's
// software renderer takes its place and the program scales. A renderer that the user names
// (SDL_RENDER_DRIVER) is kept, and scales unless it is the software one.
void open_renderer()
{
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info{};
    if (sdl.renderer && !named && SDL_GetRendererInfo(sdl.renderer, &info) == 0 &&
        std::strncmp(info.name, "opengl", 6) == 0 && gl_on_cpu()) {
        SDL_DestroyRenderer(sdl.renderer);
        sdl.renderer = nullptr;
    }
    if (!sdl.renderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer || SDL_GetRendererInfo(sdl.renderer, &info) != 0 ||
        !(info.flags & SDL_RENDERER_SOFTWARE))
        return;
    // The window's own format where the renderer takes it: the copy is then a plain one.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    Uint32 window_format = SDL_GetWindowPixelFormat(sdl.window);
    for (Uint32 i = 0; i < info.num_texture_formats; i++)
        if (info.texture_formats[i] == window_format &&
            SDL_PIXELTYPE(window_format) == SDL_PIXELTYPE_PACKED32 &&
            SDL_PIXELLAYOUT(window_format) == SDL_PACKEDLAYOUT_8888)
            format = window_format;
    sdl.area_format = SDL_AllocFormat(format);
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
    // Made for GL from the start: otherwise the GL renderer replaces the window with another
    // one (another X window) while it starts.
    sdl.window = SDL_CreateWindow(sdl.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h, flags | SDL_WINDOW_OPENGL);
    if (!sdl.window)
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
    open_renderer();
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
    // present() leaves out a picture that the window already shows.
    screen_image image;
    screen_text(image, ms);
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

// `t` as a `w` × `h` texture, made again (unblended, with `scale`) when its size changed;
// nullptr when it cannot be made.
SDL_Texture* fit_texture(sized_texture& t, Uint32 format, int access, int w, int h,
                         SDL_ScaleMode scale)
{
    if (t.texture && t.w == w && t.h == h)
        return t.texture;
    if (t.texture) SDL_DestroyTexture(t.texture);
    t = {SDL_CreateTexture(sdl.renderer, format, access, w, h), w, h};
    if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(t.texture, scale);
    }
    return t.texture;
}

// Sharp scaling on the GPU: nearest-neighbour to the whole multiples (picture.h), then
// linear to the area, which only softens the seams between blocks.
void draw_on_gpu(const screen_image& image, const SDL_Rect& dst)
{
    SDL_Texture* texture = fit_texture(sdl.texture, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, image.width, image.height,
                                       SDL_ScaleModeNearest);
    if (!texture)
        return;
    uint32_t colours[256];
    screen_palette_rgb(image.palette, colours);
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < image.height; y++) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
            const uint8_t* src = image.pixels.data() + size_t(y) * size_t(image.width);
            for (int x = 0; x < image.width; x++)
                row[x] = 0xFF000000u | colours[src[x]];
        }
        SDL_UnlockTexture(texture);
    }
    int kx, ky;
    picture_multiples(image.width, image.height, dst.w, dst.h, kx, ky);
    bool whole = kx > 1 || ky > 1;
    if (whole && SDL_RenderTargetSupported(sdl.renderer)) {
        if (SDL_Texture* sharp = fit_texture(sdl.sharp, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, image.width * kx,
                                             image.height * ky, SDL_ScaleModeLinear)) {
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            SDL_SetRenderTarget(sdl.renderer, sharp);
            SDL_RenderCopy(sdl.renderer, texture, nullptr, nullptr);
            SDL_SetRenderTarget(sdl.renderer, nullptr);
            SDL_RenderCopy(sdl.renderer, sharp, nullptr, &dst);
            return;
        }
    }
    // Already at the area's size or larger: smoothed straight down (or, without target
    // textures, as near as the renderer comes).
    SDL_SetTextureScaleMode(texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(sdl.renderer, texture, nullptr, &dst);
}

// Sharp scaling by the CPU into a texture of the area's size, copied as it is: where the
// renderer draws with the CPU anyway, one pass over the area instead of two.
void draw_on_cpu(const screen_image& image, const SDL_Rect& dst)
{
    SDL_Texture* area = fit_texture(sdl.area, sdl.area_format->format,
                                    SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h,
                                    SDL_ScaleModeNearest);
    if (!area)
        return;
    uint32_t colours[256];
    screen_palette_rgb(image.palette, colours);
    for (uint32_t& c : colours)
        c = SDL_MapRGB(sdl.area_format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
    void* pixels;
    int pitch;
    if (SDL_LockTexture(area, nullptr, &pixels, &pitch) != 0)
        return;
    sdl.scaler.scale(image.pixels.data(), image.width, image.height, colours, dst.w, dst.h,
                     static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(area);
    SDL_RenderCopy(sdl.renderer, area, nullptr, &dst);
}

// The picture in its area (picture.h), centred on black.
void draw(const screen_image& image)
{
    if (!sdl.renderer || image.width < 1 || image.height < 1)
        return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
    picture_rect area =
        picture_area(image.width, image.height, image.text, sdl.options.square_pixels, ow, oh);
    if (area.w < 1 || area.h < 1)
        return;
    // Black only where the picture does not reach: a full-window picture draws every pixel.
    if (area.x > 0 || area.y > 0 || area.w < ow || area.h < oh) {
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
    }
    SDL_Rect dst{area.x, area.y, area.w, area.h};
    if (sdl.area_format)
        draw_on_cpu(image, dst);
    else
        draw_on_gpu(image, dst);
    SDL_RenderPresent(sdl.renderer);
}

// A picture that the window already shows is not drawn again.
void present(const screen_image& image)
{
    if (sdl.have_last && image.width == sdl.last.width && image.height == sdl.last.height &&
        image.text == sdl.last.text && image.pixels == sdl.last.pixels &&
        std::memcmp(image.palette, sdl.last.palette, sizeof image.palette) == 0)
        return;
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

// The X server's socket, or -1 on another video driver.
int x11_socket()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.window || !SDL_GetWindowWMInfo(sdl.window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Up to `timeout_ms` for an event; true with it in `e`. On X11 the wait is on the server's
// socket: SDL's own wait has every event it takes meanwhile send the window a wake-up over a
// second connection, which the server may handle after the window has gone when it closes
// at once (BadWindow, which ends the program as SDL quits).
bool wait_event(SDL_Event& e, int timeout_ms)
{
    if (SDL_PollEvent(&e))
        return true;
    int fd = x11_socket();
    if (fd < 0)
        return SDL_WaitEventTimeout(&e, timeout_ms);
    // SDL_PollEvent read everything that had come and sent what was waiting to go.
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, timeout_ms);
    return SDL_PollEvent(&e);
}

void wait(int timeout_ms)
{
    SDL_Event e;
    if (wait_event(e, text_wait(timeout_ms)))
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
        if (wait_event(e, text_wait(int(std::min<long long>(left, 100))))) {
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
