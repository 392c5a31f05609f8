// stdout_check.h -- a program's standard output, checked before the program reports success
//
// What a program prints on standard output (its help, a report, the console text) is its
// product: a full disk or a failing device there is a failure, said once at the end.
#pragma once

// First thing in main: standard output held in memory (up to a megabyte) until
// stdout_close, which then finds a failure with its reason; stdio keeps no errno of a
// failed write that it made earlier.
void stdout_hold();
// A write to standard output that failed outside stdio (the host writes the console text
// with write(2)); the first error is kept.
void stdout_write_failed(int error);
// Every program's last step: standard output flushed and closed. When a write to it failed,
// one line "PROGRAM: cannot write standard output: REASON" on standard error, and a
// `status` of 0 becomes `failed`; otherwise `status` is returned as it is. A closed pipe
// ends the program quietly by SIGPIPE before this, as other tools end, unless SIGPIPE is
// ignored: then it is a failure like the others.
int stdout_close(const char* program, int status, int failed);
