// pace.h -- the pacing grid of the keyboard polls and the frame-rate meter, without a clock
// of their own: every host (the window, the terminal, the page) passes its time in, in
// nanoseconds on any steady clock, and gets times back
#pragma once

#include <string>

// Paced polls fall on a grid: the n-th poll since `start` is due n / fps s after it.
struct pace_grid {
    int fps = 0;  // 0: unpaced
    long long start = 0;
    long polls = 0;
};

// The time at which the poll that arrives at `now` is due (`now` itself or later; `now`
// when unpaced); the grid counts the poll. Due times come from the grid, not from the poll
// before, so rounding never adds up; a poll later than a whole period starts a new grid
// instead of hurrying to catch up.
long long pace_due(pace_grid& grid, long long now);

// The measured frame rate: the frame loop's polls a second, over spans of half a second.
struct rate_meter {
    long long since = 0;
    long polls = 0;
};

// Counts a frame-loop poll at `now`; true when a span has ended, with its rate in `fps`.
bool rate_count(rate_meter& meter, long long now, double& fps);
// The view's title while the frame loop runs: "y3d-demo - 70 fps".
std::string rate_title(const char* program, double fps);
