// key_log.h -- --record-keys: the keys that the program read, written as a key script
#pragma once

#include <string>

// Before the run: the file made ready under a temporary name, so that one that cannot be
// made is refused up front. An empty path: no log. False with the reason in `error`.
bool key_log_start(const std::string& path, std::string& error);
// A run that did not start: nothing is written.
void key_log_abandon();
// After the run, or when it is cut short: the log written whole under its name. True when
// there is no log; false with the reason in `error`.
bool key_log_finish(std::string& error);
