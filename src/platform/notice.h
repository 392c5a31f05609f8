// notice.h -- one English line on standard error about a file that the program cannot use
//
// The program's own messages go to its console as they always did; this line is for the
// person at the host, who may not read Portuguese: it names the file as the user named the
// folder it was read from, and the reason.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Set by the host before the program runs: its name and the folder that stands as the
// current directory (empty: the real one).
extern std::string notice_program;
extern std::string notice_dir;
// Where the line goes: standard error, or the host's own notices (which start on a line of
// their own after a prompt).
extern void (*notice_line)(const std::string& line);

// "PROGRAM: DIR/FILE" and then the rest, formatted as printf does: ": no such file", or
// " is not a BMP: ...".
void file_notice(const char* file_name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// What a failed open or read of `error` (an errno value) says: "no such file",
// "is a directory", "permission denied", "is a FIFO, not a regular file", ...
std::string file_error_reason(int error);
// The errno value, given by no system call, of a file refused for reading because it is
// not a regular file (a FIFO, a device, a socket: its open or its reads could wait for
// good); `mode` is its stat mode, whose kind file_error_reason names.
int file_not_regular_error(unsigned mode);
bool file_not_regular(int error);

// The size of the open file `f` as a notice gives it: "1 byte", "21 bytes", "1,000 bytes".
std::string file_size_text(FILE* f);

// `text` as it may stand in one line on standard error: control characters and bytes that
// are not UTF-8 (a script's binary junk, a newline in a name) shown as \n or \xNN.
std::string notice_escape(std::string_view text);
