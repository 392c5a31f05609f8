// console.h -- the program's standard output: code page 850 text with DOS line ends
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

enum class console_encoding { utf8, dos };

// What a host's standard output receives for the program's bytes: with utf8, code page 850
// becomes UTF-8 and CR LF is the host's LF; with dos, the bytes themselves, and LF as CR LF
// as DOS's text-mode streams write it. `pending_cr` carries a CR across calls.
std::string console_translate(std::string_view dos_bytes, console_encoding encoding,
                              bool& pending_cr);

// A stream that stands for the program's stdout: everything written to it goes onto the
// text screen, as DOS writes it, and is translated and handed to `console_sink` (standard
// output by default). Unbuffered, so a prompt shows
// before the program waits for a key.
FILE* console_open(console_encoding encoding);
extern void (*console_sink)(std::string_view host_bytes);
// The program's bytes onto the screen as DOS's console device writes them: through the
// BIOS's teletype, LF as CR LF, tabs to the next multiple of eight columns. The stream of
// `console_open` does this itself; a host whose standard output the program writes
// otherwise (the web page) calls it.
void console_to_screen(std::string_view dos_bytes);
// Whether text written while a graphics mode is on is drawn onto the graphics screen, as
// the BIOS draws it (true, as on the PC). y3d-toolkit turns it off, so that its reports of
// what the screen holds leave the screen as it was.
extern bool console_on_graphics_screen;
