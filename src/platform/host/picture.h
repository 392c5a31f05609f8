// picture.h -- where the screen stands in a view and how it is scaled there, for every view
// that shows pixels (the window, the page)
//
// As a monitor of the time did, the text screen and the graphics fill the same area: 4:3
// (or, with square pixels, the mode's own shape; 320 × 200's for text), centred. The screen
// is first scaled by whole multiples with nearest sampling, then smoothed to the area's size.
#pragma once

struct picture_rect {
    int x, y, w, h;
};

// The area of a `view_w` × `view_h` view that shows a `width` × `height` screen: as large as
// the view allows, centred. `text`: the screen is the text screen, which takes the area of
// 320 × 200.
picture_rect picture_area(int width, int height, bool text, bool square_pixels, int view_w,
                          int view_h);

// The whole multiples of the screen (`kx` across, `ky` down) drawn with nearest sampling
// before the smoothing to an area of `area_w` × `area_h`: the least ones that reach the
// area's size, so that smoothing goes down and spreads no edge over more than one pixel of
// the view (the text screen's 720 × 400 in a 960 × 720 area: 1440 × 800, not 720 × 400).
void picture_multiples(int width, int height, int area_w, int area_h, int& kx, int& ky);
