// host_notice.h -- the host's own lines on standard error, kept apart from the program's text
#pragma once

#include <string>
#include <string_view>

// A line on standard error from the host (a screenshot's name, a failed write), started on
// a line of its own when the program's text has left the cursor in the middle of one.
void host_notice(const std::string& line);
// Follows the program's console text (and the text screen's cursor moves in it), to know
// whether the cursor stands at the start of a line.
void host_notice_follow(std::string_view console_bytes);
// A new run: the cursor at the start of a line.
void host_notice_reset();
