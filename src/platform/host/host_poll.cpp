// host_poll.cpp -- each keyboard poll: the screen captured, recorded and presented, the
// poll paced, the frame rate shown in the title; and the keys pumped while the program waits
#include "platform/host/host_poll.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/host_notice.h"
#include "platform/host/key_log.h"
#include "platform/host/pace.h"
#include "platform/host/png_file.h"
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
    pace_grid grid;
    clock_type::time_point last_present;
    rate_meter rate;  // the frame rate in the title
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

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               clock_type::now().time_since_epoch())
        .count();
}

void show_rate(bool frame_loop)
{
    std::string title;
    if (rate_poll(run.rate, frame_loop, now_ns(), run.program->name, title))
        run.video->set_title(title);
}

// A signal to end (Ctrl+C, SIGTERM, the terminal gone): the clip so far finished and named,
// the screenshot and the key log written, then the end by that signal.
void end_if_signalled()
{
    if (!terminal_end_signal())
        return;
    poll_finish();
    if (std::string error; !key_log_finish(error))
        write_failed(error);
    terminal_end_if_signalled();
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

// Waits until the poll is due on the grid, handling events meanwhile.
void pace()
{
    if (run.grid.fps == 0)
        return;
    auto due = clock_type::time_point(std::chrono::nanoseconds(pace_due(run.grid, now_ns())));
    for (auto now = clock_type::now(); now < due; now = clock_type::now()) {
        end_if_signalled();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
        // In steps of at most a tenth of a second, each ending with a look for a signal.
        if (left.count() >= 2)
            pump_input(int(std::min<long>(left.count() - 1, 100)));
        else
            std::this_thread::sleep_until(due);
    }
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
    run.grid.fps = fps;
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
    end_if_signalled();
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
    end_if_signalled();
}

void poll_on_wait()
{
    pump_input(100);
    end_if_signalled();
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
