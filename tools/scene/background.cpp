// background.cpp -- scaling with area averaging (or linear blending when enlarging), then
// error diffusion onto the scene's palette
#include "background.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour.h"

namespace y3d::scene {
namespace {

struct tap {
    int src;
    double weight;
};

// For each of `out_n` output pixels, the source pixels of [from, from + span) and their
// weights.
std::vector<std::vector<tap>> taps(int out_n, double from, double span, int src_n)
{
    std::vector<std::vector<tap>> all(static_cast<std::size_t>(out_n));
    const double scale = span / out_n;
    for (int o = 0; o < out_n; o++) {
        std::vector<tap>& t = all[std::size_t(o)];
        if (scale < 1.0) {
            const double c = from + (o + 0.5) * scale - 0.5;
            const int i0 = int(std::floor(c));
            const double f = c - i0;
            t.push_back({std::clamp(i0, 0, src_n - 1), 1.0 - f});
            t.push_back({std::clamp(i0 + 1, 0, src_n - 1), f});
            continue;
        }
        const double a = from + o * scale, b = a + scale;
        for (int i = int(std::floor(a)); i < int(std::ceil(b)); i++) {
            const double w = std::min(b, i + 1.0) - std::max(a, double(i));
            if (w > 0)
                t.push_back({std::clamp(i, 0, src_n - 1), w / scale});
        }
    }
    return all;
}

}  // namespace

image make_background_from(const png_picture& pic, bool letterbox, const palette& pal)
{
    // In units of the screen's shape (4 wide, 3 high), where the picture lands and which
    // part of it is shown.
    const double w = pic.width, h = pic.height;
    const double screen_aspect = 4.0 / 3.0, aspect = w / h;
    double src_x = 0, src_y = 0, src_w = w, src_h = h;             // part of the picture shown
    int dst_x = 0, dst_y = 0, dst_w = screen_w, dst_h = screen_h;  // where it goes
    if (!letterbox) {
        if (aspect > screen_aspect) {
            src_w = h * screen_aspect;
            src_x = (w - src_w) / 2;
        } else {
            src_h = w / screen_aspect;
            src_y = (h - src_h) / 2;
        }
    } else if (aspect > screen_aspect) {
        dst_h = std::max(1, int(std::lround(screen_h * screen_aspect / aspect)));
        dst_y = (screen_h - dst_h) / 2;
    } else {
        dst_w = std::max(1, int(std::lround(screen_w * aspect / screen_aspect)));
        dst_x = (screen_w - dst_w) / 2;
    }

    // Black bars around a letterboxed picture.
    std::vector<std::uint8_t> rgba(std::size_t(screen_w) * screen_h * 4, 0);
    const auto cols = taps(dst_w, src_x, src_w, pic.width);
    const auto rows = taps(dst_h, src_y, src_h, pic.height);
    for (int y = 0; y < dst_h; y++) {
        for (int x = 0; x < dst_w; x++) {
            double sum[3] = {0, 0, 0};
            for (const tap& ty : rows[std::size_t(y)])
                for (const tap& tx : cols[std::size_t(x)]) {
                    const std::size_t p = (std::size_t(ty.src) * std::size_t(pic.width) +
                                           std::size_t(tx.src)) *
                                          4;
                    for (int c = 0; c < 3; c++)
                        sum[c] += ty.weight * tx.weight * pic.rgba[p + std::size_t(c)];
                }
            const std::size_t q = (std::size_t(dst_y + y) * screen_w + std::size_t(dst_x + x)) *
                                  4;
            for (int c = 0; c < 3; c++)
                rgba[q + std::size_t(c)] = std::uint8_t(
                    std::clamp(std::lround(sum[c]), 0L, 255L));
            rgba[q + 3] = 255;
        }
    }
    image img;
    img.pixels = dither_to_palette(rgba, screen_w, screen_h, pal);
    return img;
}

}  // namespace y3d::scene
