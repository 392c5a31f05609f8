// video_term.cpp -- the screen in the terminal: 24-bit colour half blocks on the alternate
// screen, keys read raw, the terminal given back as it was however the program ends
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/term_render.h"
#include "platform/host/video.h"
#include "platform/keyboard.h"

namespace {

// What the signal handlers need, kept where they reach it without allocating or locking.
volatile sig_atomic_t on_alt_screen = 0;
volatile sig_atomic_t have_saved_mode = 0;
termios saved_mode;              // the terminal's mode as we found it
char repeat_text[1 << 16];       // console text shown beneath the picture, not yet repeated
volatile sig_atomic_t repeat_length = 0;
volatile sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};     // SIGWINCH wakes a wait for keys through it

constexpr int fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE,  SIGILL, SIGABRT};
struct sigaction previous_fatal[std::size(fatal_signals)];
bool installed_fatal[std::size(fatal_signals)];
struct sigaction previous_winch;

constexpr char enter_view[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char leave_view[] = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";
// A lone Esc is the Esc key when nothing follows it within this time; the bytes of one
// escape sequence arrive together, even over a slow link.
constexpr int escape_timeout_ms = 30;

// write(2) only: safe in a signal handler.
void write_all(const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return;
        p += k;
        n -= size_t(k);
    }
}

// Main screen, cursor, colours and mode back as they were, and the text that was shown
// beneath the picture written there. Async-signal-safe.
void restore_terminal()
{
    if (on_alt_screen) {
        on_alt_screen = 0;
        write_all(leave_view, sizeof leave_view - 1);
    }
    if (repeat_length > 0) {
        size_t n = size_t(repeat_length);
        repeat_length = 0;
        write_all(repeat_text, n);
    }
    if (have_saved_mode)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

void on_fatal_signal(int sig)
{
    int saved_errno = errno;
    restore_terminal();
    // The signal's earlier action (the default: end the process) takes it from here.
    for (size_t i = 0; i < std::size(fatal_signals); i++)
        if (fatal_signals[i] == sig)
            sigaction(sig, &previous_fatal[i], nullptr);
    errno = saved_errno;
    raise(sig);
}

void on_winch(int)
{
    int saved_errno = errno;
    resized = 1;
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(wake_pipe[1], "w", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

struct term_state {
    host_options options;
    bool started = false;
    bool open = false;
    bool input_ended = false;
    termios at_open{};          // the mode when the view opened, given back when it closes
    int cols = 80, rows = 24;
    double cell_aspect = 1.0;
    term_fit fit;
    std::vector<term_cell> cells;  // what the screen shows; valid while `drawn`
    bool drawn = false;
    screen_image last;
    bool have_last = false;
    std::string console;        // the program's text while the view is open
    std::string key_bytes;      // an escape sequence cut short
    void (*outer_sink)(std::string_view) = nullptr;
    std::string repeat;         // shown beneath the picture, for the main screen
    void (*repeat_outer)(std::string_view) = nullptr;
};
term_state term;

void write_out(const std::string& s)
{
    write_all(s.data(), s.size());
}

void query_size()
{
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        term.cols = ws.ws_col;
        term.rows = ws.ws_row;
        // Where the terminal tells its cells' size in pixels, the picture keeps its shape
        // with any font.
        term.cell_aspect = ws.ws_xpixel > 0 && ws.ws_ypixel > 0
                               ? (double(ws.ws_xpixel) / ws.ws_col) /
                                     (double(ws.ws_ypixel) / ws.ws_row / 2.0)
                               : 1.0;
    }
}

// The rows beneath the picture: the console text's last lines, the rest blank.
void append_text_area(std::string& out)
{
    int first = term.fit.top + term.fit.rows;
    int rows = term.rows - first;
    std::vector<std::string> lines = term_text_lines(term.console, rows, term.cols);
    out += "\x1b[0m";
    for (int r = 0; r < rows; r++) {
        out += "\x1b[" + std::to_string(first + r + 1) + ";1H\x1b[2K";
        if (size_t(r) < lines.size())
            out += lines[size_t(r)];
    }
}

void redraw(const screen_image& image)
{
    if (resized) {
        resized = 0;
        query_size();
        term.drawn = false;
    }
    term_fit fit = term_fit_picture(term.cols, term.rows, image.width, image.height,
                                    term.options.square_pixels, term.cell_aspect);
    if (!(fit == term.fit)) {
        term.fit = fit;
        term.drawn = false;
    }
    std::vector<term_cell> next;
    term_cells(image, term.fit, next);
    std::string out;
    if (!term.drawn) {
        out += "\x1b[0m\x1b[2J";
        term_draw(nullptr, next, term.fit, out);
        append_text_area(out);
    } else {
        term_draw(&term.cells, next, term.fit, out);
    }
    term.cells.swap(next);
    term.drawn = true;
    write_out(out);
}

// Console text while the picture is shown goes beneath it, and is kept for the main screen.
void view_sink(std::string_view bytes)
{
    term.console.append(bytes);
    size_t have = size_t(repeat_length);
    size_t n = std::min(bytes.size(), sizeof repeat_text - have);
    std::memcpy(repeat_text + have, bytes.data(), n);
    repeat_length = sig_atomic_t(have + n);
    std::string out;
    append_text_area(out);
    write_out(out);
}

// True when `bytes` are escape sequences only (a clear, a cursor move): no text.
bool control_only(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[')
            return false;
        i += 2;
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x20 &&
               static_cast<unsigned char>(bytes[i]) <= 0x3F)
            i++;
        if (i >= bytes.size())
            return false;
        i++;
    }
    return true;
}

void flush_repeat()
{
    if (!term.repeat_outer)
        return;
    console_sink = term.repeat_outer;
    term.repeat_outer = nullptr;
    std::string text;
    text.swap(term.repeat);
    repeat_length = 0;
    console_sink(text);
}

// After the view closes, the text that was beneath the picture comes back on the main
// screen just before the next text, after whatever clears the screen for text mode.
void repeat_sink(std::string_view bytes)
{
    if (control_only(bytes)) {
        term.repeat_outer(bytes);
        return;
    }
    flush_repeat();
    console_sink(bytes);
}

void push_keys(bool flush)
{
    std::vector<uint8_t> keys;
    term_decode_keys(term.key_bytes, flush, keys);
    for (uint8_t k : keys)
        keyboard_push(k);
}

// Reads what the terminal has sent, waiting up to `timeout_ms` for the first byte.
bool read_input(int timeout_ms)
{
    pollfd fds[2] = {{term.input_ended ? -1 : STDIN_FILENO, POLLIN, 0},
                     {wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0)
        return false;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        return false;
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        if (n < 0 && errno == EINTR)
            return false;
        term.input_ended = true;
        keyboard_end_input();
        return false;
    }
    term.key_bytes.append(buf, size_t(n));
    return true;
}

void handle_input(int timeout_ms)
{
    read_input(timeout_ms);
    push_keys(false);
    // An Esc, or a sequence cut short: the rest comes at once, or it was the Esc key.
    for (int tries = 0; !term.key_bytes.empty() && tries < 4; tries++) {
        if (!read_input(escape_timeout_ms))
            break;
        push_keys(false);
    }
    if (!term.key_bytes.empty())
        push_keys(true);
    if (resized && term.open && term.have_last)
        redraw(term.last);
}

void open_view()
{
    if (term.open)
        return;
    if (term.repeat_outer)
        flush_repeat();
    if (have_saved_mode && tcgetattr(STDIN_FILENO, &term.at_open) == 0) {
        termios raw = term.at_open;
        // No echo, no line editing, every key as it comes; Ctrl+C still interrupts (the
        // handler gives the terminal back), while Ctrl+Z, which would leave the terminal
        // to the shell in this state, is off.
        raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
        raw.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
        raw.c_lflag |= ISIG;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    query_size();
    resized = 0;
    term.console.clear();
    repeat_length = 0;
    term.drawn = false;
    term.fit = term_fit{};
    on_alt_screen = 1;
    write_all(enter_view, sizeof enter_view - 1);
    term.outer_sink = console_sink;
    console_sink = view_sink;
    term.open = true;
}

void close_view()
{
    if (!term.open)
        return;
    push_keys(true);
    console_sink = term.outer_sink;
    on_alt_screen = 0;
    write_all(leave_view, sizeof leave_view - 1);
    if (have_saved_mode)
        tcsetattr(STDIN_FILENO, TCSANOW, &term.at_open);
    term.open = false;
    term.drawn = false;
    term.have_last = false;
    if (!term.console.empty()) {
        term.repeat.swap(term.console);
        term.console.clear();
        term.repeat_outer = console_sink;
        console_sink = repeat_sink;
    }
}

void restore_at_exit()
{
    restore_terminal();
}

bool start(const host_options& options, std::string& error)
{
    if (!isatty(STDOUT_FILENO)) {
        error = "--video term needs a terminal on standard output";
        return false;
    }
    term = term_state{};
    term.options = options;
    have_saved_mode = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0;
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot set up the terminal: ") + std::strerror(errno);
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(fatal_signals); i++) {
        struct sigaction old {};
        sigaction(fatal_signals[i], nullptr, &old);
        // A signal that the user's shell has us ignore (nohup) stays ignored.
        installed_fatal[i] = old.sa_handler != SIG_IGN;
        if (installed_fatal[i])
            sigaction(fatal_signals[i], &sa, &previous_fatal[i]);
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &previous_winch);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(restore_at_exit);
    }
    term.started = true;
    return true;
}

void mode_set(bool graphics, int, int)
{
    if (graphics)
        open_view();
    else
        close_view();
}

void present(const screen_image& image)
{
    term.last = image;
    term.have_last = true;
    if (term.open)
        redraw(image);
}

bool has_keyboard()
{
    return term.open;
}

void pump()
{
    if (term.open)
        handle_input(0);
}

void wait(int timeout_ms)
{
    if (term.open)
        handle_input(timeout_ms);
    else if (timeout_ms > 0)
        poll(nullptr, 0, timeout_ms);
}

// Every frame is text that the terminal has to parse, perhaps at the far end of a slow
// link: 30 a second is smooth enough and leaves the terminal time to keep up.
int refresh_rate()
{
    return 30;
}

// A terminal's title belongs to the user's shell; the view leaves it alone.
void set_title(const std::string&) {}

void stop()
{
    if (!term.started)
        return;
    close_view();
    flush_repeat();
    restore_terminal();
    for (size_t i = 0; i < std::size(fatal_signals); i++)
        if (installed_fatal[i])
            sigaction(fatal_signals[i], &previous_fatal[i], nullptr);
    sigaction(SIGWINCH, &previous_winch, nullptr);
    have_saved_mode = 0;
    term.started = false;
}

}  // namespace

const video_backend video_term = {"term", start,        mode_set,  present, has_keyboard,
                                  pump,   wait,         refresh_rate, set_title, stop};
