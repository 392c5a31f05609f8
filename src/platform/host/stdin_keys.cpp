// stdin_keys.cpp -- keys from standard input: raw and decoded when it is a terminal, else
// one byte a key
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/term_render.h"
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

namespace {

// A terminal sends escape sequences for the extended keys; a lone Esc is told from the
// start of one by a short wait for what follows.
constexpr int escape_wait_ms = 30;
std::string pending;

void push_terminal_keys(bool flush)
{
    std::vector<uint8_t> keys;
    term_decode_keys(pending, flush, keys);
    for (uint8_t k : keys)
        keyboard_push(k);
}

// Reads what is there; false at the end of input.
bool read_some(bool terminal)
{
    unsigned char buf[64];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0)
        return false;
    for (ssize_t i = 0; i < n; i++) {
        unsigned char c = buf[i];
        if (terminal)
            pending += char(c);
        else
            keyboard_push(c == '\n' ? 13 : c == 127 ? 8 : c);  // Enter and Backspace
    }
    return true;
}

}  // namespace

void stdin_keys_pump(int timeout_ms)
{
    if (ended) {
        // Nothing more can come: wait out the time, so that pacing does not spin.
        if (timeout_ms > 0)
            poll(nullptr, 0, timeout_ms);
        return;
    }
    make_raw();
    const bool terminal = raw;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, timeout_ms) > 0) {
        if (!read_some(terminal)) {
            ended = true;
            break;
        }
        timeout_ms = 0;
    }
    if (!terminal || pending.empty())
        return;
    push_terminal_keys(false);
    if (!pending.empty() && !ended && poll(&p, 1, escape_wait_ms) > 0 && read_some(true))
        push_terminal_keys(false);
    push_terminal_keys(true);
}
