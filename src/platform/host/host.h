// host.h -- a run of the stand-in PC on a host: options, back end, recording, the program
#pragma once

#include "platform/host/options.h"

// Sets up the stand-in PC and the back end, runs `entry` and returns its result; 2 when the
// chosen back end cannot start, 3 when a recording or screenshot could not be written.
int host_run(const host_program& program, const host_options& options, int (*entry)());
// The program does not run: the command line was refused (2, said on standard error) or
// answered (0, --help or --version). Gives `status` back, once the host knows.
int host_refused(const host_program& program, int status);
