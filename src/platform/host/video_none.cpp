// video_none.cpp -- no screen at all: the test driver and the benchmark baseline
#include <chrono>
#include <thread>

#include "platform/host/backend.h"
#include "platform/host/options.h"

namespace {

bool start(const host_options&, std::string&) { return true; }
void mode_set(bool, int, int) {}
void present(const screen_image&) {}
bool has_keyboard() { return false; }
void pump() {}
// Nothing can arrive: the wait is the whole time, so that pacing does not spin.
void wait(int timeout_ms)
{
    if (timeout_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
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
