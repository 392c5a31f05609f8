// video_none.cpp -- no screen at all: the test driver and the benchmark baseline
#include "platform/host/backend.h"
#include "platform/host/options.h"
#include "platform/host/terminal.h"

namespace {

bool start(const host_options&, std::string&) { return true; }
void mode_set(bool, int, int) {}
void present(const screen_image&) {}
bool has_keyboard() { return false; }
void pump() {}
// Nothing can arrive: the wait is the whole time, so that pacing does not spin; a signal
// to end cuts it short.
void wait(int timeout_ms)
{
    terminal_sleep(timeout_ms);
}
int refresh_rate() { return 0; }
void set_title(const std::string&) {}
void stop() {}

}  // namespace

const host_backend video_none = {
    .name = "none",
    .start = start,
    .mode_set = mode_set,
    .present = present,
    .console_text = nullptr,
    .has_keyboard = has_keyboard,
    .pump = pump,
    .wait = wait,
    .refresh_rate = refresh_rate,
    .set_title = set_title,
    .stop = stop,
};
