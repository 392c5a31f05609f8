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

// The measured frame rate in the view's title: the frame loop's polls a second, over spans
// of half a second.
struct rate_meter {
    long long since = 0;
    long polls = 0;
    bool shown = false;  // the title carries a rate
};

// At each poll in a graphics mode, at `now`: `frame_loop` when it is one of the frame
// loop's (a kbhit). True when the view's title changes, with the new one in `title`: the
// program's name with the rate once a span has ended ("y3d-demo - 70 fps"), the name alone
// again at the first poll that is not the frame loop's.
bool rate_poll(rate_meter& meter, bool frame_loop, long long now, const char* program,
               std::string& title);
