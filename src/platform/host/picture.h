// picture.h -- where the screen stands in a view and how it is scaled there, for every view
// that shows pixels (the window, the page)
//
// As a monitor of the time did, the text screen and the graphics fill the same area: 4:3
// (or, with square pixels, the mode's own shape; 320 × 200's for text), centred. The screen
// is first scaled by whole multiples with nearest sampling, then smoothed to the area's size.
//
// THE SMOOTHING, exactly (`picture_taps`, `picture_scaler`): along each axis, pixel j of an
// area of A pixels samples the whole-multiple picture of K pixels at u = (j + ½)·K/A − ½,
// clamped to 0 below: it blends pixels i = ⌊u⌋ and i + 1 (the last one alone at the end),
// the second with the weight w = (u − i)·256 rounded half up, in 256ths. Each 8-bit channel
// becomes (c₀·(256 − w) + c₁·w + 128) >> 8: across first, then down, so that a pixel of the
// area blends at most two pixels of each axis, and a pixel between two of the same colour
// keeps it exactly.
#pragma once

#include <cstdint>
#include <vector>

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

// One pixel of the area along one axis: it blends screen pixels `a` and `b`, `b` with the
// weight `w` in 256ths (0 when `a` and `b` are one pixel, or the same).
struct picture_tap {
    int a, b, w;
};

// The taps of an area of `area` pixels showing `size` screen pixels at the whole multiple
// `multiple`, as THE SMOOTHING above says.
std::vector<picture_tap> picture_taps(int size, int multiple, int area);

// A channel-wise blend of two 0xAARRGGBB (or any four 8-bit channels) colours, `y` with the
// weight `w` in 256ths.
inline uint32_t picture_blend(uint32_t x, uint32_t y, uint32_t w)
{
    // Two channels a word, each in 16 bits: 255·256 + 128 never carries into the next.
    uint32_t v = 256 - w;
    uint32_t even = ((x & 0x00FF00FFu) * v + (y & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    uint32_t odd = ((x >> 8 & 0x00FF00FFu) * v + (y >> 8 & 0x00FF00FFu) * w + 0x00800080u);
    return (even & 0x00FF00FFu) | (odd & 0xFF00FF00u);
}

// The screen drawn into its area, whole multiples and smoothing, as above, in one pass over
// the area; the taps and the row buffers are kept from one call to the next.
class picture_scaler {
public:
    // `pixels`: `width` × `height` colour indices, row by row; `colours`: what each index
    // shows as. Writes `area_w` × `area_h` colours into `out`, whose rows are `pitch`
    // colours apart.
    void scale(const uint8_t* pixels, int width, int height, const uint32_t (&colours)[256],
               int area_w, int area_h, uint32_t* out, int pitch);

private:
    int width_ = 0, height_ = 0, area_w_ = 0, area_h_ = 0;
    std::vector<picture_tap> across_, down_;
    std::vector<uint32_t> colour_row_;  // a screen row's colours
    std::vector<uint32_t> rows_[2];     // screen rows smoothed across, by the row's parity
    int row_in_[2] = {-1, -1};
};
