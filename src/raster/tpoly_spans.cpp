// tpoly_spans.cpp -- clipped rows whose texel seldom changes: a span of one texel at a time
//
// A triangle that reaches far out of the viewport (a face close to the eye) spreads its
// texture over thousands of columns, so a row of the viewport shows a texel or two. The
// plain form still takes one add and two ceilings a pixel. Here the sums of a row are moved
// in closed form as far as both ceilings hold: while s and every s + m stay in one binade,
// each add moves the bits of s by the same step (see tpoly_sums.cpp), so the adds that keep
// s below the next whole number (or above the last) are counted in integers. The span gets
// its texel, the add that leaves it is taken as it stands, and the next span begins. The
// spans go into a row-major picture, 16 bytes a store, which 16 × 16 blocks carry into the
// column-major Virtual.
#include "raster/tpoly_spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/buffers.h"
#include "raster/tpoly.h"
#include "raster/tpoly_sums.h"
#include "raster/transpose16.h"

namespace tpoly_spans {

namespace {

constexpr int32_t textable_size = texture_count * texture_size;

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

int32_t texel_index(int32_t offset)
{
    if (offset >= 0 && offset < textable_size)
        return offset;
    offset %= textable_size;
    return offset < 0 ? offset + textable_size : offset;
}

}  // namespace

namespace {

// One running sum of a row, s ← s + m a column, with what its closed form needs: m taken
// apart once, the step in units of the binade that s is in, found again when s leaves it.
struct walker {
    float s, m;
    uint32_t mb;
    int64_t Mi;       // |m| = Mi·2^(em − 150)
    int32_t em;
    uint32_t key = 0xFFFFFFFF;  // sign and exponent of s for which the rest holds
    bool closed = false;  // the binade's adds can be taken in closed form
    bool up = false;      // m has the sign of s: S grows
    bool tie = false;     // |m| ends in half a unit
    int32_t q = 0;        // u = 2^−q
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
        const int64_t a = Mi >> sh, r = Mi & ((int64_t(1) << sh) - 1), half = int64_t(1) << (sh - 1);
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
        const int64_t dist = up ? (int64_t(1) << 24) - ceil_a - S : S - (int64_t(1) << 23) - ceil_a;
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

}  // namespace

int32_t steady_adds(float s, float m, int32_t most, int32_t& step)
{
    walker w(s, m);
    return w.kept(most, step);
}

namespace {

// The spans, row by row (16 bytes more a row: a span's last store may reach past the row),
// and each row's drawn columns (left == right: no row).
uint8_t picture[viewport_height][viewport_width + 16];
int16_t drawn_left[viewport_height], drawn_right[viewport_height];
Tspan rest[viewport_height];

// Row y from column x for n columns, tx and ty the sums there.
void spans_of_row(int32_t y, int32_t x, int32_t n, float tx, float mtx, float ty, float mty,
                  int32_t tex_base)
{
    uint8_t* const row = picture[y];
    walker u(tx, mtx), v(ty, mty);
    while (n > 0) {
        // (the sums stay within a few columns' steps of the row's ends, 16-bit values)
        const int32_t ofs = ceiling(v.s) * 64 + ceiling(u.s);
        const uint8_t texel = textable[texel_index(tex_base + ofs)];
        int32_t step_u, step_v;
        const int32_t ku = u.kept(n - 1, step_u);
        const int32_t kv = v.kept(ku, step_v);
        const int32_t k = std::min(ku, kv);  // the adds after this column that keep the texel
        // 16 bytes a store from the span's start; what passes its end the next span
        // overwrites, or it lies past the row's end
        const bytes16 fill = bytes16{} + texel;
        for (int32_t c = 0; c <= k; c += 16)
            std::memcpy(row + x + c, &fill, 16);
        u.advance(k, step_u);
        v.advance(k, step_v);
        x += k + 1;
        n -= k + 1;
    }
}

typedef int8_t signed16 __attribute__((vector_size(16)));

// The drawn columns of rows top .. bottom − 1 from the picture into Virtual, 16 rows and 16
// columns a block (the last blocks moved back to end on the viewport's edge: what they write
// twice is the same); a block that every row draws across goes straight in, any other
// through the mask of the rows' drawn columns.
void put_rows(int32_t top, int32_t bottom)
{
    constexpr int block = 16;
    for (int32_t y = top; y < bottom; y += block) {
        const int32_t y0 = std::min(y, viewport_height - block);
        int32_t lo = viewport_width, hi = 0, inner_lo = 0, inner_hi = viewport_width;
        signed16 left, right;  // less 128, so that 0 .. 160 fit signed bytes
        for (int i = 0; i < block; i++) {
            const int32_t l = drawn_left[y0 + i], r = drawn_right[y0 + i];
            left[i] = int8_t(l - 128);
            right[i] = int8_t(r - 128);
            inner_lo = std::max(inner_lo, l), inner_hi = std::min(inner_hi, r);
            if (l < r)
                lo = std::min(lo, l), hi = std::max(hi, r);
        }
        for (int32_t x = lo / block * block; x < hi; x += block) {
            const int32_t x0 = std::min(x, viewport_width - block);
            bytes16 w[block];
            for (int i = 0; i < block; i++)
                std::memcpy(&w[i], &picture[y0 + i][x0], block);
            transpose16(w);
            const bool whole = inner_lo <= x0 && x0 + block <= inner_hi;
            for (int j = 0; j < block; j++) {
                uint8_t* const column = &Virtual[(x0 + j) * viewport_height + y0];
                if (whole) {
                    std::memcpy(column, &w[j], block);
                    continue;
                }
                const signed16 at = signed16{} + int8_t(x0 + j - 128);
                const bytes16 mask = (bytes16)((left <= at) & (at < right));
                bytes16 old;
                std::memcpy(&old, column, block);
                const bytes16 out = (w[j] & mask) | (old & ~mask);
                std::memcpy(column, &out, block);
            }
        }
    }
}

}  // namespace

const Tspan* fill_few(int32_t top, int32_t bottom, int16_t txn, const Tspan* limits, bool avx2)
{
    const int32_t tex_base = (int32_t(txn) - 1) * texture_size;
    constexpr float few = 1.0f / 32;
    // the rows taken, with their sums at their first drawn column
    struct row {
        int32_t y, x, n;
        float tx, mtx, ty, mty;
    } rows[viewport_height];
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
            rows[pending[l]].tx = s[l], rows[pending[l]].ty = s[batch + l];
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
        rows[taken] = {y, x0, x1 - x0, float(left.u), mtx, float(left.v), mty};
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
    for (int i = 0; i < taken; i++) {
        const row& r = rows[i];
        spans_of_row(r.y, r.x, r.n, r.tx, r.mtx, r.ty, r.mty, tex_base);
    }
    if (taken > 0)
        put_rows(top, bottom);
    for (int32_t y = top; y < bottom; y++)
        drawn_left[y] = drawn_right[y] = 0;
    return left_over > 0 ? rest : nullptr;
}

}  // namespace tpoly_spans
