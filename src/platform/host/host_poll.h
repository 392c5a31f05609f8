// host_poll.h -- what the host does each time the program looks at the keyboard: the screen
// captured, recorded and presented, the poll paced, the frame rate put in the title
#pragma once

#include <string>

#include "platform/host/backend.h"
#include "platform/host/options.h"

// Before the program runs, with the options as host_run has settled them (absolute paths)
// and the back end started; opens a GIF recording. False with the reason in `error`.
bool poll_start(const host_program& program, const host_backend& video,
                const host_options& options, int fps, std::string& error);
// The hooks of the stand-in PC: a mode set, a poll, a wait for a key.
void poll_on_mode_set();
void poll_on_poll(bool from_kbhit);
void poll_on_wait();
// After the program: the last screenshot written, the GIF finished. False when a recording
// or a screenshot could not be written during the run (said once on standard error).
bool poll_finish();
