// tpoly_spans.cpp -- clipped rows whose texel seldom changes: a span of one texel at a time
//
// A triangle that reaches far out of the viewport (a face close to the eye) spreads its
// texture over thousands of columns, so a row of the viewport shows a texel or two. The
// plain form still takes one add and two ceilings a pixel. Here the sums of a row are moved
// in closed form as far as both ceilings hold: while s and every s + m stay in one binade,
// each add moves the bits of s by the same step (see tpoly_sums.cpp), so the adds that keep
// s below the next whole number (or above the last) are counted in integers. The span gets
// its texel, the add that leaves it is taken as it stands, and the next span begins. The
// column-major Virtual then takes 16 rows' spans a column at a time, one 16-byte store a
// column, each row a lane that changes only where a span of its row starts or ends.
#include "raster/tpoly_spans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "raster/buffers.h"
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

// The spans of rows top .. bottom − 1 into Virtual, a block of rows as wide as the vector
// (16 rows, 32 with AVX2; the last block moved up to end on the viewport's last row: what it
// writes twice is the same), one vector store a column: each row a lane of the column's texels
// and of its mask, changed only at the columns where the row's texel changes or its drawn
// columns end, gathered by column.
template <typename bytes, typename lane_bits>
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
        int32_t lo = viewport_width, hi = 0;
        for (int i = 0; i < block; i++) {
            const int32_t r = y0 + i;
            if (drawn_left[r] < drawn_right[r])
                lo = std::min<int32_t>(lo, drawn_left[r]),
                hi = std::max<int32_t>(hi, drawn_right[r]);
        }
        if (lo >= hi)
            continue;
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
void put_rows(int32_t top, int32_t bottom)
{
    put_rows_of<bytes16, uint16_t>(top, bottom);
}

#if defined(__x86_64__) || defined(__i386__)
typedef uint8_t bytes32 __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void put_rows_avx2(int32_t top, int32_t bottom)
{
    put_rows_of<bytes32, uint32_t>(top, bottom);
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
    if (taken > 0 && avx2)
        put_rows_avx2(top, bottom);
    else if (taken > 0)
        put_rows(top, bottom);
    for (int32_t y = top; y < bottom; y++)
        drawn_left[y] = drawn_right[y] = 0, spans[y] = 0;
    return left_over > 0 ? rest : nullptr;
}

}  // namespace tpoly_spans
