// host.cpp -- setting up the stand-in PC for a run: back end, keyboard, console, recorder
#include "platform/host/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/notice.h"
#include "platform/pc.h"
#include "platform/vga.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/screen_image.h"
#include "platform/host/video.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct run_state {
    const host_program* program;
    const video_backend* video;
    host_options options;
    bool graphics = false;
    screen_image frame;        // the screen at the last poll in a graphics mode
    bool have_frame = false;
    long record_count = 0;
    bool record_gif = false;
    gif_recording gif;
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
run_state run;

void fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", run.program->name, message.c_str());
}

void write_screenshot()
{
    if (run.options.screenshot.empty() || !run.have_frame)
        return;
    std::string error;
    if (!png_write(run.options.screenshot, run.frame, error))
        fail(error);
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

void on_mode_set()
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

bool keys_from_backend()
{
    return !run.options.has_keys && run.video->has_keyboard();
}

void pump_input(int timeout_ms)
{
    if (run.options.has_keys) {
        run.video->wait(timeout_ms);  // the window still wants its events handled
        return;
    }
    // End of standard input is Esc only while the keys come from there.
    if (keys_from_backend()) {
        keyboard_source_ended(false);
        run.video->wait(timeout_ms);
    } else {
        run.video->pump();
        stdin_keys_pump(timeout_ms);
        keyboard_source_ended(stdin_keys_ended());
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

void on_poll(bool from_kbhit)
{
    if (run.graphics) {
        screen_capture(run.frame);
        run.have_frame = true;
        if (run.record_gif) {
            std::string error;
            if (!gif_add_frame(run.gif, run.frame, error)) {
                // One message, not one a frame: the recording stops here.
                fail(error);
                gif_end(run.gif, error);
                run.record_gif = false;
            }
        } else if (!run.options.record.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/%06ld.png", ++run.record_count);
            std::string error;
            if (!png_write(run.options.record + name, run.frame, error))
                fail(error);
        }
        present(!from_kbhit);
        if (from_kbhit)
            pace();
        // Timed as the poll returns, on the pacing grid, not after a present of varying cost.
        show_rate(from_kbhit);
    }
    pump_input(0);
}

void on_wait()
{
    pump_input(100);
}

const video_backend* choose_backend(const std::string& name)
{
    if (name == "sdl") return &video_sdl;
    if (name == "term") return &video_term;
    if (name == "none") return &video_none;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return &video_sdl;
    if (isatty(STDOUT_FILENO)) return &video_term;
    return &video_none;
}

// The chosen back end, started; one that was not asked for by name gives way to the next
// choice when it cannot start (a DISPLAY that names no reachable server).
const video_backend* start_backend(std::string& error)
{
    const video_backend* video = choose_backend(run.options.video);
    if (video->start(run.options, error))
        return video;
    if (!run.options.video.empty() || video != &video_sdl)
        return nullptr;
    video = isatty(STDOUT_FILENO) ? &video_term : &video_none;
    fail(error + (video == &video_term ? "; the terminal shows the screen" : "; no view"));
    error.clear();
    return video->start(run.options, error) ? video : nullptr;
}

std::string absolute(const std::string& path)
{
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

}  // namespace

int host_run(const host_program& program, const host_options& options, int (*entry)())
{
    run = run_state{};  // nothing is carried over from an earlier run in this process
    run.program = &program;
    run.options = options;
    notice_program = program.name;
    notice_dir = options.dir;
    // Paths name places as the user sees them, before --dir moves the current directory.
    run.options.record = absolute(options.record);
    run.options.screenshot = absolute(options.screenshot);
    std::error_code cwd_error;
    run.options.launch_dir = std::filesystem::current_path(cwd_error).string();
    run.record_gif = gif_path(run.options.record);
    if (!run.options.record.empty() && !run.record_gif) {
        std::error_code ec;
        std::filesystem::create_directories(run.options.record, ec);
        if (ec) {
            fail("cannot make the folder " + options.record + ": " + ec.message());
            return 2;
        }
        std::string error;
        if (options.force && !host_clear_recorded_frames(run.options.record, error)) {
            fail(error);
            return 2;
        }
    }
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        fail("cannot enter " + options.dir + ": " + std::strerror(errno));
        return 2;
    }

    std::string error;
    run.video = start_backend(error);
    if (!run.video) {
        fail(error);
        return 2;
    }
    run.video->set_title(program.name);
    run.fps = options.fps >= 0 ? options.fps : run.video == &video_none ? 0 : 70;
    run.grid_polls = 0;
    if (run.record_gif && !gif_begin(run.gif, run.options.record, run.fps, error)) {
        run.video->stop();
        fail(error);
        return 2;
    }

    pc_reset();
    text_screen_follow();
    keyboard_reset();
    if (options.has_keys) {
        std::vector<key_step> steps;
        keyscript_parse(options.keys, steps, error);
        keyboard_use_script(steps);
    }
    keyboard_on_poll = on_poll;
    keyboard_wait = on_wait;
    vga_on_mode_set = on_mode_set;

    FILE* host_stdout = stdout;
    stdout = console_open(options.console);
    int status = entry();
    std::fclose(stdout);
    stdout = host_stdout;

    if (run.graphics)
        write_screenshot();
    if (run.record_gif && !gif_end(run.gif, error))
        fail(error);
    vga_on_mode_set = nullptr;
    keyboard_on_poll = nullptr;
    keyboard_wait = nullptr;
    run.video->stop();
    stdin_keys_restore();
    return status;
}
