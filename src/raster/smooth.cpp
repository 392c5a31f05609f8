// smooth.cpp -- the four-neighbour smoothing filter, in place through point and plotasm
#include "raster/smooth.h"

#include "display/video.h"

void Smooth(int16_t xi, int16_t yi, int16_t xf, int16_t yf)
{
    // Clipped to the screen, so that point and plotasm are only ever asked for pixels on it.
    if (xi < 0) xi = 0;
    if (yi < 0) yi = 0;
    if (xf > 320) xf = 320;
    if (yf > 200) yf = 200;

    // In place: the left and upper neighbours already hold their new values.
    for (int16_t y = yi; y < yf; y++)
        for (int16_t x = xi; x < xf; x++) {
            int16_t v1 = x == 0 ? int16_t(0) : point(int16_t(x - 1), y);
            int16_t v2 = y == 0 ? int16_t(0) : point(x, int16_t(y - 1));
            int16_t v3 = x == 319 ? int16_t(0) : point(int16_t(x + 1), y);
            int16_t v4 = y == 199 ? int16_t(0) : point(x, int16_t(y + 1));
            int16_t midp = int16_t((v1 + v2 + v3 + v4) / 4 - 1);
            if (midp < 0)
                midp = 0;
            plotasm(x, y, uint8_t(midp));
        }
}
