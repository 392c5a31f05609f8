// terminal.h -- the host terminal's one owner: raw mode and its restore on every exit,
// signal and Ctrl+Z, the alternate screen, the wake-up pipe and the keys typed there
#pragma once

#include <string_view>

// Once a run, before anything reads keys or draws: notes the terminal's mode and sets the
// handlers (fatal signals, Ctrl+Z and its resume, resize). terminal_stop gives the
// terminal back as it was found; so do exit and a fatal signal.
void terminal_start();
void terminal_stop();

// SIGINT, SIGTERM, SIGHUP (the terminal is gone) or SIGPIPE (the reader of standard output
// is gone) that asked the program to end since terminal_start, or 0. Its handler only notes
// it and cuts a wait short: the host finishes its outputs at the next poll or wait and then
// calls terminal_end_if_signalled. A second SIGINT or SIGTERM ends the program at once.
int terminal_end_signal();
// With the outputs finished: when a signal asked to end, the terminal is given back and the
// process ends as that signal's default action ends it (status 128 + the signal).
void terminal_end_if_signalled();

// Raw mode without echo, every key as it comes, Ctrl+C and Ctrl+Z as signals. Set when
// keys are first read or the picture is shown; kept until terminal_stop, and set again
// after a resume.
void terminal_raw();

// Keys typed on standard input, pushed to the key queue: escape sequences decoded while it
// is a terminal (an Esc alone is the Esc key when nothing follows within 30 ms), one byte a
// key otherwise. Waits up to `timeout_ms` for the first byte; a resize or a resume ends the
// wait early.
void terminal_read_keys(int timeout_ms);
// Standard input has ended: no more keys will come from it.
bool terminal_input_ended();
// Waits up to `timeout_ms` without reading keys; a resize or a resume ends the wait early.
void terminal_sleep(int timeout_ms);

// Writes all of `bytes` to standard output with write(2), retrying after a signal: the
// views' output, unbuffered, so that it never interleaves with a handler's restore. A failed
// write is kept for the program's end (stdout_close).
void terminal_write(std::string_view bytes);

// The picture's alternate screen, cursor hidden. Every restore leaves it, and a resume
// enters it again.
void terminal_enter_screen();
void terminal_leave_screen();
// Text shown beneath the picture, which the main screen must still show when a signal
// ends the program while the picture is up; terminal_drop_text once it has been shown.
void terminal_keep_text(std::string_view bytes);
void terminal_drop_text();
// True once after the terminal was resized or the program resumed: the whole picture is
// to be drawn again.
bool terminal_take_redraw();
