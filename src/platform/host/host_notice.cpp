// host_notice.cpp -- the host's own lines on standard error, each on a line of its own
#include "platform/host/host_notice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Whether the console's cursor stands at the start of a line, as far as the program's text
// and the text screen's cursor moves tell.
bool console_at_line_start = true;

// Standard error and standard output showing in the same place (one terminal, one file).
bool stderr_joins_stdout()
{
    struct stat out {}, err {};
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
           out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

void host_notice_follow(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            console_at_line_start = true;
        } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t j = i + 2;
            while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[j]) <= 0x3F)
                j++;
            // A cursor move: ESC [ row ; column H, the column 1 when left out.
            if (j < bytes.size() && bytes[j] == 'H') {
                std::string_view params = bytes.substr(i + 2, j - i - 2);
                size_t semi = params.find(';');
                std::string_view column =
                    semi == std::string_view::npos ? "" : params.substr(semi + 1);
                console_at_line_start = column.empty() || column == "1";
            }
            i = j;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            console_at_line_start = false;
        }
    }
}

void host_notice_reset()
{
    console_at_line_start = true;
}

void host_notice(const std::string& line)
{
    // A notice starts its own line, even after a prompt that is waiting for a key.
    if (!console_at_line_start && stderr_joins_stdout())
        std::fputc('\n', stderr);
    std::fprintf(stderr, "%s\n", line.c_str());
    if (stderr_joins_stdout())
        console_at_line_start = true;
}
