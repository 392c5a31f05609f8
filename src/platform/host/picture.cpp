// picture.cpp -- the screen's area in a view and its whole multiples
#include "platform/host/picture.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Fits the screen into a view and resamples it to that area. `picture_scaler::scale` gets whole
// multiples from `picture_multiples`, turns them into one list of taps per axis with
// `picture_taps`, then blends across into row buffers and down between two of them. The taps
// depend on the sizes alone and are rebuilt when one changes, while colours are looked up afresh
// in each call.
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
    // Full width is tried first, full height if that is too tall: at 4:3 a 1000 × 600 view gives h
    // = 750, so the area becomes 800 × 600 at x = 100.
    long w = view_w, h = long(view_w) * ay / ax;
    if (h > view_h) {
        h = view_h;
        w = long(view_h) * ax / ay;
    }
    return {int((view_w - w) / 2), int((view_h - h) / 2), int(w), int(h)};
}

void picture_multiples(int width, int height, int area_w, int area_h, int& kx, int& ky)
{
    // Division rounded up: 720 pixels into 960 give (960 + 719) / 720 = 2. The result is at least
    // 1, also for an empty size, which is not divided by.
    kx = width > 0 ? std::max(1, (area_w + width - 1) / width) : 1;
    ky = height > 0 ? std::max(1, (area_h + height - 1) / height) : 1;
}

std::vector<picture_tap> picture_taps(int size, int multiple, int area)
{
    std::vector<picture_tap> taps;
    if (size < 1 || multiple < 1 || area < 1)
        return taps;
    taps.resize(size_t(area));
    // In units of 1 / (2·area): u = ((2j + 1)·K − area) / (2·area).
    const long long k = (long long)size * multiple, twice = 2LL * area;
    // Example: size 2, multiple 2, area 3 give k = 4 and twice = 6. For j = 1, n = 9, so i = 1 and
    // w = (3·256 + 3) / 6 = 128; multiplied pixels 1 and 2 belong to screen pixels 0 and 1, which
    // are blended half and half.
    for (int j = 0; j < area; j++) {
        // Below 0 only where k is smaller than the area, at the first pixels.
        long long n = std::max(0LL, (2LL * j + 1) * k - area);
        long long i = n / twice;
        long long w = (n % twice * 256 + area) / twice;
        // Rounding can reach a full 256, which is the next pixel alone.
        if (w == 256) {
            i++;
            w = 0;
        }
        long long next = std::min(i + 1, k - 1);
        int a = int(i / multiple), b = int(next / multiple);
        // Both neighbours often lie in one screen pixel; the weight 0 then lets `scale` copy
        // instead of blending.
        taps[size_t(j)] = {a, b, a == b ? 0 : int(w)};
    }
    return taps;
}

namespace {

// `out` = the blend of two rows, the second with the weight `w`: four pixels at a time
// where SSE2 is (the same integers, lane by lane, as picture_blend).
void blend_rows(const uint32_t* first, const uint32_t* second, uint32_t w, uint32_t* out,
                int count)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i wa = _mm_set1_epi16(short(256 - w)), wb = _mm_set1_epi16(short(w));
    for (; x + 4 <= count; x += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + x));
        // 255·256 + 128 fits in 16 bits without sign trouble once shifted logically.
        __m128i lo = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
            half);
        __m128i hi = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
            half);
        // After the shift each lane is at most 255, so the saturating pack clips nothing.
        __m128i packed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
    }
#endif
    // Takes the last 0 to 3 pixels, or the whole row without SSE2.
    for (; x < count; x++)
        out[x] = picture_blend(first[x], second[x], w);
}

}  // namespace

void picture_scaler::scale(const uint8_t* pixels, int width, int height,
                           const uint32_t (&colours)[256], int area_w, int area_h,
                           uint32_t* out, int pitch)
{
    if (width < 1 || height < 1 || area_w < 1 || area_h < 1)
        return;
    if (width != width_ || height != height_ || area_w != area_w_ || area_h != area_h_) {
        int kx, ky;
        picture_multiples(width, height, area_w, area_h, kx, ky);
        across_ = picture_taps(width, kx, area_w);
        down_ = picture_taps(height, ky, area_h);
        for (auto& row : rows_)
            row.resize(size_t(area_w));
        colour_row_.resize(size_t(width));
        width_ = width;
        height_ = height;
        area_w_ = area_w;
        area_h_ = area_h;
    }
    // Rows a and a + 1 differ in parity: one buffer each holds every pair a pixel blends.
    row_in_[0] = row_in_[1] = -1;
    // Returns screen row `y` smoothed across; the pointer's contents hold until another row of the
    // same parity is asked for.
    auto across = [&](int y) -> const uint32_t* {
        std::vector<uint32_t>& row = rows_[y & 1];
        // Neighbouring area rows often need the same screen row, which is then reused. The tags
        // are cleared at each call, as the pixels or colours may have changed.
        if (row_in_[y & 1] != y) {
            row_in_[y & 1] = y;
            const uint8_t* src = pixels + size_t(y) * size_t(width);
            uint32_t* c = colour_row_.data();
            for (int x = 0; x < width; x++)
                c[x] = colours[src[x]];
            for (int x = 0; x < area_w; x++) {
                const picture_tap& t = across_[size_t(x)];
                row[size_t(x)] = t.w ? picture_blend(c[t.a], c[t.b], uint32_t(t.w)) : c[t.a];
            }
        }
        return row.data();
    };
    for (int y = 0; y < area_h; y++) {
        const picture_tap& t = down_[size_t(y)];
        uint32_t* dst = out + size_t(y) * size_t(pitch);
        const uint32_t* first = across(t.a);
        // A weight of 0 needs the first row alone, so the second is not prepared.
        if (!t.w)
            std::copy(first, first + area_w, dst);
        else
            blend_rows(first, across(t.b), uint32_t(t.w), dst, area_w);
    }
}
