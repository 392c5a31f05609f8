// video_none.cpp -- no screen at all: the test driver and the benchmark baseline
#include "platform/host/video.h"

namespace {

bool start(const host_options&, std::string&) { return true; }
void mode_set(bool) {}
void present(const screen_image&) {}
bool has_keyboard() { return false; }
void pump() {}
void wait(int) {}
int refresh_rate() { return 0; }
void stop() {}

}  // namespace

const video_backend video_none = {"none", start, mode_set, present, has_keyboard,
                                  pump,   wait,  refresh_rate, stop};
