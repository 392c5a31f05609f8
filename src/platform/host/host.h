// host.h -- the host side of the stand-in PC: options, back ends, recording, the run
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

struct host_options {
    std::string dir;         // stands as the current directory
    std::string video;       // sdl, term or none; empty: chosen from the environment
    int scale = 3;
    bool fullscreen = false;
    bool square_pixels = false;
    int fps = -1;            // -1: the back end's default
    bool has_keys = false;
    std::string keys;        // the key script's text
    std::string record;      // a folder for PNG frames, or a .gif file
    bool force = false;      // a record folder with earlier frames is emptied, not refused
    std::string screenshot;  // a PNG written when graphics mode ends
    console_encoding console = console_encoding::utf8;
    std::string launch_dir;  // set by host_run: where the user started us, before --dir
};

// What a program adds to the common options, for --help and --version.
struct host_program {
    const char* name;
    const char* synopsis;  // after the program's name in the usage line
    const char* about;     // one line
    const char* extra_help;  // further lines of --help, or nullptr
};

// Parses the common options; the remaining arguments go to `operands`. Returns -1 to go
// on, or the exit status: 0 after --help or --version, 2 with a one-line message on
// standard error for an unusable command line.
int host_parse_options(int argc, char** argv, const host_program& program,
                       host_options& options, std::vector<std::string>& operands);

// The whole file `path` into `text`; false with errno set, EISDIR for a folder.
bool host_read_file(const std::string& path, std::string& text);

// The frames (000001.png, ...) of a recording in `dir`; removing them, false with the reason.
long host_recorded_frames(const std::string& dir);
bool host_clear_recorded_frames(const std::string& dir, std::string& error);

// While standard output is a terminal it follows the text screen: a blanked window is
// cleared there in the attribute's colours, and the cursor moves with the BIOS's. host_run
// calls it once the PC is reset.
void text_screen_follow();

// Sets up the stand-in PC and the back end, runs `entry` and returns its result; 2 when the
// chosen back end cannot start, 3 when a recording or screenshot could not be written.
int host_run(const host_program& program, const host_options& options, int (*entry)());

// A line on standard error from the host (a screenshot's name, a failed write), started on
// a line of its own when the program's text has left the cursor in the middle of one.
void host_notice(const std::string& line);
