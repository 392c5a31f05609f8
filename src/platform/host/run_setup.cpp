// run_setup.cpp -- the stand-in PC at power-on with the host attached
#include "platform/host/run_setup.h"

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/vga.h"

// Chooses the polling rate and readies the machine: reset first, then any scripted keys, then the
// host's hooks, which are global pointers that stay set until the teardown clears them.
int run_fps(const host_options& options, bool screen_shown)
{
    // An fps of 0 counts as given and stays 0; only a negative one falls back to the default.
    return options.fps >= 0 ? options.fps : screen_shown ? 70 : 0;
}

void run_setup(const host_options& options, const host_hooks& hooks)
{
    pc_reset();
    if (options.has_keys) {
        std::vector<key_step> steps;
        std::string error;
        keyscript_parse(options.keys, steps, error);
        keyboard_use_script(steps);
    }
    keyboard_on_poll = hooks.on_poll;
    keyboard_wait = hooks.on_wait;
    vga_on_mode_set = hooks.on_mode_set;
}

void run_teardown()
{
    vga_on_mode_set = nullptr;
    keyboard_on_poll = nullptr;
    keyboard_wait = nullptr;
}
