// terminal.cpp -- raw mode, its restore at exit and on signals, Ctrl+Z, and reading keys
#include "platform/host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/term_keys.h"
#include "platform/keyboard.h"
#include "platform/stdout_check.h"

namespace {

// What the signal handlers need, kept where they reach it without allocating or locking.
volatile sig_atomic_t have_saved_mode = 0;
volatile sig_atomic_t raw_on = 0;
volatile sig_atomic_t on_alt_screen = 0;
volatile sig_atomic_t redraw = 0;
volatile sig_atomic_t end_signal = 0;  // a signal that asked the program to end
termios saved_mode;              // the terminal's mode as we found it
termios raw_mode;                // ours, set again after a resume
char kept_text[1 << 16];         // text beneath the picture, for the main screen
volatile sig_atomic_t kept_length = 0;
int wake_pipe[2] = {-1, -1};     // a resize or a resume wakes a wait for keys through it

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                                 SIGSEGV, SIGBUS, SIGFPE, SIGILL,  SIGABRT};
// The ways a user ends the program (and a reader of its output that went away): the host
// finishes what it is writing first. The others end it at once.
bool ending_signal(int sig)
{
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGPIPE;
}
struct sigaction previous_fatal[std::size(fatal_signals)];
bool installed_fatal[std::size(fatal_signals)];
struct sigaction previous_winch, previous_tstp;
bool installed_tstp = false;
bool installed_winch = false;
bool started = false;

constexpr char enter_view[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char leave_view[] = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";
// A lone Esc is the Esc key when nothing follows it within this time; the bytes of one
// escape sequence arrive together, even over a slow link.
constexpr int escape_timeout_ms = 30;

bool input_ended = false;
std::string key_bytes;  // an escape sequence cut short

// write(2) only: safe in a signal handler. The errno of a failed write, or 0. A write that
// a signal to end interrupts is given up (a reader that never reads would keep it
// waiting): the program is ending.
int write_all(const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR && !end_signal)
            continue;
        if (k < 0 && errno == EINTR)
            return 0;
        if (k <= 0)
            return k < 0 ? errno : EIO;
        p += k;
        n -= size_t(k);
    }
    return 0;
}

// Outside a handler: a failure is the program's output lost, said at its end.
void write_out(const char* p, size_t n)
{
    if (int error = write_all(p, n))
        stdout_write_failed(error);
}

void wake()
{
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(wake_pipe[1], "w", 1);
        (void)ignored;
    }
}

// Main screen, cursor, colours and mode back as they were; with `with_text`, the text that
// was shown beneath the picture written there. Async-signal-safe.
void restore(bool with_text)
{
    if (on_alt_screen) {
        on_alt_screen = 0;
        write_all(leave_view, sizeof leave_view - 1);
    }
    if (with_text && kept_length > 0) {
        size_t n = size_t(kept_length);
        kept_length = 0;
        write_all(kept_text, n);
    }
    if (raw_on && have_saved_mode) {
        raw_on = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    }
}

void on_fatal_signal(int sig)
{
    // While the end is under way: a write to a pipe that is gone, or the hang-up that both
    // the terminal and the shell send, lets it go on.
    if ((sig == SIGPIPE || sig == SIGHUP) && end_signal)
        return;
    int saved_errno = errno;
    restore(true);
    // The signal's earlier action (the default: end the process) takes it from here.
    for (size_t i = 0; i < std::size(fatal_signals); i++)
        if (fatal_signals[i] == sig)
            sigaction(sig, &previous_fatal[i], nullptr);
    errno = saved_errno;
    raise(sig);
}

// The first signal to end only asks: the host finishes the recording at its next poll or
// wait, which the wake-up cuts short, and then ends by it. A second Ctrl+C or SIGTERM ends
// at once.
void on_end_signal(int sig)
{
    if (end_signal) {
        on_fatal_signal(sig);
        return;
    }
    int saved_errno = errno;
    end_signal = sig;
    wake();
    errno = saved_errno;
}

void on_tstp_signal(int);

void install_tstp()
{
    struct sigaction sa {};
    sa.sa_handler = on_tstp_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

// Ctrl+Z: the shell gets the terminal as it gave it to us; on resume, raw mode and the
// picture come back, and the picture is drawn again whole over whatever the shell showed.
void on_tstp_signal(int)
{
    int saved_errno = errno;
    bool was_raw = raw_on, was_alt = on_alt_screen;
    restore(false);
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    install_tstp();
    if (was_raw && have_saved_mode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
        raw_on = 1;
    }
    if (was_alt) {
        write_all(enter_view, sizeof enter_view - 1);
        on_alt_screen = 1;
    }
    redraw = 1;
    wake();
    errno = saved_errno;
}

void on_winch_signal(int)
{
    int saved_errno = errno;
    redraw = 1;
    wake();
    errno = saved_errno;
}

void restore_at_exit()
{
    restore(true);
}

void drain_wake_pipe()
{
    char drain[64];
    while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
}

void push_decoded(bool flush)
{
    std::vector<uint8_t> keys;
    term_decode_keys(key_bytes, flush, keys);
    for (uint8_t k : keys)
        keyboard_push(k);
}

// Reads what standard input holds, waiting up to `timeout_ms` for the first byte; false
// when nothing came.
bool read_input(int timeout_ms)
{
    pollfd fds[2] = {{input_ended ? -1 : STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0)
        return false;
    if (fds[1].revents & POLLIN)
        drain_wake_pipe();
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        return false;
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return false;
        input_ended = true;
        return false;
    }
    if (raw_on) {
        key_bytes.append(buf, size_t(n));
    } else {
        // Not a terminal: each byte a key, the line end as Enter and DEL as Backspace.
        for (ssize_t i = 0; i < n; i++) {
            auto c = static_cast<unsigned char>(buf[i]);
            keyboard_push(c == '\n' ? 13 : c == 127 ? 8 : c);
        }
    }
    return true;
}

}  // namespace

void terminal_start()
{
    input_ended = false;
    key_bytes.clear();
    kept_length = 0;
    redraw = 0;
    end_signal = 0;
    raw_on = 0;
    on_alt_screen = 0;
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    have_saved_mode = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0;
    // A recording is finished on a signal to end even with no terminal to give back.
    bool terminal = have_saved_mode || isatty(STDOUT_FILENO);
    if (have_saved_mode) {
        raw_mode = saved_mode;
        // No echo, no line editing, no flow control, every key as it comes; Ctrl+C and
        // Ctrl+Z stay signals, whose handlers give the terminal back.
        raw_mode.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
        raw_mode.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
        raw_mode.c_lflag |= ISIG;
        raw_mode.c_cc[VMIN] = 1;
        raw_mode.c_cc[VTIME] = 0;
    }
    // No SA_RESTART: a signal to end cuts short a write that waits on a full pipe.
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(fatal_signals); i++) {
        int sig = fatal_signals[i];
        installed_fatal[i] = false;
        if (!terminal && !ending_signal(sig))
            continue;  // the sanitizers' and the system's own handling stays
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal that the user's shell has us ignore (nohup) stays ignored.
        installed_fatal[i] = old.sa_handler != SIG_IGN;
        sa.sa_handler = ending_signal(sig) ? on_end_signal : on_fatal_signal;
        if (installed_fatal[i])
            sigaction(sig, &sa, &previous_fatal[i]);
    }
    started = true;
    if (!terminal)
        return;  // no terminal to give back
    struct sigaction old_tstp {};
    sigaction(SIGTSTP, nullptr, &old_tstp);
    installed_tstp = old_tstp.sa_handler != SIG_IGN;
    if (installed_tstp) {
        previous_tstp = old_tstp;
        install_tstp();
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch_signal;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &previous_winch);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(restore_at_exit);
    }
    installed_winch = true;
}

void terminal_stop()
{
    restore(true);
    if (!started)
        return;
    for (size_t i = 0; i < std::size(fatal_signals); i++)
        if (installed_fatal[i])
            sigaction(fatal_signals[i], &previous_fatal[i], nullptr);
    if (installed_tstp)
        sigaction(SIGTSTP, &previous_tstp, nullptr);
    if (installed_winch)
        sigaction(SIGWINCH, &previous_winch, nullptr);
    installed_tstp = installed_winch = false;
    have_saved_mode = 0;
    started = false;
}

void terminal_raw()
{
    if (raw_on || !have_saved_mode)
        return;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0)
        raw_on = 1;
}

void terminal_read_keys(int timeout_ms)
{
    if (input_ended) {
        terminal_sleep(timeout_ms);
        return;
    }
    terminal_raw();
    read_input(timeout_ms);
    // Whatever else is there already comes along.
    while (!input_ended && read_input(0)) {
    }
    if (key_bytes.empty())
        return;
    push_decoded(false);
    // An Esc, or a sequence cut short: the rest comes at once, or it was the Esc key.
    for (int tries = 0; !key_bytes.empty() && !input_ended && tries < 4; tries++) {
        if (!read_input(escape_timeout_ms))
            break;
        push_decoded(false);
    }
    push_decoded(true);
}

void terminal_write(std::string_view bytes)
{
    write_out(bytes.data(), bytes.size());
}

int terminal_end_signal()
{
    return end_signal;
}

void terminal_end_if_signalled()
{
    int sig = end_signal;
    if (!sig)
        return;
    // The action that the signal had before the run takes it first (a fuzzer's own handler
    // that reports before it leaves); then the default one: status 128 + the signal.
    terminal_stop();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

bool terminal_input_ended()
{
    return input_ended;
}

void terminal_sleep(int timeout_ms)
{
    if (timeout_ms <= 0)
        return;
    pollfd fd{wake_pipe[0], POLLIN, 0};
    if (poll(&fd, wake_pipe[0] >= 0 ? 1 : 0, timeout_ms) > 0)
        drain_wake_pipe();
}

void terminal_enter_screen()
{
    if (on_alt_screen)
        return;
    kept_length = 0;
    on_alt_screen = 1;
    write_out(enter_view, sizeof enter_view - 1);
}

void terminal_leave_screen()
{
    if (!on_alt_screen)
        return;
    on_alt_screen = 0;
    write_out(leave_view, sizeof leave_view - 1);
}

void terminal_keep_text(std::string_view bytes)
{
    size_t have = size_t(kept_length);
    size_t n = std::min(bytes.size(), sizeof kept_text - have);
    std::memcpy(kept_text + have, bytes.data(), n);
    kept_length = sig_atomic_t(have + n);
}

void terminal_drop_text()
{
    kept_length = 0;
}

bool terminal_take_redraw()
{
    if (!redraw)
        return false;
    redraw = 0;
    return true;
}
