// video.h -- the table that every host back end fills: where the screen is shown and
// where keys come from while it is
#pragma once

#include <string>

#include "platform/host/host.h"
#include "platform/host/screen_image.h"

struct video_backend {
    const char* name;
    // Once, before the program runs; false with a reason when the back end cannot work.
    bool (*start)(const host_options& options, std::string& error);
    // After every mode set: a graphics mode (of `width` × `height` pixels) opens the view,
    // text mode closes it.
    void (*mode_set)(bool graphics, int width, int height);
    // A finished frame.
    void (*present)(const screen_image& image);
    // True while the back end's own keyboard feeds the key queue.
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

extern const video_backend video_none;
extern const video_backend video_sdl;
extern const video_backend video_term;

// Keys typed on standard input (raw when it is a terminal); end of input is Esc.
void stdin_keys_pump(int timeout_ms);
bool stdin_keys_ended();
void stdin_keys_restore();
