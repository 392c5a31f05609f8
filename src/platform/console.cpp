// console.cpp -- the program's output: onto the text screen, and translated for the host
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bios.h"
#include "platform/cp850.h"
#include "platform/stdout_check.h"
#include "platform/vga.h"

namespace {

struct console_state {
    console_encoding encoding;
    bool pending_cr;
};
console_state state;

void write_stdout(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            stdout_write_failed(n < 0 ? errno : EIO);
            return;
        }
        bytes.remove_prefix(size_t(n));
    }
}

// DOS's console device writes each character through interrupt 29h, whose handler calls
// the teletype with BX = 7: page 0, and colour 7 where a graphics mode is on.
constexpr uint8_t console_colour = 7;

ssize_t cookie_write(void*, const char* buf, size_t size)
{
    console_to_screen({buf, size});
    std::string out = console_translate({buf, size}, state.encoding, state.pending_cr);
    console_sink(out);
    return ssize_t(size);
}

}  // namespace

void (*console_sink)(std::string_view) = write_stdout;
bool console_on_graphics_screen = true;

// What DOS's console device does with the program's bytes on the screen: the C library's
// text stream gives LF as CR LF, and tabs go on to the next multiple of eight columns.
void console_to_screen(std::string_view bytes)
{
    if (vga.mode.graphics && !console_on_graphics_screen)
        return;
    auto put = [](uint8_t c) { bios_teletype(c, console_colour); };
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            put('\r');
            put('\n');
        } else if (c == '\t') {
            for (int n = 8 - bios_text_cursor.column % 8; n > 0; n--)
                put(' ');
        } else {
            put(c);
        }
    }
}

std::string console_translate(std::string_view dos_bytes, console_encoding encoding,
                              bool& pending_cr)
{
    std::string out;
    out.reserve(dos_bytes.size() + 8);
    for (char ch : dos_bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (encoding == console_encoding::dos) {
            if (c == '\n')
                out += '\r';
            out += char(c);
            continue;
        }
        // CR LF is a line end; a CR on its own moves the cursor back and stays.
        if (pending_cr && c != '\n')
            out += '\r';
        pending_cr = c == '\r';
        if (!pending_cr)
            out += cp850_to_utf8(c);
    }
    return out;
}

FILE* console_open(console_encoding encoding)
{
    state = {encoding, false};
    cookie_io_functions_t io{};
    io.write = cookie_write;
    FILE* f = fopencookie(nullptr, "w", io);
    if (f)
        setvbuf(f, nullptr, _IONBF, 0);
    return f;
}
