// host_poll.cpp -- each keyboard poll: the screen captured, recorded and presented, the
// poll paced, the frame rate shown in the title; and the keys pumped while the program waits
#include "platform/host/host_poll.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/host_notice.h"
#include "platform/host/screen_image.h"
#include "platform/host/terminal.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct poll_state {
    const host_program* program;
    const host_backend* video;
    host_options options;
    bool graphics = false;
    screen_image frame;        // the screen at the last poll in a graphics mode
    bool have_frame = false;
    bool record_png = false;   // PNG frames into options.record, until a write fails
    long record_count = 0;
    bool record_gif = false;
    gif_recording gif;
    bool failed = false;       // a recording or screenshot could not be written
    int fps = 0;
    // Paced polls fall on a grid: the n-th poll since `grid_start` is due n / fps s after it.
    clock_type::time_point grid_start;
    long grid_polls = 0;
    clock_type::time_point last_present;
    // The frame rate in the title: kbhit polls counted since `rate_since`.
    clock_type::time_point rate_since;
    long rate_polls = 0;
    bool rate_shown = false;
};
poll_state run;

void write_failed(const std::string& error)
{
    host_notice(std::string(run.program->name) + ": " + error);
    run.failed = true;
}

void write_screenshot()
{
    if (run.options.screenshot.empty() || !run.have_frame)
        return;
    std::string error;
    if (!png_write(run.options.screenshot, run.frame, error))
        write_failed(error);
}

void show_rate(bool frame_loop)
{
    if (!frame_loop) {
        if (run.rate_shown)
            run.video->set_title(run.program->name);
        run.rate_shown = false;
        run.rate_polls = 0;
        return;
    }
    auto now = clock_type::now();
    if (run.rate_polls++ == 0)
        run.rate_since = now;
    std::chrono::duration<double> elapsed = now - run.rate_since;
    if (elapsed.count() < 0.5)
        return;
    char title[96];
    std::snprintf(title, sizeof title, "%s - %.0f fps", run.program->name,
                  double(run.rate_polls - 1) / elapsed.count());
    run.video->set_title(title);
    run.rate_shown = true;
    run.rate_since = now;
    run.rate_polls = 1;
}

bool keys_from_backend()
{
    return !run.options.has_keys && run.video->has_keyboard();
}

void pump_input(int timeout_ms)
{
    if (run.options.has_keys) {
        run.video->wait(timeout_ms);  // the view still wants its events handled
        return;
    }
    // End of standard input is Esc only while the keys come from there.
    if (keys_from_backend()) {
        keyboard_source_ended(false);
        run.video->wait(timeout_ms);
    } else {
        terminal_read_keys(timeout_ms);
        run.video->pump();
        keyboard_source_ended(terminal_input_ended());
    }
}

// At most once per host refresh, except before a wait for a key, whose frame must show.
void present(bool before_wait)
{
    int rate = run.video->refresh_rate();
    auto now = clock_type::now();
    if (!before_wait && rate > 0 &&
        now - run.last_present < std::chrono::nanoseconds(1'000'000'000 / rate))
        return;
    run.last_present = now;
    run.video->present(run.frame);
}

clock_type::time_point grid_time(long polls)
{
    return run.grid_start + std::chrono::nanoseconds(polls * 1'000'000'000LL / run.fps);
}

// Waits until the poll is due, handling events meanwhile. Due times come from the grid, not
// from the poll before, so rounding never adds up; a poll later than a whole period starts
// a new grid instead of hurrying to catch up.
void pace()
{
    if (run.fps == 0)
        return;
    auto now = clock_type::now();
    if (run.grid_polls == 0 || now > grid_time(run.grid_polls + 1)) {
        run.grid_start = now;
        run.grid_polls = 0;
    }
    auto due = grid_time(run.grid_polls);
    while ((now = clock_type::now()) < due) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
        if (left.count() >= 2)
            pump_input(int(left.count() - 1));
        else
            std::this_thread::sleep_until(due);
    }
    run.grid_polls++;
}

// One message, not one a frame: the recording stops at the first frame that cannot be
// written, and the frames before it stay as they are.
void record()
{
    std::string error;
    if (run.record_gif) {
        if (!gif_add_frame(run.gif, run.frame, error)) {
            std::string ignored;
            gif_end(run.gif, ignored);
            write_failed(error + "; recording stopped");
            run.record_gif = false;
        }
    } else if (run.record_png) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06ld.png", ++run.record_count);
        if (!png_write(run.options.record + name, run.frame, error)) {
            write_failed(error + "; recording stopped");
            run.record_png = false;
        }
    }
}

}  // namespace

bool poll_start(const host_program& program, const host_backend& video,
                const host_options& options, int fps, std::string& error)
{
    run = poll_state{};  // nothing is carried over from an earlier run in this process
    run.program = &program;
    run.video = &video;
    run.options = options;
    run.fps = fps;
    run.record_gif = gif_path(options.record);
    run.record_png = !options.record.empty() && !run.record_gif;
    return !run.record_gif || gif_begin(run.gif, options.record, fps, error);
}

void poll_on_mode_set()
{
    bool graphics = vga.mode.graphics;
    bool leaving = run.graphics && !graphics;
    if (leaving) {
        write_screenshot();
        run.have_frame = false;
        show_rate(false);
    }
    run.graphics = graphics;
    // The view closes first, so that a terminal view has given the screen back.
    run.video->mode_set(graphics, vga.mode.width, vga.mode.height);
    // The text screen comes back blank, as the mode set clears it.
    if (leaving && isatty(STDOUT_FILENO))
        console_sink("\x1b[H\x1b[2J");
}

void poll_on_poll(bool from_kbhit)
{
    if (run.graphics) {
        // a copy of the screen only where something will read it
        if (run.video != &video_none || run.record_gif || run.record_png ||
            !run.options.screenshot.empty()) {
            screen_capture(run.frame);
            run.have_frame = true;
        }
        record();
        present(!from_kbhit);
        if (from_kbhit)
            pace();
        // Timed as the poll returns, on the pacing grid, not after a present of varying cost.
        show_rate(from_kbhit);
    }
    pump_input(0);
}

void poll_on_wait()
{
    pump_input(100);
}

bool poll_finish()
{
    if (run.graphics)
        write_screenshot();
    std::string error;
    if (run.record_gif && !gif_end(run.gif, error))
        write_failed(error);
    run.record_gif = false;
    return !run.failed;
}
