// host.cpp -- a run of the stand-in PC: the back end chosen and started, keyboard, console
// and recorder set up, the program run, and everything given back after it
#include "platform/host/host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/keyboard.h"
#include "platform/notice.h"
#include "platform/host/backend.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/host_notice.h"
#include "platform/host/host_poll.h"
#include "platform/host/key_log.h"
#include "platform/host/run_setup.h"
#include "platform/host/terminal.h"
#include "platform/host/text_screen.h"

const host_backend* const host_backends[] = {&video_sdl, &video_term, &video_none, nullptr};

namespace {

const host_program* program_running = nullptr;
const host_backend* video = nullptr;

void fail(const std::string& message)
{
    host_notice(std::string(program_running->name) + ": " + message);
}

// The program's console text: to the back end, or straight to standard output.
void console_text(std::string_view bytes)
{
    host_notice_follow(bytes);
    if (video && video->console_text) {
        video->console_text(bytes);
        return;
    }
    terminal_write(bytes);
}

const host_backend* choose_backend(const std::string& name)
{
    if (!name.empty())
        return host_backend_named(name);
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return &video_sdl;
    if (isatty(STDOUT_FILENO)) return &video_term;
    return &video_none;
}

// The chosen back end, started; one that was not asked for by name gives way to the next
// choice when it cannot start (a DISPLAY that names no reachable server).
const host_backend* start_backend(const host_options& options, std::string& error)
{
    const host_backend* chosen = choose_backend(options.video);
    if (!chosen) {
        error = "no back end named '" + options.video + "'";
        return nullptr;
    }
    if (chosen->start(options, error))
        return chosen;
    if (!options.video.empty() || chosen != &video_sdl)
        return nullptr;
    chosen = isatty(STDOUT_FILENO) ? &video_term : &video_none;
    fail(error + (chosen == &video_term ? "; the terminal shows the screen" : "; no view"));
    error.clear();
    return chosen->start(options, error) ? chosen : nullptr;
}

std::string absolute(const std::string& path)
{
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

}  // namespace

int host_refused(const host_program&, int status)
{
    return status;  // nothing has started yet
}

int host_run(const host_program& program, const host_options& given, int (*entry)())
{
    program_running = &program;
    host_notice_reset();
    host_options options = given;
    // The program's notices about its files go out as the host's own.
    notice_program = program.name;
    notice_dir = given.dir;
    notice_line = host_notice;
    // Paths name places as the user sees them, before --dir moves the current directory.
    options.record = absolute(given.record);
    options.screenshot = absolute(given.screenshot);
    options.record_keys = absolute(given.record_keys);
    std::error_code cwd_error;
    options.launch_dir = std::filesystem::current_path(cwd_error).string();
    if (!options.record.empty() && !gif_path(options.record)) {
        std::error_code ec;
        std::filesystem::create_directories(options.record, ec);
        if (ec) {
            fail("cannot make the folder " + given.record + ": " + ec.message());
            return 2;
        }
        std::string error;
        if (options.force && !host_clear_recorded_frames(options.record, error)) {
            fail(error);
            return 2;
        }
    }
    if (std::string error; !key_log_start(options.record_keys, error)) {
        fail(error);
        return 2;
    }
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        fail("cannot enter " + options.dir + ": " + std::strerror(errno));
        key_log_abandon();
        return 2;
    }

    std::string error;
    terminal_start();
    video = start_backend(options, error);
    if (!video) {
        key_log_abandon();
        terminal_stop();
        fail(error);
        return 2;
    }
    video->set_title(program.name);
    int fps = run_fps(options, video != &video_none);
    if (!poll_start(program, *video, options, fps, error)) {
        video->stop();
        terminal_stop();
        video = nullptr;
        key_log_abandon();
        fail(error);
        return 2;
    }

    run_setup(options, {poll_on_poll, poll_on_wait, poll_on_mode_set});
    text_screen_follow();
    if (!options.record_keys.empty())
        keyboard_log_keys();

    FILE* host_stdout = stdout;
    auto* host_sink = console_sink;
    console_sink = console_text;
    stdout = console_open(options.console);
    int status = entry();
    std::fclose(stdout);
    stdout = host_stdout;

    // A recording or screenshot that could not be written ends the run with 3.
    if (!poll_finish())
        status = 3;
    if (!key_log_finish(error)) {
        fail(error);
        status = 3;
    }
    run_teardown();
    text_screen_stop();
    video->stop();
    console_sink = host_sink;
    video = nullptr;
    terminal_stop();
    // A signal after the last poll: everything is written, and the end is still its.
    terminal_end_if_signalled();
    return status;
}
