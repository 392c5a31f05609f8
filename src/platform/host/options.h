// options.h -- the command line of the stand-in PC, shared by y3d-demo and y3d-toolkit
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
    std::string record_keys; // the keys that the program reads, written as a key script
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

// The frames (000001.png, ...) of a recording in `dir`; removing them, false with the reason.
long host_recorded_frames(const std::string& dir);
bool host_clear_recorded_frames(const std::string& dir, std::string& error);
