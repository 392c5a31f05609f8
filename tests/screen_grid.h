// screen_grid.h -- comparing the mode-13h screen with a tiny expected raster, printed on failure
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vga.h"

// A 320 × 200 picture of palette indices, row by row.
struct screen_picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(64000, 0);
    uint8_t& at(int x, int y) { return px[size_t(y) * 320 + size_t(x)]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * 320 + size_t(x)]; }
    static screen_picture current()
    {
        screen_picture s;
        std::memcpy(s.px.data(), vga.memory, 64000);
        return s;
    }
    bool operator==(const screen_picture&) const = default;
};

// Equal, or the differing area as a grid: '#' both, '-' missed, '+' extra, '*' other value.
inline ::testing::AssertionResult same_picture(const screen_picture& want, const screen_picture& got)
{
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (want.at(x, y) != got.at(x, y) || want.at(x, y) != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (want == got)
        return ::testing::AssertionSuccess();
    std::string grid = "columns " + std::to_string(x0) + ".." + std::to_string(x1) + ", rows " +
                       std::to_string(y0) + ".." + std::to_string(y1) + "\n";
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1 && x - x0 < 100; x++) {
            uint8_t w = want.at(x, y), g = got.at(x, y);
            grid += w == g ? (w ? '#' : '.') : !g ? '-' : !w ? '+' : '*';
        }
        grid += '\n';
    }
    return ::testing::AssertionFailure() << grid;
}
