// pipeline_grid.h -- Virtual against a tiny expected raster, printed with marks on failure
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/buffers.h"

// `rows` are the viewport's rows from (left, top): '#' a pixel written, '.' untouched (0).
// On failure the grid comes back with '-' for a missed pixel and '+' for an extra one, and
// the mark '*' for a pixel written outside the grid.
inline ::testing::AssertionResult virtual_shows(int left, int top, const std::vector<std::string>& rows)
{
    const int h = int(rows.size()), w = int(rows[0].size());
    bool same = true;
    std::string grid;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            bool want = rows[size_t(y)][size_t(x)] == '#';
            bool got = Virtual[(left + x) * viewport_height + top + y] != 0;
            same &= want == got;
            grid += want == got ? (got ? '#' : '.') : got ? '+' : '-';
        }
        grid += '\n';
    }
    int outside = 0;
    for (int x = 0; x < viewport_width; x++)
        for (int y = 0; y < viewport_height; y++)
            if ((x < left || x >= left + w || y < top || y >= top + h) &&
                Virtual[x * viewport_height + y] != 0)
                outside++;
    if (same && outside == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n" << grid << outside << " pixels written outside the grid";
}
