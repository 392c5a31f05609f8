// tpoly_spans.cpp -- clipped rows whose texel seldom changes: a span of one texel at a time
//
// A triangle that reaches far out of the viewport (a face close to the eye) spreads its
// texture over thousands of columns, so a row of the viewport shows a texel or two. The
// plain form still takes one add and two ceilings a pixel. Here the sums of a row are moved
// in closed form as far as both ceilings hold: while s and every s + m stay in one binade,
// each add moves the bits of s by the same step (see tpoly_sums.cpp), so the adds that keep
// s below the next whole number (or above the last) are counted in integers. The span gets
// its texel, the add that leaves it is taken as it stands, and the next span begins. With
// AVX2 eight rows walk side by side, a lane each. The column-major Virtual then takes a
// block of 16 rows' spans (32 with AVX2) a column at a time, one vector store a column, each
// row a lane that changes only where a span of its row starts or ends.
#include "raster/tpoly_spans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "raster/buffers.h"
#include "raster/lanes.h"
#include "raster/tedge.h"
#include "raster/tpoly_sums.h"
#include "raster/tpoly_tables.h"

namespace tpoly_spans {

namespace {

uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float from_bits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}  // namespace

namespace {

// One running sum of a row, s ← s + m a column, with what its closed form needs: m taken
// apart once, the step in units of the binade that s is in, found again when s leaves it.
struct walker {
    float s, m;
    uint32_t mb;
    int64_t Mi;  // |m| = Mi·2^(em − 150)
    int32_t em;
    uint32_t key = 0xFFFFFFFF;  // sign and exponent of s for which the rest holds
    bool closed = false;        // the binade's adds can be taken in closed form
    bool up = false;            // m has the sign of s: S grows
    bool tie = false;           // |m| ends in half a unit
    int32_t q = 0;              // u = 2^−q
    int64_t D = 0, ceil_a = 0;

    walker(float s0, float m0) : s(s0), m(m0), mb(bits(m0))
    {
        const int32_t e = int32_t(mb >> 23 & 0xFF);
        em = e == 0 ? 1 : e;  // a subnormal has exponent 1 and no leading bit
        Mi = int64_t(mb & 0x7FFFFF) | (e == 0 ? 0 : 0x800000);
    }

    // s in units u = 2^(e − 150) of its binade: ±S·u with S in [2^23, 2^24).
    void binade(uint32_t b)
    {
        key = b >> 23;
        const int32_t e = int32_t(b >> 23 & 0xFF);
        q = 150 - e;
        const int32_t sh = e - em;  // |m| = Mi / 2^sh units
        // not at zero or beside subnormals, nor where every value is whole (each add that
        // moves s moves its ceiling); a step below half the binade, of a quarter unit or more
        closed = e >= 2 && q > 0 && sh >= 1 && sh <= 25;
        if (!closed)
            return;
        const int64_t a = Mi >> sh, r = Mi & ((int64_t(1) << sh) - 1),
                      half = int64_t(1) << (sh - 1);
        tie = r == half;
        // the rounded step: to nearest, a tie to the even multiple (from an even S)
        D = a + ((r > half || (tie && (a & 1))) ? 1 : 0);
        ceil_a = a + (r == 0 ? 0 : 1);
        up = ((b ^ mb) >> 31) == 0;
        closed = D > 0;
    }

    // How many of the next `most` adds keep ceil(s), each in closed form (`step`: what each
    // adds to the bits of s); 0 where the next add must be taken as it stands.
    [[gnu::always_inline]] int32_t kept(int32_t most, int32_t& step)
    {
        step = 0;
        if (most <= 0)
            return 0;
        const uint32_t b = bits(s);
        // an add that leaves s as it is leaves it so for good
        if (bits(s + m) == b)
            return most;
        if (b >> 23 != key)
            binade(b);
        if (!closed)
            return 0;
        const int64_t S = int64_t(b & 0x7FFFFF) | 0x800000;
        if (tie && (S & 1))
            return 0;  // a tie from an odd multiple: the add as it stands evens it
        // every S + |m| (or S − |m|) must lie in [2^23, 2^24]: S, S ± D, … , S ± (dist / D)·D
        // each take their add exactly, (dist + D) / D adds
        const int64_t dist = up ? (int64_t(1) << 24) - ceil_a - S
                                : S - (int64_t(1) << 23) - ceil_a;
        if (dist < 0)
            return 0;
        int64_t reach = dist + D;
        // and the ceiling holds while the sum stays between whole numbers: `gap` / D adds
        if (q <= 25) {
            const int64_t W = int64_t(1) << q;  // 1 in units
            int64_t gap;
            if (!(b >> 31)) {
                const int64_t C = (S + W - 1) >> q;  // ceil(s) = C while (C − 1)·W < S ≤ C·W
                gap = up ? C * W - S : S - (C - 1) * W - 1;
            } else {
                const int64_t F = S >> q;  // ceil(s) = −F while F·W ≤ S < (F + 1)·W
                gap = up ? (F + 1) * W - 1 - S : S - F * W;
            }
            reach = std::min(reach, gap);
        }
        // else |s| stays at or below 1/2 in the binade, its edges included: the ceiling holds
        step = int32_t(up ? D : -D);
        if (int64_t(most) * D <= reach)
            return most;
        // a quotient of whole numbers below 2^26, truncated from double: exact
        return int32_t(double(reach) / double(D));
    }

    // k adds in closed form (k ≤ what kept gave), then one as it stands.
    void advance(int32_t k, int32_t step)
    {
        s = from_bits(bits(s) + uint32_t(k) * uint32_t(step));
        s += m;
    }
};

// ceil(s) for |s| < 2^31, as std::ceil gives it.
[[gnu::always_inline]] inline int32_t ceiling(float s)
{
    const int32_t t = int32_t(s);
    return t + (float(t) < s);
}
[[gnu::always_inline]] inline int64_t ceiling(double s)
{
    const int64_t t = int64_t(s);
    return t + (double(t) < s);
}

// Whether ceil(s) holds over the next k adds of m, for certain: each add rounds by at most
// half an ulp of its sum, so the sums stay within k·2^−23 of the largest of them (and of
// 2^−149 a step, beside zero) around the straight line from s to s + k·m.
[[gnu::always_inline]] inline bool holds(float s, float m, int32_t k)
{
    const double from = s, to = double(s) + double(k) * double(m);
    const double err = k * std::max(std::fabs(from), std::fabs(to)) * 0x1p-23 + 0x1p-100;
    return ceiling(std::min(from, to) - err) == ceiling(std::max(from, to) + err);
}

}  // namespace

int32_t steady_adds(float s, float m, int32_t most, int32_t& step)
{
    walker w(s, m);
    return w.kept(most, step);
}

namespace {

// Where each row's texel changes, in column order: the column and the texel from there on
// (the first at the row's first drawn column), up to the row's last drawn column (left ==
// right: no row).
uint8_t span_start[viewport_height][viewport_width],
    span_texel[viewport_height][viewport_width];
uint8_t spans[viewport_height];
int16_t drawn_left[viewport_height], drawn_right[viewport_height];
Tspan rest[viewport_height];

// A row taken as spans: row y from column x for n columns, tx and ty the sums there.
struct row {
    int32_t y, x, n;
    float tx, mtx, ty, mty;
};

// The rows taken, a table a field, so that the lanes load eight rows' fields at once (from
// stores made long before: no store waits on another), with room for a last group of eight
// whose rows past the end have no column.
struct taken_rows {
    static constexpr int room = viewport_height + 8;
    int32_t y[room], x[room], n[room];
    float tx[room], mtx[room], ty[room], mty[room];
    void put(int i, const row& r)
    {
        y[i] = r.y, x[i] = r.x, n[i] = r.n;
        tx[i] = r.tx, mtx[i] = r.mtx, ty[i] = r.ty, mty[i] = r.mty;
    }
    row get(int i) const { return {y[i], x[i], n[i], tx[i], mtx[i], ty[i], mty[i]}; }
};

// Row y from column x for n columns, tx and ty the sums there.
void spans_of_row(int32_t y, int32_t x, int32_t n, float tx, float mtx, float ty, float mty,
                  int32_t tex_base)
{
    walker u(tx, mtx), v(ty, mty);
    int count = 0;
    while (n > 0) {
        // (the sums stay within a few columns' steps of the row's ends, 16-bit values)
        const int32_t ofs = ceiling(v.s) * 64 + ceiling(u.s);
        const uint8_t texel = textable[texel_index(tex_base + ofs)];
        if (count == 0 || span_texel[y][count - 1] != texel) {
            span_start[y][count] = uint8_t(x);
            span_texel[y][count++] = texel;
        }
        // past a change, the rest of the row at once where no ceiling can change on it (its
        // sums are not needed past it); otherwise the adds that keep the texel, in closed form
        if (count > 1 && holds(u.s, u.m, n - 1) && holds(v.s, v.m, n - 1))
            break;
        int32_t step_u, step_v;
        const int32_t ku = u.kept(n - 1, step_u);
        const int32_t k = std::min(ku, v.kept(ku, step_v));
        u.advance(k, step_u);
        v.advance(k, step_v);
        x += k + 1;
        n -= k + 1;
    }
    spans[y] = uint8_t(count);
}

#if defined(__x86_64__) || defined(__i386__)

typedef int32_t v8i __attribute__((vector_size(32)));
typedef uint32_t v8u __attribute__((vector_size(32)));
typedef float v8f __attribute__((vector_size(32)));

#define Y3D_MIN(a, b) Y3D_PICK((a) < (b), a, b)

// The steps of eight sums taken apart once, as the walker takes its own: |m| = Mi·2^(em − 150).
struct steps8 {
    v8i mb, em, Mi;
};

[[gnu::target("avx2"), gnu::always_inline]] inline steps8 steps_of(v8f m)
{
    const v8i mb = (v8i)m;
    const v8i e = mb >> 23 & 0xFF;
    const v8i subnormal = e == 0;  // exponent 1, no leading bit
    return {mb, e - subnormal, (mb & 0x7FFFFF) | (~subnormal & 0x800000)};
}

// walker::kept for eight sums at once (bits b, steps m): how many of the next most[l] adds
// keep each ceiling, in closed form, and what each adds to the bits (`step`).
[[gnu::target("avx2"), gnu::always_inline]] inline v8i kept8(v8i b, const steps8& m, v8i most,
                                                             v8i& step)
{
    // an add that leaves s as it is leaves it so for good
    const v8i fixed = (v8i)((v8f)b + (v8f)m.mb) == b;
    const v8i e = b >> 23 & 0xFF;
    const v8i q = 150 - e;    // u = 2^−q
    const v8i sh = e - m.em;  // |m| = Mi / 2^sh units
    const v8u shift = (v8u)(sh & 31);
    // |m| in units: a and a fraction r of 2^sh, against a half
    const v8i a = (v8i)((v8u)m.Mi >> shift);
    const v8u unit = (v8u{} + 1) << shift;
    const v8i r = m.Mi & (v8i)(unit - 1), half = (v8i)(unit >> 1);
    const v8i exact = r == 0, tie = r == half, above = r > half;
    const v8i D = a - (above | (tie & -(a & 1)));
    const v8i ceil_a = a - ~exact;
    const v8i S = (b & 0x7FFFFF) | 0x800000;
    const v8i up = (b ^ m.mb) >= 0;
    const v8i dist = Y3D_PICK(up, (1 << 24) - ceil_a - S, S - (1 << 23) - ceil_a);
    // as walker::binade and kept: not at zero, beside subnormals or where every value is
    // whole; a step below half the binade, of a quarter unit or more; no tie from an odd S;
    // every S ± |m| in the binade
    const v8i closed = (e >= 2) & (q > 0) & (sh >= 1) & (sh <= 25) & (D > 0) &
                       ~(tie & -(S & 1)) & (dist >= 0) & ~fixed & (most > 0);
    v8i reach = dist + D;
    // and the ceiling holds while the sum stays between whole numbers (unsigned: the lanes
    // where q > 25 compute nothing that is kept)
    const v8u qs = (v8u)(q & 31);
    const v8u W = (v8u{} + 1) << qs, uS = (v8u)S;
    const v8u C = (uS + W - 1) >> qs, F = uS >> qs;
    const v8u gap_pos = Y3D_PICK((v8u)up, C * W - uS, uS - (C - 1) * W - 1);
    const v8u gap_neg = Y3D_PICK((v8u)up, (F + 1) * W - 1 - uS, uS - F * W);
    const v8i gap = (v8i)Y3D_PICK((v8u)(b < 0), gap_neg, gap_pos);
    reach = Y3D_PICK(q <= 25, Y3D_MIN(reach, gap), reach);
    reach = closed & reach;
    const v8i d = Y3D_PICK(closed, D, v8i{} + 1);
    // reach / d: both whole and below 2^24, the float quotient within one of the true one,
    // mended either way
    v8i k = __builtin_convertvector(
        __builtin_convertvector(reach, v8f) / __builtin_convertvector(d, v8f), v8i);
    k += k * d > reach;
    k -= (k + 1) * d <= reach;
    step = closed & Y3D_PICK(up, D, -D);
    return Y3D_PICK(fixed & (most > 0), most, Y3D_MIN(k, most) & closed);
}

}  // namespace

[[gnu::target("avx2")]] void steady_adds_avx2(const float (&s)[8], const float (&m)[8],
                                              const int32_t (&most)[8], int32_t (&kept)[8],
                                              int32_t (&step)[8])
{
    v8f sv, mv;
    v8i nv, steps;
    std::memcpy(&sv, s, 32), std::memcpy(&mv, m, 32), std::memcpy(&nv, most, 32);
    const v8i k = kept8((v8i)sv, steps_of(mv), nv, steps);
    std::memcpy(kept, &k, 32), std::memcpy(step, &steps, 32);
}

namespace {

// The lanes of a mask, a bit each.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned lane_bits8(v8i mask)
{
    return unsigned(__builtin_ia32_movmskps256((v8f)mask));
}

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4l __attribute__((vector_size(32)));

// holds() for four sums at once, in doubles: a bit for each lane whose ceiling holds, for
// certain, over its next k adds.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned holds4(v4f s, v4f m, v4i k)
{
    const v4d from = __builtin_convertvector(s, v4d), kd = __builtin_convertvector(k, v4d);
    const v4d to = from + kd * __builtin_convertvector(m, v4d);
    const v4l magnitude = v4l{} + INT64_MAX;
    const v4d a = (v4d)((v4l)from & magnitude), b = (v4d)((v4l)to & magnitude);
    const v4d big = (v4d)Y3D_PICK(a > b, (v4l)a, (v4l)b);
    const v4d err = kd * big * 0x1p-23 + 0x1p-100;
    v4d lo = (v4d)Y3D_PICK(from < to, (v4l)from, (v4l)to) - err;
    v4d hi = (v4d)Y3D_PICK(from < to, (v4l)to, (v4l)from) + err;
    // rounded up (vroundpd: no precision exception), whole numbers compared
    __asm__("vroundpd $10, %1, %0" : "=x"(lo) : "x"(lo));
    __asm__("vroundpd $10, %1, %0" : "=x"(hi) : "x"(hi));
    return unsigned(__builtin_ia32_movmskpd256((v4d)(lo == hi)));
}

// The same for eight sums, four at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned holds8(v8f s, v8f m, v8i k)
{
    return holds4(__builtin_shufflevector(s, s, 0, 1, 2, 3),
                  __builtin_shufflevector(m, m, 0, 1, 2, 3),
                  __builtin_shufflevector(k, k, 0, 1, 2, 3)) |
           holds4(__builtin_shufflevector(s, s, 4, 5, 6, 7),
                  __builtin_shufflevector(m, m, 4, 5, 6, 7),
                  __builtin_shufflevector(k, k, 4, 5, 6, 7))
               << 4;
}

// The ceilings of eight sums well inside 32 bits, exactly (rounded up by vroundps, then
// converted: a whole number converts exactly).
[[gnu::target("avx2"), gnu::always_inline]] inline v8i ceilings8(v8f s)
{
    __asm__("vroundps $10, %1, %0" : "=x"(s) : "x"(s));
    return __builtin_convertvector(s, v8i);
}

// spans_of_row for eight rows at once, a lane each: every step of the walk is the same for
// each row, only the rows' values differ, so the lanes take the closed forms side by side and
// only the texel reads and the spans' notes go row by row.
[[gnu::target("avx2")]] void spans_of_rows_avx2(const taken_rows& rows, int count,
                                                int32_t tex_base)
{
    for (int i = 0; i < count; i += 8) {
        const int32_t* y = &rows.y[i];
        v8f u, v, mu, mv;
        v8i xs, ns;
        std::memcpy(&u, &rows.tx[i], 32), std::memcpy(&mu, &rows.mtx[i], 32);
        std::memcpy(&v, &rows.ty[i], 32), std::memcpy(&mv, &rows.mty[i], 32);
        std::memcpy(&xs, &rows.x[i], 32), std::memcpy(&ns, &rows.n[i], 32);
        const steps8 su = steps_of(mu), sv = steps_of(mv);
        for (unsigned live = lane_bits8(ns > 0); live != 0;) {
            // each row's texel at its column, a new span where it changes
            const v8i ofs = ceilings8(v) * 64 + ceilings8(u);
            int32_t at[8], column[8];
            std::memcpy(at, &ofs, 32), std::memcpy(column, &xs, 32);
            for (unsigned w = live; w != 0; w &= w - 1) {
                const int l = __builtin_ctz(w);
                const uint8_t texel = textable[texel_index(tex_base + at[l])];
                const int c = spans[y[l]];
                if (c == 0 || span_texel[y[l]][c - 1] != texel) {
                    span_start[y[l]][c] = uint8_t(column[l]);
                    span_texel[y[l]][c] = texel;
                    spans[y[l]] = uint8_t(c + 1);
                }
            }
            // the rest of a row at once where no ceiling can change on it; otherwise the
            // adds that keep the texel, in closed form, then one as it stands
            const v8i rest = ns - 1;
            live &= ~(holds8(u, mu, rest) & holds8(v, mv, rest));
            if (live == 0)
                break;
            const v8i going = (v8i{1, 2, 4, 8, 16, 32, 64, 128} & int32_t(live)) != 0;
            v8i step_u, step_v;
            const v8i k = Y3D_MIN(kept8((v8i)u, su, rest, step_u),
                                  kept8((v8i)v, sv, rest, step_v));
            u = (v8f)Y3D_PICK(going, (v8i)((v8f)((v8u)u + (v8u)k * (v8u)step_u) + mu), (v8i)u);
            v = (v8f)Y3D_PICK(going, (v8i)((v8f)((v8u)v + (v8u)k * (v8u)step_v) + mv), (v8i)v);
            xs += going & (k + 1);
            ns = going & (ns - k - 1);
            live = lane_bits8(ns > 0);
        }
    }
}

#else

}  // namespace

void steady_adds_avx2(const float (&s)[8], const float (&m)[8], const int32_t (&most)[8],
                      int32_t (&kept)[8], int32_t (&step)[8])
{
    for (int l = 0; l < 8; l++)
        kept[l] = steady_adds(s[l], m[l], most[l], step[l]);
}

namespace {

#endif

// A block's rows of few_spans spans or fewer, a lane each: where each span starts and its
// texel, and the row's drawn columns from .. to − 1 (255 and 0 where the row draws none).
constexpr int few_spans = 4;
template <typename bytes>
struct few_columns {
    bytes start[few_spans], texel[few_spans], from, to;
};

// Columns lo .. hi − 1 of such a block, K spans a row at most: each lane takes the texel of
// the last span that starts at or before the column. Column x and the starts are compared as
// x + 1 > start in signed bytes (both moved by 128: x + 1 ≤ 160, and a start of 255 never
// comes). `whole`: every lane drawn on every column, no old byte kept.
template <typename bytes, typename keys, int K, bool whole>
[[gnu::always_inline]] inline void put_few(uint8_t* column, int32_t lo, int32_t hi,
                                           const few_columns<bytes>& c)
{
    const keys flip = keys{} + int8_t(-128);
    keys start[K];
    for (int k = 0; k < K; k++)
        start[k] = (keys)c.start[k] ^ flip;
    const keys from = (keys)c.from ^ flip, to = (keys)c.to ^ flip;
    keys at = (keys)(bytes{} + uint8_t(lo + 1)) ^ flip;
    for (int32_t x = lo; x < hi; x++, column += viewport_height, at += 1) {
        bytes out = c.texel[0];
        for (int k = 1; k < K; k++) {
            const bytes on = (bytes)(at > start[k]);
            out = (c.texel[k] & on) | (out & ~on);
        }
        if constexpr (!whole) {
            const bytes drawn = (bytes)(at > from) & ~(bytes)(at > to);
            bytes old;
            std::memcpy(&old, column, sizeof old);
            out = (out & drawn) | (old & ~drawn);
        }
        std::memcpy(column, &out, sizeof out);
    }
}

// The spans of rows top .. bottom − 1 into Virtual, a block of rows as wide as the vector
// (16 rows, 32 with AVX2; the last block moved up to end on the viewport's last row: what it
// writes twice is the same), one vector store a column: each row a lane of the column's texels
// and of its mask, changed only at the columns where the row's texel changes or its drawn
// columns end, gathered by column (or, for rows of few spans, found by put_few's compares).
template <typename bytes, typename keys, typename lane_bits>
[[gnu::always_inline]] inline void put_rows_of(int32_t top, int32_t bottom)
{
    constexpr int block = int(sizeof(bytes));
    constexpr lane_bits all = lane_bits(~lane_bits(0));
    constexpr int16_t none = -1;
    struct change {
        int16_t next;  // the next change at the same column
        uint8_t lane, texel;
        bool on;  // false: the row's drawn columns end here
    };
    static change changes[block * (viewport_width + 1)];  // every span, and each end
    static const auto lanes = [] {
        std::array<std::array<uint8_t, block>, block> l{};
        for (int i = 0; i < block; i++)
            l[size_t(i)][size_t(i)] = 0xFF;
        return l;
    }();
    int16_t first[viewport_width];  // the first change at each column that has one
    for (int32_t y = top; y < bottom; y += block) {
        const int32_t y0 = std::min(y, viewport_height - block);
        int32_t lo = viewport_width, hi = 0, most = 0;
        for (int i = 0; i < block; i++) {
            const int32_t r = y0 + i;
            if (drawn_left[r] < drawn_right[r])
                lo = std::min<int32_t>(lo, drawn_left[r]),
                hi = std::max<int32_t>(hi, drawn_right[r]),
                most = std::max<int32_t>(most, spans[r]);
        }
        if (lo >= hi)
            continue;
        if (most <= few_spans) {
            // few spans a row: each column's texels picked by comparing it with where each
            // span starts (a start of 255 never comes), the drawn lanes likewise
            uint8_t starts[few_spans][block], texels[few_spans][block], from[block], to[block];
            bool whole = true;  // every lane drawn from lo to hi
            for (int i = 0; i < block; i++) {
                const int32_t r = y0 + i;
                const bool drawn = drawn_left[r] < drawn_right[r];
                from[i] = uint8_t(drawn ? drawn_left[r] : 255);
                to[i] = uint8_t(drawn ? drawn_right[r] : 0);
                whole = whole && from[i] == lo && to[i] == hi;
                for (int k = 0; k < few_spans; k++) {
                    const bool here = drawn && k < spans[r];
                    starts[k][i] = here ? span_start[r][k] : 255;
                    texels[k][i] = here ? span_texel[r][k] : 0;
                }
            }
            few_columns<bytes> c;
            std::memcpy(c.start, starts, sizeof starts),
                std::memcpy(c.texel, texels, sizeof texels);
            std::memcpy(&c.from, from, block), std::memcpy(&c.to, to, block);
            uint8_t* column = &Virtual[lo * viewport_height + y0];
            switch (most * 2 + whole) {
            case 2: put_few<bytes, keys, 1, false>(column, lo, hi, c); break;
            case 3: put_few<bytes, keys, 1, true>(column, lo, hi, c); break;
            case 4: put_few<bytes, keys, 2, false>(column, lo, hi, c); break;
            case 5: put_few<bytes, keys, 2, true>(column, lo, hi, c); break;
            case 6: put_few<bytes, keys, 3, false>(column, lo, hi, c); break;
            case 7: put_few<bytes, keys, 3, true>(column, lo, hi, c); break;
            case 8: put_few<bytes, keys, 4, false>(column, lo, hi, c); break;
            default: put_few<bytes, keys, 4, true>(column, lo, hi, c); break;
            }
            continue;
        }
        // the columns with a change, a bit each: between two of them every column takes the
        // same store
        uint64_t at[(viewport_width + 63) / 64] = {};
        int16_t count = 0;
        auto add = [&](int32_t x, int i, uint8_t texel, bool on) {
            const uint64_t bit = uint64_t(1) << (x & 63);
            changes[count] = {(at[x >> 6] & bit) ? first[x] : none, uint8_t(i), texel, on};
            at[x >> 6] |= bit;
            first[x] = count++;
        };
        for (int i = 0; i < block; i++) {
            const int32_t r = y0 + i;
            if (drawn_left[r] >= drawn_right[r])
                continue;
            for (int k = 0; k < spans[r]; k++)
                add(span_start[r][k], i, span_texel[r][k], true);
            if (drawn_right[r] < hi)
                add(drawn_right[r], i, 0, false);
        }
        // the first column with a change from column x on, or hi
        auto next_change = [&](int32_t x) {
            for (int32_t w = x >> 6; w * 64 < hi; w++) {
                const uint64_t here = at[w] &
                                      (w == x >> 6 ? ~uint64_t(0) << (x & 63) : ~uint64_t(0));
                if (here != 0)
                    return std::min<int32_t>(hi, w * 64 + __builtin_ctzll(here));
            }
            return hi;
        };
        bytes texels = {}, mask = {};
        lane_bits drawn = 0;  // the lanes drawn, a bit each
        // (the first drawn column always has a change: some row's first span starts there)
        for (int32_t x = lo; x < hi;) {
            for (int16_t c = first[x]; c != none; c = changes[c].next) {
                const change& ch = changes[c];
                // (a lane's mask from a table: a byte stored into a vector and read back
                // whole would wait on the store)
                bytes lane;
                std::memcpy(&lane, lanes[ch.lane].data(), block);
                if (ch.on) {
                    texels = (texels & ~lane) | ((bytes{} + ch.texel) & lane);
                    mask |= lane;
                    drawn |= lane_bits(1) << ch.lane;
                } else {
                    mask &= ~lane;
                    drawn &= lane_bits(~(lane_bits(1) << ch.lane));
                }
            }
            const int32_t until = next_change(x + 1);
            uint8_t* column = &Virtual[x * viewport_height + y0];
            if (drawn == all) {
                for (; x < until; x++, column += viewport_height)
                    std::memcpy(column, &texels, block);
            } else if (drawn != 0) {
                for (; x < until; x++, column += viewport_height) {
                    bytes old;
                    std::memcpy(&old, column, block);
                    const bytes out = (texels & mask) | (old & ~mask);
                    std::memcpy(column, &out, block);
                }
            } else {
                x = until;
            }
        }
    }
}

typedef uint8_t bytes16 __attribute__((vector_size(16)));
typedef int8_t keys16 __attribute__((vector_size(16)));
void put_rows(int32_t top, int32_t bottom)
{
    put_rows_of<bytes16, keys16, uint16_t>(top, bottom);
}

#if defined(__x86_64__) || defined(__i386__)
typedef uint8_t bytes32 __attribute__((vector_size(32)));
typedef int8_t keys32 __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void put_rows_avx2(int32_t top, int32_t bottom)
{
    put_rows_of<bytes32, keys32, uint32_t>(top, bottom);
}
#else
void put_rows_avx2(int32_t top, int32_t bottom)
{
    put_rows(top, bottom);
}
#endif

}  // namespace

const Tspan* fill_few(int32_t top, int32_t bottom, int16_t txn, const Tspan* limits, bool avx2)
{
    const int32_t tex_base = (int32_t(txn) - 1) * texture_size;
    constexpr float few = 1.0f / 32;
    // the rows taken, with their sums at their first drawn column
    static taken_rows rows;
    int taken = 0, left_over = 0;
    // rows whose sums run over columns left out, 32 at a time: tx in lanes 0..31, ty in 32..63
    constexpr int batch = 32;
    float s[2 * batch] = {}, m[2 * batch] = {};
    int32_t count[2 * batch] = {};
    int pending[batch], waiting = 0;
    auto advance = [&] {
        for (int l = waiting; l < batch; l++)
            count[l] = count[batch + l] = 0;
        if (avx2)
            repeated_sums_avx2(s, m, count);
        else
            repeated_sums(s, m, count);
        for (int l = 0; l < waiting; l++)
            rows.tx[pending[l]] = s[l], rows.ty[pending[l]] = s[batch + l];
        waiting = 0;
    };
    for (int32_t y = top; y < bottom; y++) {
        rest[y] = limits ? limits[y] : Tspan{0, int16_t(viewport_width)};
        drawn_left[y] = drawn_right[y] = 0;
        // the row as the plain form takes it
        const Tedge& e1 = Tedge1[y];
        const Tedge& e2 = Tedge2[y];
        const Tedge& left = e1.x < e2.x ? e1 : e2;
        const Tedge& right = e1.x < e2.x ? e2 : e1;
        const float dx = float(int32_t(right.x) - left.x);
        if (dx == 0)
            continue;
        const float mtx = float(int32_t(right.u) - left.u) / dx;
        const float mty = float(int32_t(right.v) - left.v) / dx;
        const int32_t from = limits ? std::max<int32_t>(limits[y].left, 0) : 0;
        const int32_t to = limits ? std::min<int32_t>(limits[y].right, viewport_width)
                                  : viewport_width;
        const int32_t x0 = std::max<int32_t>(left.x, from), x1 = std::min<int32_t>(right.x, to);
        if (x1 <= x0)
            continue;  // nothing of the row shows
        if (!(std::fabs(mtx) + std::fabs(mty) <= few)) {
            left_over++;
            continue;
        }
        rest[y] = {0, 0};
        drawn_left[y] = int16_t(x0), drawn_right[y] = int16_t(x1);
        rows.put(taken, {y, x0, x1 - x0, float(left.u), mtx, float(left.v), mty});
        if (x0 > left.x) {
            s[waiting] = left.u, m[waiting] = mtx, count[waiting] = x0 - left.x;
            s[batch + waiting] = left.v, m[batch + waiting] = mty;
            count[batch + waiting] = x0 - left.x;
            pending[waiting++] = taken;
            if (waiting == batch)
                advance();
        }
        taken++;
    }
    if (waiting > 0)
        advance();
    bool lanes = false;
#if defined(__x86_64__) || defined(__i386__)
    if (avx2) {
        for (int i = taken; i < taken + 8; i++)
            rows.put(i, {0, 0, 0, 0, 0, 0, 0});  // lanes without a row
        spans_of_rows_avx2(rows, taken, tex_base);
        lanes = true;
    }
#endif
    for (int i = 0; i < taken && !lanes; i++) {
        const row r = rows.get(i);
        spans_of_row(r.y, r.x, r.n, r.tx, r.mtx, r.ty, r.mty, tex_base);
    }
    if (taken > 0 && avx2)
        put_rows_avx2(top, bottom);
    else if (taken > 0)
        put_rows(top, bottom);
    for (int32_t y = top; y < bottom; y++)
        drawn_left[y] = drawn_right[y] = 0, spans[y] = 0;
    return left_over > 0 ? rest : nullptr;
}

}  // namespace tpoly_spans
