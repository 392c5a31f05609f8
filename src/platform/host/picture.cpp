// picture.cpp -- the screen's area in a view and its whole multiples
#include "platform/host/picture.h"

#include <algorithm>

picture_rect picture_area(int width, int height, bool text, bool square_pixels, int view_w,
                          int view_h)
{
    long ax = 4, ay = 3;
    if (square_pixels) {
        ax = text ? 320 : width;
        ay = text ? 200 : height;
    }
    if (view_w < 1 || view_h < 1 || ax < 1 || ay < 1)
        return {0, 0, 0, 0};
    long w = view_w, h = long(view_w) * ay / ax;
    if (h > view_h) {
        h = view_h;
        w = long(view_h) * ax / ay;
    }
    return {int((view_w - w) / 2), int((view_h - h) / 2), int(w), int(h)};
}

void picture_multiples(int width, int height, int area_w, int area_h, int& kx, int& ky)
{
    kx = width > 0 ? std::max(1, (area_w + width - 1) / width) : 1;
    ky = height > 0 ? std::max(1, (area_h + height - 1) / height) : 1;
}
