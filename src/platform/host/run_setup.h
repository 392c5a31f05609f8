// run_setup.h -- the stand-in PC made ready for a run, the same for every host (y3d-demo and
// y3d-toolkit through host_run, the page)
#pragma once

#include "platform/host/options.h"

// What the host does when the program polls the keyboard, waits for a key, sets a mode.
struct host_hooks {
    void (*on_poll)(bool from_kbhit);
    void (*on_wait)();
    void (*on_mode_set)();
};

// The paced polls a second: --fps, or else 70 (the VGA's refresh in mode 13h) where the
// screen is shown and 0 (unpaced) where it is not.
int run_fps(const host_options& options, bool screen_shown);

// Power-on, the keys of the options' key script (or of the host's keyboard), and the host's
// hooks attached. A key script that cannot be parsed was refused with the options already.
void run_setup(const host_options& options, const host_hooks& hooks);
// After the run: the hooks detached.
void run_teardown();
