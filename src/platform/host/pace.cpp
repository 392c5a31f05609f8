// pace.cpp -- the pacing grid and the frame-rate meter, on times given by the host
#include "platform/host/pace.h"

#include <cstdio>

namespace {

// Computes due times for polls and the title's frame rate, with all state in the caller's structs.
// Multiplying before dividing keeps the grid exact: at 70 fps poll 1 is due after 14,285,714 ns,
// poll 70 after exactly one second.
long long grid_time(const pace_grid& grid, long polls)
{
    return grid.start + (long long)polls * 1'000'000'000LL / grid.fps;
}

}  // namespace

long long pace_due(pace_grid& grid, long long now)
{
    if (grid.fps <= 0)
        return now;
    if (grid.polls == 0 || now > grid_time(grid, grid.polls + 1)) {
        grid.start = now;
        grid.polls = 0;
    }
    long long due = grid_time(grid, grid.polls);
    grid.polls++;
    return due;
}

bool rate_poll(rate_meter& meter, bool frame_loop, long long now, const char* program,
               std::string& title)
{
    if (!frame_loop) {
        bool shown = meter.shown;
        meter = rate_meter{};
        title = program;
        return shown;
    }
    if (meter.polls++ == 0)
        meter.since = now;
    long long elapsed = now - meter.since;
    if (elapsed < 500'000'000LL)
        return false;
    char text[96];
    // N polls enclose N - 1 intervals: 36 polls over 0.5 s make 70 fps.
    std::snprintf(text, sizeof text, "%s - %.0f fps", program,
                  double(meter.polls - 1) * 1e9 / double(elapsed));
    title = text;
    meter.since = now;
    // The poll that closes a span also opens the next.
    meter.polls = 1;
    meter.shown = true;
    return true;
}
