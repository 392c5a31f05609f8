// stdin_keys.cpp -- keys from standard input, one byte a key, raw when it is a terminal
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host/video.h"
#include "platform/keyboard.h"

namespace {

bool raw = false;
bool ended = false;
termios saved;

void make_raw()
{
    if (raw || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios t = saved;
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) {
        raw = true;
        std::atexit(stdin_keys_restore);
    }
}

}  // namespace

void stdin_keys_restore()
{
    if (raw)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw = false;
}

bool stdin_keys_ended()
{
    return ended;
}

void stdin_keys_pump(int timeout_ms)
{
    if (ended) {
        // Nothing more can come: wait out the time, so that pacing does not spin.
        if (timeout_ms > 0)
            poll(nullptr, 0, timeout_ms);
        return;
    }
    make_raw();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, timeout_ms) > 0) {
        unsigned char buf[64];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            ended = true;
            return;
        }
        for (ssize_t i = 0; i < n; i++) {
            unsigned char c = buf[i];
            // A line end is the Enter key, DEL the Backspace key.
            keyboard_push(c == '\n' ? 13 : c == 127 ? 8 : c);
        }
        timeout_ms = 0;
    }
}
