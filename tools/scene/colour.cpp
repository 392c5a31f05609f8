// colour.cpp -- nearest colours with error diffusion, and libimagequant for a new palette
#include "colour.h"

#include <algorithm>
#include <array>
#include <libimagequant.h>
#include <stdexcept>
#include <string>

namespace y3d::scene {
namespace {

// Linear search in 8-bit units. It returns an index into the list, so the list must keep the
// palette's order.
int nearest(const std::vector<rgb8>& colours, double r, double g, double b)
{
    int best = 0;
    double best_d = 1e300;
    for (std::size_t i = 0; i < colours.size(); i++) {
        // weights of the eye's sensitivity, kept simple
        const double dr = r - colours[i][0], dg = g - colours[i][1], db = b - colours[i][2];
        // Squared distance is enough, since only the order matters. A gap of 10 costs 400 in
        // green, 300 in red and 200 in blue.
        const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // Strictly less, so among equal entries the lowest index wins: black padding at the end of
        // a palette never displaces black at index 0.
        if (d < best_d) {
            best_d = d;
            best = int(i);
        }
    }
    return best;
}

}  // namespace

std::vector<rgb8> palette8(const palette& pal)
{
    std::vector<rgb8> out;
    for (const rgb& c : pal)
        out.push_back(to8(c));
    return out;
}

std::vector<std::uint8_t> dither_to_palette(const std::vector<std::uint8_t>& rgba, int width,
                                            int height, const palette& pal)
{
    const std::vector<rgb8> colours = palette8(pal);
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
    // the error carried to this row and the next, three components a pixel, one pixel of
    // margin either side
    const std::size_t row_len = std::size_t(width + 2) * 3;
    // Pixel x keeps its error at (x + 1) * 3, so what spills to x = -1 or x = width lands in the
    // margin, which is never read.
    std::vector<double> err_this(row_len, 0.0), err_next(row_len, 0.0);
    for (int y = 0; y < height; y++) {
        // Alternate rows run in opposite directions; dir mirrors the weights so that the largest
        // share still goes to the pixel visited next.
        const bool forward = y % 2 == 0;
        // After the swap this buffer holds the errors of a finished row, which must not leak into
        // the row below.
        std::fill(err_next.begin(), err_next.end(), 0.0);
        for (int step = 0; step < width; step++) {
            const int x = forward ? step : width - 1 - step;
            const int dir = forward ? 1 : -1;
            const std::size_t p = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const std::size_t e = std::size_t(x + 1) * 3;
            double want[3];
            // Clamping drops error that no colour could absorb: 250 with 20 carried becomes 255,
            // not 270.
            for (int c = 0; c < 3; c++)
                want[c] = std::clamp(
                    rgba[p * 4 + std::size_t(c)] + err_this[e + std::size_t(c)], 0.0, 255.0);
            const int k = nearest(colours, want[0], want[1], want[2]);
            out[p] = std::uint8_t(k);
            for (int c = 0; c < 3; c++) {
                const double q = want[c] - colours[std::size_t(k)][std::size_t(c)];
                const auto cc = std::size_t(c);
                // The shares add up to 16/16: an error of 16 gives 7 ahead, then 3 behind, 5
                // straight below and 1 ahead in the next row.
                err_this[std::size_t(int(e) + dir * 3) + cc] += q * 7 / 16;
                err_next[std::size_t(int(e) - dir * 3) + cc] += q * 3 / 16;
                err_next[e + cc] += q * 5 / 16;
                err_next[std::size_t(int(e) + dir * 3) + cc] += q * 1 / 16;
            }
        }
        std::swap(err_this, err_next);
    }
    return out;
}

palette choose_palette(const std::vector<const png_picture*>& pictures)
{
    liq_attr* attr = liq_attr_create();
    if (!attr)
        throw std::runtime_error("libimagequant: out of memory");
    liq_set_max_colors(attr, 256);
    liq_histogram* hist = liq_histogram_create(attr);
    // Failures are kept in status instead of thrown at once, so that the handles below are
    // released on each path.
    liq_error status = hist ? LIQ_OK : LIQ_OUT_OF_MEMORY;
    // Black is always among them, for index 0: the screen is cleared to colour 0.
    if (status == LIQ_OK)
        status = liq_histogram_add_fixed_color(hist, liq_color{0, 0, 0, 255}, 0);
    for (const png_picture* pic : pictures) {
        if (status != LIQ_OK)
            break;
        // The image refers to the picture's pixels without copying them, and is needed only until
        // its colours are in the histogram.
        liq_image* img = liq_image_create_rgba(attr, pic->rgba.data(), pic->width, pic->height,
                                               0);
        status = img ? liq_histogram_add_image(hist, attr, img) : LIQ_OUT_OF_MEMORY;
        if (img)
            liq_image_destroy(img);
    }
    liq_result* result = nullptr;
    if (status == LIQ_OK)
        status = liq_histogram_quantize(hist, attr, &result);
    palette pal{};
    if (status == LIQ_OK) {
        // The entries belong to result, so they are copied out before it is destroyed.
        const liq_palette* p = liq_get_palette(result);
        for (unsigned i = 0; i < p->count && i < 256; i++)
            pal[i] = to6({p->entries[i].r, p->entries[i].g, p->entries[i].b});
        // The order of the entries is free (the pictures are mapped onto them after):
        // black moves to index 0.
        const auto black = std::find(pal.begin(), pal.end(), rgb{});
        // The search covers unused entries too. If nothing rounded to black, entry 0 is
        // overwritten.
        if (black != pal.end())
            std::iter_swap(pal.begin(), black);
        else
            pal[0] = rgb{};
        liq_result_destroy(result);
    }
    if (hist)
        liq_histogram_destroy(hist);
    liq_attr_destroy(attr);
    if (status != LIQ_OK)
        throw std::runtime_error("libimagequant could not choose a palette (error " +
                                 std::to_string(int(status)) + ")");
    return pal;
}

}  // namespace y3d::scene
