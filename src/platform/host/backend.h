// backend.h -- the table of host back ends: each fills one row saying where the screen is
// shown, where the program's text goes and where keys come from while it is
#pragma once

#include <string>
#include <string_view>

#include "platform/host/screen_image.h"

struct host_options;

// One back end. `--video NAME` picks the row whose `name` it is. Every field is set, except
// that `console_text` may be nullptr.
struct host_backend {
    const char* name;
    // Once, before the program runs; false with a reason when the back end cannot work.
    bool (*start)(const host_options& options, std::string& error);
    // After every mode set: a graphics mode (of `width` × `height` pixels) opens the view,
    // text mode closes it (a window goes on, showing the text screen).
    void (*mode_set)(bool graphics, int width, int height);
    // A finished frame.
    void (*present)(const screen_image& image);
    // The program's console text, already in the host's encoding (and the text screen's
    // escape sequences); nullptr: straight to standard output.
    void (*console_text)(std::string_view host_bytes);
    // True while the back end's own keyboard feeds the key queue; otherwise keys come
    // from standard input, through the terminal's owner.
    bool (*has_keyboard)();
    // Handles pending events, pushing keys; never waits.
    void (*pump)();
    // Waits up to `timeout_ms` for an event, then handles them.
    void (*wait)(int timeout_ms);
    // The most frames a second worth presenting (the host's refresh), 0 for no limit.
    int (*refresh_rate)();
    // The view's title: the program's name, with the measured frame rate while the frame
    // loop runs. Called before the view opens too.
    void (*set_title)(const std::string& title);
    // Once, after the program has ended.
    void (*stop)();
};

extern const host_backend video_none;
extern const host_backend video_sdl;
extern const host_backend video_term;
extern const host_backend video_web;  // the page's build only

// Every back end, ended by nullptr: the rows that `--video` chooses among.
extern const host_backend* const host_backends[];
// The row named `name`, or nullptr.
const host_backend* host_backend_named(std::string_view name);
// The rows' names for a message: "sdl, term or none".
std::string host_backend_names();
