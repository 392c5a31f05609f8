// video_term.cpp -- the back end that shows the screen in the terminal: 24-bit colour half
// blocks on the alternate screen, the program's text beneath the picture
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/options.h"
#include "platform/host/term_render.h"
#include "platform/host/terminal.h"

namespace {

struct term_state {
    host_options options;
    bool open = false;
    int cols = 80, rows = 24;
    double cell_aspect = 1.0;
    term_fit fit;
    std::vector<term_cell> cells;  // what the screen shows; valid while `drawn`
    bool drawn = false;
    screen_image last;
    bool have_last = false;
    std::string console;        // the program's text while the view is open
    std::string repeat;         // shown beneath the picture, for the main screen
};
term_state term;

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
    if (terminal_take_redraw()) {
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
    terminal_write(out);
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
    if (term.repeat.empty())
        return;
    std::string text;
    text.swap(term.repeat);
    terminal_drop_text();
    terminal_write(text);
}

// The program's text. While the picture is shown it goes beneath it, and is kept for the
// main screen: after the view closes, it comes back there just before the next text, after
// whatever clears the screen for text mode.
void console_text(std::string_view bytes)
{
    if (term.open) {
        term.console.append(bytes);
        terminal_keep_text(bytes);
        std::string out;
        append_text_area(out);
        terminal_write(out);
        return;
    }
    if (!control_only(bytes))
        flush_repeat();
    terminal_write(bytes);
}

void open_view()
{
    if (term.open)
        return;
    flush_repeat();
    terminal_raw();
    query_size();
    terminal_take_redraw();
    term.console.clear();
    term.drawn = false;
    term.fit = term_fit{};
    terminal_enter_screen();
    term.open = true;
}

void close_view()
{
    if (!term.open)
        return;
    terminal_leave_screen();
    term.open = false;
    term.drawn = false;
    term.have_last = false;
    term.repeat.swap(term.console);
    term.console.clear();
}

bool start(const host_options& options, std::string& error)
{
    if (!isatty(STDOUT_FILENO)) {
        error = "--video term needs a terminal on standard output";
        return false;
    }
    term = term_state{};
    term.options = options;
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

// The keys come from the terminal's owner, as in every back end without a keyboard.
bool has_keyboard()
{
    return false;
}

// A resize or a resume: the picture again, whole.
void pump()
{
    if (term.open && term.have_last && terminal_take_redraw()) {
        query_size();
        term.drawn = false;
        redraw(term.last);
    }
}

void wait(int timeout_ms)
{
    terminal_sleep(timeout_ms);
    pump();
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
    close_view();
    flush_repeat();
}

}  // namespace

const host_backend video_term = {
    .name = "term",
    .start = start,
    .mode_set = mode_set,
    .present = present,
    .console_text = console_text,
    .has_keyboard = has_keyboard,
    .pump = pump,
    .wait = wait,
    .refresh_rate = refresh_rate,
    .set_title = set_title,
    .stop = stop,
};
