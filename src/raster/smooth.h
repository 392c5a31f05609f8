// smooth.h -- the four-neighbour smoothing filter over a rectangle of the mode-13h screen
#pragma once

#include <cstdint>

// Toolkit only: the demonstration never calls it. Columns xi .. xf − 1 and rows
// yi .. yf − 1 become, left to right and top down, the mean of their four neighbours less
// one (0..254), each written back before the next is computed. Neighbours beyond the
// screen's edge count as 0; a rectangle reaching past the screen is clipped to it.
void Smooth(int16_t xi, int16_t yi, int16_t xf, int16_t yf);
