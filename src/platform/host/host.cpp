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
#include "platform/pc.h"
#include "platform/vga.h"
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
    std::chrono::nanoseconds period{0};
    clock_type::time_point next_poll;
    clock_type::time_point last_present;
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

void on_mode_set()
{
    bool graphics = vga.mode.graphics;
    if (run.graphics && !graphics) {
        write_screenshot();
        run.have_frame = false;
        // The text screen comes back blank, as the mode set clears it.
        if (isatty(STDOUT_FILENO))
            console_sink("\x1b[H\x1b[2J");
    }
    run.graphics = graphics;
    run.video->mode_set(graphics);
}

bool keys_from_backend()
{
    return !run.options.has_keys && run.video->has_keyboard();
}

void pump_input(int timeout_ms)
{
    if (run.options.has_keys) {
        run.video->pump();  // the window still wants its events handled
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

// Waits until the next poll is due, handling events meanwhile; a late poll starts a new
// schedule instead of hurrying to catch up.
void pace()
{
    if (run.period.count() == 0)
        return;
    auto now = clock_type::now();
    if (now > run.next_poll + run.period)
        run.next_poll = now;
    while ((now = clock_type::now()) < run.next_poll) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(run.next_poll - now);
        if (left.count() >= 2)
            pump_input(int(left.count() - 1));
        else
            std::this_thread::sleep_until(run.next_poll);
    }
    run.next_poll += run.period;
}

void on_poll(bool from_kbhit)
{
    if (run.graphics) {
        screen_capture(run.frame);
        run.have_frame = true;
        if (!run.options.record.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/%06ld.png", ++run.record_count);
            std::string error;
            if (!png_write(run.options.record + name, run.frame, error))
                fail(error);
        }
        present(!from_kbhit);
        if (from_kbhit)
            pace();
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
    if (name == "none") return &video_none;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return &video_sdl;
    return &video_none;
}

std::string absolute(const std::string& path)
{
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

}  // namespace

int host_run(const host_program& program, const host_options& options, int (*entry)())
{
    run.program = &program;
    run.options = options;
    // Paths name places as the user sees them, before --dir moves the current directory.
    run.options.record = absolute(options.record);
    run.options.screenshot = absolute(options.screenshot);
    if (!run.options.record.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(run.options.record, ec);
        if (ec) {
            fail("cannot make the folder " + options.record + ": " + ec.message());
            return 2;
        }
    }
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        fail("cannot enter " + options.dir + ": " + std::strerror(errno));
        return 2;
    }

    run.video = choose_backend(options.video);
    std::string error;
    if (!run.video->start(run.options, error)) {
        fail(error);
        return 2;
    }
    int fps = options.fps >= 0 ? options.fps : run.video == &video_none ? 0 : 70;
    run.period = fps > 0 ? std::chrono::nanoseconds(1'000'000'000 / fps)
                         : std::chrono::nanoseconds(0);
    run.next_poll = clock_type::now();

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
    vga_on_mode_set = nullptr;
    keyboard_on_poll = nullptr;
    keyboard_wait = nullptr;
    run.video->stop();
    stdin_keys_restore();
    return status;
}
