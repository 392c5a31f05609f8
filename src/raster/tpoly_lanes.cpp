// tpoly_lanes.cpp -- Tpoly's rows in SIMD lanes: each lane one row, its own sequential sums
//
// A lane carries one row's tx and ty from that row's left end, one single-precision add per
// pixel exactly as the plain loop does; only the rows run side by side. The texel reads and
// the byte stores stay scalar (a gather does not pay). A lane whose row has ended stores
// its last pixel again; a lane without a row of its own repeats another lane's row.
//
// One template serves both forms: compiled inside a function with the AVX2 target, its
// vectors become VEX instructions (and the ceilings vroundps, the middle 16-bit fields
// bextr), while the rest of the build stays baseline. Four rows a step in both: eight lose
// more to rows of unequal length than the wider vectors win (measured on AMD Zen 2); the
// AVX2 form puts the four rows' tx and ty side by side in one 8-lane vector instead.
#include "raster/tpoly_lanes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "raster/buffers.h"
#include "raster/lanes.h"
#include "raster/tpoly_spans.h"
#include "raster/tpoly_sums.h"
#include "raster/tpoly_tables.h"

namespace tpoly_lanes {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Tedge1 and Tedge2 again, a row of each side by side, (x, u, v, y) in 16 bytes as the lanes
// load them; written beside the tables by the edge walk of the lane forms' own case, which
// puts the last row to be drawn in the three rows after it too.
alignas(32) int32_t edge_rows[tedge_rows][2][4];

constexpr int32_t textable_size = texture_count * texture_size;

// Four rows a step, one a lane.
constexpr int L = 4;
typedef float vf __attribute__((vector_size(4 * L)));
typedef int32_t vi __attribute__((vector_size(4 * L)));
// The AVX2 form's tx and ty of four rows side by side (only ever used inside its target).
typedef float v8f __attribute__((vector_size(32)));
typedef int32_t v8i __attribute__((vector_size(32)));

// The smallest whole number not below x, exactly, for |x| < 2^31: truncate, then one up
// where the truncation fell below x (a true comparison is −1). A macro, so that inside
// the AVX2 target it compiles to VEX instructions.
#define Y3D_CEIL_LANES(x) \
    (__builtin_convertvector(x, vi) - (__builtin_convertvector(__builtin_convertvector(x, vi), vf) < (x)))
// The same with AVX's vroundps (round up, no precision exception), only in the AVX2 form:
// the rounded value is whole, so the conversion is exact. Written in assembly because the
// template itself is compiled for the baseline.
#define Y3D_CEIL_ROUNDPS(x)                                 \
    __extension__({                                         \
        vf up_ = (x);                                       \
        __asm__("vroundps $10, %1, %0" : "=x"(up_) : "x"(up_)); \
        __builtin_convertvector(up_, vi);                   \
    })

// ---- the edge walks ----

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

// The ceilings of four sums, exactly, for sums well inside 32 bits: truncated, then one up
// where that fell below. `roundps`: inlined into an AVX target, whose vroundps takes them.
template <bool roundps>
[[gnu::always_inline]] inline v4i ceilings(v4f s)
{
    if constexpr (roundps) {
        __asm__("vroundps $10, %1, %0" : "=x"(s) : "x"(s));
        return __builtin_convertvector(s, v4i);
    }
    const v4i t = __builtin_convertvector(s, v4i);
    return t - (__builtin_convertvector(t, v4f) < s);
}

// Tscan's three walks for a triangle inside the viewport: the same sums and ceilings, no row
// or 16-bit guard. The long edge and the short edge beside it walk side by side (x, u, v and
// the row of each, every lane its own single-precision add) in one 8-lane vector with AVX,
// in two 4-lane ones without (SSE2 compares no wider), so that their two chains of adds
// overlap; at the middle corner's row the lower short edge takes over, as its own walk
// overwrites that row. Each row lands in Tedge1 and Tedge2 and, both tables side by side, in
// `lanes`. `wide`: compiled for AVX, whose vroundps takes the ceilings of all eight.
template <bool wide>
[[gnu::always_inline]] inline void scan_rows(const Tpoint& top, const Tpoint& mdl,
                                             const Tpoint& bot, int32_t (*lanes)[2][4])
{
    [[maybe_unused]] typedef int16_t v8s __attribute__((vector_size(16)));
    // the corners' rows kept apart: the tables' stores might otherwise be their corners
    const int32_t top_y = top.y, mdl_y = mdl.y, bot_y = bot.y;
    if (bot_y == top_y)
        return;  // every edge horizontal: no row is written
    // the row in the last lane, one a step: exact, and the lanes find each row's own there
    auto corner = [](const Tpoint& p) { return __builtin_convertvector((v4i{p.x, p.tx, p.ty, p.y}), v4f); };
    auto rows = [](int32_t n) {
        const float f = float(std::max(n, 1));
        return v4f{f, f, f, f};
    };
    const v4f t = corner(top), m = corner(mdl), b = corner(bot);
    // the long edge's sums in the low half, the short edge's in the high one
    struct halves {
        v4f lo, hi;
    };
    // (every function that touches an 8-lane vector is inlined into the AVX2 target,
    // unoptimised builds included)
    using sums = std::conditional_t<wide, v8f, halves>;
    sums step, sum;
    auto set = [&](sums& s, v4f lo, v4f hi) __attribute__((always_inline)) {
        if constexpr (wide)
            s = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        else
            s = {lo, hi};
    };
    // one true division in each lane, as in Tscan (the corners' differences are exact in
    // single precision); a short edge of no rows divides by 1, its steps unused
    const v4f long_step = (b - t) / rows(bot_y - top_y);
    set(step, long_step, (m - t) / rows(mdl_y - top_y));
    set(sum, t, t);
    auto advance = [&]() __attribute__((always_inline)) {
        if constexpr (wide) {
            sum += step;
        } else {
            sum.lo += step.lo;
            sum.hi += step.hi;
        }
    };
    // (x, u, v) of one table's row as 16-bit values; `whole`: in one 8-byte store, whose last
    // two bytes the next row overwrites
    auto entry = [](Tedge& e, v4i c, [[maybe_unused]] bool whole) {
#ifdef __SSE2__
        if (whole) {
            const v8s packed = __builtin_ia32_packssdw128(c, c);  // every value fits 16 bits
            __builtin_memcpy(&e, &packed, 8);
            return;
        }
#endif
        e = {int16_t(c[0]), int16_t(c[1]), int16_t(c[2])};
    };
    auto row = [&](int32_t y, bool whole) __attribute__((always_inline)) {
        v4i l, s;
        if constexpr (wide) {
            sums up = sum;  // a v8f, named so that clang, which never builds it, checks it no more
            __asm__("vroundps $10, %t1, %t0" : "=x"(up) : "x"(up));
            const v8i c = __builtin_convertvector(up, v8i);
            __builtin_memcpy(lanes[y], &c, sizeof c);
            l = __builtin_shufflevector(c, c, 0, 1, 2, 3);
            s = __builtin_shufflevector(c, c, 4, 5, 6, 7);
        } else {
            l = ceilings<false>(sum.lo);
            s = ceilings<false>(sum.hi);
            __builtin_memcpy(lanes[y][0], &l, sizeof l);
            __builtin_memcpy(lanes[y][1], &s, sizeof s);
        }
        entry(Tedge1[y], l, whole);
        entry(Tedge2[y], s, whole);
    };
    int32_t y = top_y;
    for (; y < mdl_y; y++) {
        row(y, true);
        advance();
    }
    if (bot_y > mdl_y) {
        // the lower short edge from the middle corner, the long edge going on
        const v4f lower = (b - m) / rows(bot_y - mdl_y);
        if constexpr (wide)
            set(sum, __builtin_shufflevector(sum, sum, 0, 1, 2, 3), m);
        else
            set(sum, sum.lo, m);
        set(step, long_step, lower);
        for (; y < bot_y; y++) {
            row(y, true);
            advance();
        }
    }
    row(bot_y, false);
    // three rows more for the lanes of a last group that has fewer than four, each the last
    // row drawn again (the bottom row itself is not drawn)
    for (int32_t k = 0; k < 3; k++)
        __builtin_memcpy(lanes[bot_y + k], lanes[bot_y - 1], sizeof lanes[0]);
}

[[gnu::noinline]] void scan_inside(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot,
                                   int32_t (*lanes)[2][4])
{
    scan_rows<false>(top, mdl, bot, lanes);
}

[[gnu::noinline, gnu::target("avx2")]] void scan_inside_avx2(const Tpoint& top,
                                                             const Tpoint& mdl,
                                                             const Tpoint& bot,
                                                             int32_t (*lanes)[2][4])
{
#if defined(__clang__)
    // clang compiles a lambda without the target of the function around it, so no 256-bit
    // operand may appear in one: built with clang (the fuzz build), four lanes each
    scan_rows<false>(top, mdl, bot, lanes);
#else
    scan_rows<true>(top, mdl, bot, lanes);
#endif
}

// Tscan for the lane forms' other triangles, the three edges in Tscan's order: the same
// sums and ceilings, an edge's three side by side in one vector. Rows above the viewport are
// walked in closed form, every edge's at once; rows below it not at all (the filling reads
// rows 0..99 only); the saturating pack keeps a ceiling at the 16-bit limit as edge_value
// does.
template <bool roundps>
[[gnu::always_inline]] inline void scan_clipped(const Tpoint& top, const Tpoint& mdl,
                                                const Tpoint& bot)
{
    [[maybe_unused]] typedef int16_t v8s __attribute__((vector_size(16)));
    const Tpoint* const from[3] = {&top, &top, &mdl};
    const Tpoint* const to[3] = {&bot, &mdl, &bot};
    Tedge* const tables[3] = {Tedge1, Tedge2, Tedge2};
    v4f sum[3], m[3];
    int32_t first[3], last[3];
    // the runs above the viewport: edge e's sums in lanes 4e .. 4e + 2
    float run_s[16] = {}, run_m[16] = {};
    int32_t run_n[16] = {};
    bool runs = false;
    for (int e = 0; e < 3; e++) {
        const Tpoint& i = *from[e];
        const Tpoint& f = *to[e];
        const int32_t dy = int32_t(f.y) - i.y;
        first[e] = i.y;
        last[e] = std::min<int32_t>(f.y, viewport_height - 1);
        if (dy == 0 || last[e] < 0) {
            last[e] = first[e] - 1;  // no row
            continue;
        }
        const v4i start = {i.x, i.tx, i.ty, 0};
        const v4i end = {f.x, f.tx, f.ty, 0};
        // one true division in each lane, as the three of Tscan
        m[e] = __builtin_convertvector(end - start, v4f) / float(dy);
        sum[e] = __builtin_convertvector(start, v4f);
        if (first[e] < 0) {
            for (int l = 0; l < 3; l++)
                run_s[4 * e + l] = sum[e][l], run_m[4 * e + l] = m[e][l], run_n[4 * e + l] = -first[e];
            runs = true;
        }
    }
    if (runs) {
        if constexpr (roundps)
            repeated_sums_avx2(run_s, run_m, run_n);
        else
            repeated_sums(run_s, run_m, run_n);
        for (int e = 0; e < 3; e++)
            if (first[e] < 0 && last[e] >= 0) {
                sum[e] = v4f{run_s[4 * e], run_s[4 * e + 1], run_s[4 * e + 2], 0};
                first[e] = 0;
            }
    }
    for (int e = 0; e < 3; e++)
        for (int32_t y = first[e]; y <= last[e]; y++) {
            const v4i c = ceilings<roundps>(sum[e]);
#ifdef __SSE2__
            const v8s packed = __builtin_ia32_packssdw128(c, c);
            __builtin_memcpy(&tables[e][y], &packed, sizeof(Tedge));
#else
            tables[e][y] = {int16_t(std::clamp(c[0], -32768, 32767)),
                            int16_t(std::clamp(c[1], -32768, 32767)),
                            int16_t(std::clamp(c[2], -32768, 32767))};
#endif
            sum[e] += m[e];
        }
}

void scan_clipped_sse2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot)
{
    scan_clipped<false>(top, mdl, bot);
}

[[gnu::target("avx2")]] void scan_clipped_avx2(const Tpoint& top, const Tpoint& mdl,
                                               const Tpoint& bot)
{
    scan_clipped<true>(top, mdl, bot);
}

// ---- the rows ----

// What the set-up of a group found.
enum class group { in_vectors, empty, one_by_one };

// The set-up of four rows from y0 in vectors, for the lane forms' own case, with the rows'
// left ends in table `left` (0: Tedge1's, 1: Tedge2's). A row of zero width takes over
// another lane's row and draws it again; a group of such rows only is `empty`. Where
// rounding puts a row's ends the other way round, the plain form draws it from the other
// side: then the caller sets the rows up one by one, choosing each row's left end as the
// plain form does (`one_by_one`).
[[gnu::always_inline]] inline group rows_in_vectors(int32_t y0, int32_t left, vf (&sums)[4],
                                                    vi& at, vi& lens)
{
    typedef int32_t v4i __attribute__((vector_size(16)));
    // four rows, (x, u, v, y) each, turned into x, u, v and y of the four rows
    auto columns = [](v4i a, v4i b, v4i c, v4i d, v4i& x, v4i& u, v4i& v, v4i* y) {
        const v4i ab = __builtin_shufflevector(a, b, 0, 4, 1, 5);  // x0 x1 u0 u1
        const v4i cd = __builtin_shufflevector(c, d, 0, 4, 1, 5);
        const v4i ab2 = __builtin_shufflevector(a, b, 2, 6, 3, 7);  // v0 v1 y0 y1
        const v4i cd2 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        x = __builtin_shufflevector(ab, cd, 0, 1, 4, 5);
        u = __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
        v = __builtin_shufflevector(ab2, cd2, 0, 1, 4, 5);
        if (y)
            *y = __builtin_shufflevector(ab2, cd2, 2, 3, 6, 7);
    };
    // each row's left end, and its right end less the left (dx, du, dv); a lane past the last
    // row repeats the last row (the edge walk wrote it there again, its row number too): it
    // stores the same bytes again
    v4i l[L], d[L];
    for (int k = 0; k < L; k++) {
        __builtin_memcpy(&l[k], edge_rows[y0 + k][left], 16);
        __builtin_memcpy(&d[k], edge_rows[y0 + k][1 - left], 16);
        d[k] -= l[k];
    }
    vi lx, lu, lv, y, dx, du, dv;
    columns(l[0], l[1], l[2], l[3], lx, lu, lv, &y);
    columns(d[0], d[1], d[2], d[3], dx, du, dv, nullptr);
    vi dead = dx < 1;
    if (any_lane(dead)) {
        if (any_lane(dx < 0))
            return group::one_by_one;
        // a lane of zero width takes its neighbour's row, then one from the other pair
        auto take = [&](auto pick) {
            lx = dead ? pick(lx) : lx, lu = dead ? pick(lu) : lu, lv = dead ? pick(lv) : lv;
            y = dead ? pick(y) : y, dx = dead ? pick(dx) : dx;
            du = dead ? pick(du) : du, dv = dead ? pick(dv) : dv;
            dead = dx < 1;
        };
        take([](vi v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2); });
        take([](vi v) { return __builtin_shufflevector(v, v, 2, 3, 0, 1); });
        if (any_lane(dead))
            return group::empty;
    }
    const vf fdx = __builtin_convertvector(dx, vf);
    sums[0] = __builtin_convertvector(lu, vf);
    sums[1] = __builtin_convertvector(lv, vf);
    sums[2] = __builtin_convertvector(du, vf) / fdx;  // true divisions, as plain
    sums[3] = __builtin_convertvector(dv, vf) / fdx;
    static_assert(viewport_height == 100, "the byte of a column: x × 100 in shifts");
    at = (lx << 6) + (lx << 5) + (lx << 2) + y;  // SSE2 has no 32-bit multiply
    lens = dx;
    return group::in_vectors;
}

#if !defined(__clang__)
// rows_in_vectors for the AVX2 form: a row of both tables is one 8-lane vector, so the four
// rows turn into x, u, v and y of both sides in one 8-lane transpose (as many shuffles as one
// side's), and the two divisions of each lane are one. The same rows, quotients and results,
// the sums as the drawing takes them: `sums` tx then ty, `steps` mtx then mty. Only inlined
// into the AVX2 target (clang, which compiles the lambdas around it for the baseline, takes
// rows_in_vectors).
template <int left>
[[gnu::always_inline]] inline group rows_in_wide_vectors(int32_t y0, v8f& sums, v8f& steps,
                                                         vi& at, vi& lens)
{
    v8i r[L];
    __builtin_memcpy(&r[0], edge_rows[y0], sizeof r[0]);
    __builtin_memcpy(&r[1], edge_rows[y0 + 1], sizeof r[1]);
    __builtin_memcpy(&r[2], edge_rows[y0 + 2], sizeof r[2]);
    __builtin_memcpy(&r[3], edge_rows[y0 + 3], sizeof r[3]);
    // each half its own table's (x, u, v, y) of four rows turned into x, u, v and y
    const v8i t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const v8i t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const v8i t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const v8i t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const v8i x = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const v8i u = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const v8i v = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    v8i y = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    // the left side's half and the right side's: (u, v) side by side, x in both halves
    constexpr int l = left * 4, r_ = 4 - left * 4;
    v8i luv = __builtin_shufflevector(u, v, l, l + 1, l + 2, l + 3, 8 + l, 9 + l, 10 + l,
                                      11 + l);
    const v8i ruv = __builtin_shufflevector(u, v, r_, r_ + 1, r_ + 2, r_ + 3, 8 + r_, 9 + r_,
                                            10 + r_, 11 + r_);
    v8i lx = __builtin_shufflevector(x, x, l, l + 1, l + 2, l + 3, l, l + 1, l + 2, l + 3);
    const v8i rx = __builtin_shufflevector(x, x, r_, r_ + 1, r_ + 2, r_ + 3, r_, r_ + 1, r_ + 2,
                                           r_ + 3);
    v8i duv = ruv - luv, dx = rx - lx;
    v8i dead = dx < 1;
    // (both halves of dx alike: the low four lanes tell)
    if (any_lane<16>(dead)) {
        if (any_lane<16>(dx < 0))
            return group::one_by_one;
        // a lane of zero width takes its neighbour's row, then one from the other pair (in
        // each half at once; no lambda: clang would compile it for the baseline)
#define Y3D_TAKE(w, ...) w = dead ? __builtin_shufflevector(w, w, __VA_ARGS__) : w
#define Y3D_TAKE_ROW(...)                                                               \
    Y3D_TAKE(lx, __VA_ARGS__), Y3D_TAKE(y, __VA_ARGS__), Y3D_TAKE(dx, __VA_ARGS__);     \
    Y3D_TAKE(luv, __VA_ARGS__), Y3D_TAKE(duv, __VA_ARGS__);                             \
    dead = dx < 1
        Y3D_TAKE_ROW(1, 0, 3, 2, 5, 4, 7, 6);
        Y3D_TAKE_ROW(2, 3, 0, 1, 6, 7, 4, 5);
#undef Y3D_TAKE_ROW
#undef Y3D_TAKE
        if (any_lane<16>(dead))
            return group::empty;
    }
    sums = __builtin_convertvector(luv, v8f);
    steps = __builtin_convertvector(duv, v8f) / __builtin_convertvector(dx, v8f);  // as plain
    const vi x4 = __builtin_shufflevector(lx, lx, 0, 1, 2, 3);
    at = x4 * viewport_height + __builtin_shufflevector(y, y, 0, 1, 2, 3);
    lens = __builtin_shufflevector(dx, dx, 0, 1, 2, 3);
    return group::in_vectors;
}
#endif

// The smallest and the largest lane (row lengths, 0 .. 160), halving the vector. `sse41`:
// the target has 32-bit minima and maxima; without, they are taken in 16 bits, as SSE2 has.
template <bool sse41>
[[gnu::always_inline]] inline void lane_range(vi v, int32_t& lo, int32_t& hi)
{
    if constexpr (sse41) {
        vi a = v, b = v;
        auto fold = [&](vi other_a, vi other_b) {
            a = other_a < a ? other_a : a;
            b = other_b > b ? other_b : b;
        };
        fold(__builtin_shufflevector(a, a, 2, 3, 0, 1), __builtin_shufflevector(b, b, 2, 3, 0, 1));
        fold(__builtin_shufflevector(a, a, 1, 0, 3, 2), __builtin_shufflevector(b, b, 1, 0, 3, 2));
        lo = a[0];
        hi = b[0];
    } else {
        typedef int16_t v8s __attribute__((vector_size(16)));
        v8s a = __builtin_ia32_packssdw128(v, v), b = a;  // lanes 0 1 2 3 0 1 2 3
        auto fold = [&](v8s other_a, v8s other_b) {
            a = other_a < a ? other_a : a;
            b = other_b > b ? other_b : b;
        };
        // lanes 2 3 against 0 1, then lane 1 against lane 0 (shifted down within 32 bits)
        fold(v8s(__builtin_shufflevector(vi(a), vi(a), 1, 0, 1, 0)),
             v8s(__builtin_shufflevector(vi(b), vi(b), 1, 0, 1, 0)));
        fold(v8s(vi(a) >> 16), v8s(vi(b) >> 16));
        lo = a[0];
        hi = b[0];
    }
}

// Whether every texel offset of a row of n pixels from (tx, ty), steps (mtx, mty), lies in
// the table (texture base included). The sums run between their first and their exact last
// value, give or take each add's rounding: at most half an ulp, 2^-24 of the largest value.
[[gnu::always_inline]] inline bool stays_in_table(float tx, float mtx, float ty, float mty,
                                                  int32_t n, int32_t base)
{
    auto ceilings = [n](float s, float m, double& lo, double& hi) {
        const double k = n - 1, end = double(s) + k * double(m);
        const double err = k * std::max(std::fabs(double(s)), std::fabs(end)) * 0x1p-22 + 0x1p-20;
        lo = std::ceil(std::min(double(s), end) - err);
        hi = std::ceil(std::max(double(s), end) + err);
    };
    double ulo, uhi, vlo, vhi;
    ceilings(tx, mtx, ulo, uhi);
    ceilings(ty, mty, vlo, vhi);
    return base + vlo * 64 + ulo >= 0 && base + vhi * 64 + uhi < textable_size;
}

// Where a row of the plain form wraps its texel offset into the table.
inline uint32_t wrapped(int32_t offset)
{
    offset %= textable_size;
    return uint32_t(offset < 0 ? offset + textable_size : offset);
}

// Field l of four unsigned 16-bit fields. `bmi`: the form's target has BMI1, whose bextr
// takes a middle field in one instruction.
template <bool bmi>
[[gnu::always_inline]] inline uint64_t field16(uint64_t q, int l)
{
    if (l == 0)
        return uint16_t(q);
    if (l == 3)
        return q >> 48;
    if constexpr (bmi) {
        uint64_t r;
        const uint64_t control = l == 1 ? 0x1010 : 0x1020;  // 16 bits from bit 16 or 32
        __asm__("bextr %2, %1, %0" : "=r"(r) : "r"(q), "r"(control));
        return r;
    }
    return l == 1 ? uint32_t(q) >> 16 : uint16_t(q >> 32);
}

// The left and right ends of row y: equal columns take Tedge2 as the left end, as the plain
// form does.
struct ends {
    const Tedge &left, &right;
};
[[gnu::always_inline]] inline ends row_ends(int32_t y)
{
    const Tedge& e1 = Tedge1[y];
    const Tedge& e2 = Tedge2[y];
    return e1.x < e2.x ? ends{e1, e2} : ends{e2, e1};
}

// Clipped: the columns of row y drawn, from x0 (its left end, the viewport's left side or
// its limit) for n columns (n ≤ 0: none).
struct drawn {
    int32_t x0, n;
};
[[gnu::always_inline]] inline drawn drawn_columns(int32_t y, int32_t left_x, int32_t right_x,
                                                  const Tspan* limits)
{
    const int32_t from = limits ? std::max<int32_t>(limits[y].left, 0) : 0;
    const int32_t to = limits ? std::min<int32_t>(limits[y].right, viewport_width) : viewport_width;
    const int32_t x0 = std::max<int32_t>(left_x, from);
    return {x0, std::min<int32_t>(right_x, to) - x0};
}

// Clipped: tx and ty at the first drawn column of each row top .. bottom − 1 that starts
// right of its left end, in row_start: its sums run over the columns left out, in closed
// form. Eight rows at a time, their tx in one vector and their ty in another: a vector's
// runs take as long as its longest, and the runs of tx and of ty differ most. `avx2`: the
// form's target.
float row_start[viewport_height][2];

template <bool avx2>
[[gnu::always_inline]] inline void row_starts(int32_t top, int32_t bottom, const Tspan* limits)
{
    float s[16] = {}, m[16] = {};
    int32_t n[16] = {}, rows[8];
    int count = 0;
    auto take = [&] {
        for (int l = count; l < 8; l++)
            n[l] = n[8 + l] = 0;
        if constexpr (avx2)
            repeated_sums_avx2(s, m, n);
        else
            repeated_sums(s, m, n);
        for (int r = 0; r < count; r++)
            row_start[rows[r]][0] = s[r], row_start[rows[r]][1] = s[8 + r];
        count = 0;
    };
    for (int32_t y = top; y < bottom; y++) {
        const ends r = row_ends(y);
        const Tedge &left = r.left, &right = r.right;
        const int32_t dx = int32_t(right.x) - left.x;
        if (dx == 0)
            continue;  // a row of zero width draws nothing
        const drawn d = drawn_columns(y, left.x, right.x, limits);
        if (d.n <= 0 || d.x0 == left.x)
            continue;  // not drawn, or drawn from its own left end
        // the steps as the row's set-up divides them
        const float fdx = float(dx);
        s[count] = left.u, m[count] = float(int32_t(right.u) - left.u) / fdx;
        s[8 + count] = left.v, m[8 + count] = float(int32_t(right.v) - left.v) / fdx;
        n[count] = n[8 + count] = d.x0 - left.x;
        rows[count++] = y;
        if (count == 8)
            take();
    }
    if (count > 0)
        take();
}

// Rows top .. bottom − 1, four at a time. `clipped`: any triangle, rows already limited to the
// viewport's; a row starts at column 0 at the latest, its sums advanced over the columns
// left of it (in closed form, as the plain form does), ends at column 160 at the latest,
// and a texel offset outside the table wraps as the plain form wraps it; `limits`, where
// given, narrow each row further. Otherwise every texel lies in the triangle's own texture
// (see `offsets`), and `left_side` is the table on the triangle's left (rows_in_vectors).
// `roundps`: the form's target has SSE4.1, whose roundps takes the ceilings.
template <bool clipped, bool roundps = false>
[[gnu::always_inline]] inline void fill(int32_t top, int32_t bottom, int16_t txn,
                                        const Tspan* limits = nullptr, int32_t left_side = 1)
{
    const int32_t tex_base = (int32_t(txn) - 1) * texture_size;
    // the lane forms' own case reads through the texture's start
    const uint8_t* const texture = textable + (clipped ? 0 : tex_base);

    if constexpr (clipped)
        row_starts<roundps>(top, bottom, limits);
    // a top corner alone on its row starts with a row of zero width: passed over here, it
    // leaves the groups below it whole
    if (!clipped && top < bottom && edge_rows[top][0][0] == edge_rows[top][1][0])
        top++;

#if !defined(__clang__)
    constexpr bool wide = roundps;  // tx and ty side by side in 8 lanes (the AVX2 form)
#else
    constexpr bool wide = false;
#endif
    // The AVX2 form sets every group of its own case up before it draws any. A set-up is a
    // chain of dependent steps (the rows' loads, the transpose, the divisions, the lanes'
    // range); taken all at once, the chains of the groups overlap one another, where each
    // would otherwise start only when the drawing before it has left its last loop. (The
    // SSE2 form, with more instructions a column, gained nothing from it on the cube's
    // triangles and lost 3 % on the random ones: it sets each group up in turn.)
    struct set_group {
        vf sums[4];  // tx, ty, mtx, mty (the AVX2 form: tx and ty, then their steps)
        vi at, lens;
        int32_t shortest, longest;
        group kind;
    };
    auto set_up_group = [&](int32_t first, set_group& g) __attribute__((always_inline)) {
#if !defined(__clang__)
        if constexpr (wide) {
            v8f s{}, m{};
            g.kind = left_side ? rows_in_wide_vectors<1>(first, s, m, g.at, g.lens)
                               : rows_in_wide_vectors<0>(first, s, m, g.at, g.lens);
            __builtin_memcpy(&g.sums[0], &s, sizeof s);
            __builtin_memcpy(&g.sums[2], &m, sizeof m);
        } else
#endif
            g.kind = rows_in_vectors(first, left_side, g.sums, g.at, g.lens);
        lane_range<roundps>(g.lens, g.shortest, g.longest);
    };
    constexpr bool ahead = wide && !clipped;
    set_group groups[ahead ? viewport_height / L + 1 : 1];  // (rows inside the viewport only)
    if constexpr (ahead)
        for (int32_t first = top, gi = 0; first < bottom; first += L, gi++)
            set_up_group(first, groups[gi]);

    for (int32_t first = top, gi = 0; first < bottom; first += L, gi++) {
        // Clipped, the last group moves up to end on the last row (rows drawn twice get the
        // same bytes twice); otherwise its lanes past the last row repeat that row, whose
        // stores cost nothing more.
        const int32_t y0 = clipped ? std::max(top, std::min(first, bottom - L)) : first;
        vf tx, ty, mtx, mty;
        vi vto, lens;
        alignas(32) int32_t at[L], len[L];
        int32_t longest = 0, shortest = INT32_MAX;
        bool may_wrap = clipped;  // whether a texel offset of the group can leave the table
#if !defined(__clang__)
        [[maybe_unused]] v8f wide_sums, wide_steps;
#endif
        set_group& g = groups[ahead ? gi : 0];
        if constexpr (!clipped && !ahead)
            set_up_group(first, g);
        const group set_up = clipped ? group::one_by_one : g.kind;
        if (set_up == group::empty)
            continue;
        if (set_up == group::in_vectors) {
#if !defined(__clang__)
            if constexpr (wide) {
                __builtin_memcpy(&wide_sums, &g.sums[0], sizeof wide_sums);
                __builtin_memcpy(&wide_steps, &g.sums[2], sizeof wide_steps);
            } else
#endif
                tx = g.sums[0], ty = g.sums[1], mtx = g.sums[2], mty = g.sums[3];
            vto = g.at, lens = g.lens;
            shortest = g.shortest, longest = g.longest;
            // (read back from the set-up's stores, not taken out of the vectors)
            __builtin_memcpy(at, &g.at, sizeof at);
            __builtin_memcpy(len, &g.lens, sizeof len);
        } else {
            alignas(32) float tx0[L], ty0[L], dtx[L], dty[L], dxs[L];
            bool own[L];  // false: a lane that repeats another lane's row
            int32_t source = -1;
            for (int l = 0; l < L; l++) {
                const int32_t y = y0 + l;
                own[l] = false;
                len[l] = 0;
                if (y >= bottom)
                    continue;
                const ends r = row_ends(y);
                const Tedge &left = r.left, &right = r.right;
                const int32_t dx = int32_t(right.x) - left.x;
                if (dx == 0)
                    continue;  // a row of zero width draws nothing
                int32_t x0 = left.x, n = dx;
                tx0[l] = left.u;
                ty0[l] = left.v;
                dtx[l] = float(int32_t(right.u) - left.u);
                dty[l] = float(int32_t(right.v) - left.v);
                dxs[l] = float(dx);
                if (clipped) {
                    const drawn d = drawn_columns(y, left.x, right.x, limits);
                    x0 = d.x0, n = d.n;
                    if (n <= 0)
                        continue;  // nothing of the row shows
                    // the steps now, for the columns left of the viewport; the vector division
                    // below gives the same quotients
                    dtx[l] = dtx[l] / dxs[l];
                    dty[l] = dty[l] / dxs[l];
                    dxs[l] = 1.0f;
                    if (x0 > left.x) {  // its sums at x0, taken before the groups
                        tx0[l] = row_start[y][0];
                        ty0[l] = row_start[y][1];
                    }
                }
                own[l] = true;
                len[l] = n;
                at[l] = x0 * viewport_height + y;
                longest = std::max(longest, n);
                shortest = std::min(shortest, n);
                source = l;
            }
            if (source < 0)
                continue;
            if (clipped) {
                may_wrap = false;
                for (int l = 0; l < L; l++)
                    may_wrap = may_wrap ||
                               (own[l] && !stays_in_table(tx0[l], dtx[l], ty0[l], dty[l], len[l], tex_base));
            }
            // a lane without a row of its own draws one of the others again
            for (int l = 0; l < L; l++)
                if (!own[l]) {
                    tx0[l] = tx0[source], ty0[l] = ty0[source];
                    dtx[l] = dtx[source], dty[l] = dty[source], dxs[l] = dxs[source];
                    at[l] = at[source];
                    len[l] = len[source];
                }
            vf vdx;
            __builtin_memcpy(&lens, len, sizeof lens);
            __builtin_memcpy(&tx, tx0, sizeof tx);
            __builtin_memcpy(&ty, ty0, sizeof ty);
            __builtin_memcpy(&mtx, dtx, sizeof mtx);
            __builtin_memcpy(&mty, dty, sizeof mty);
            __builtin_memcpy(&vdx, dxs, sizeof vdx);
            __builtin_memcpy(&vto, at, sizeof vto);
            mtx = mtx / vdx;  // a true division in every lane, as the plain form divides
            mty = mty / vdx;
#if !defined(__clang__)
            if constexpr (wide) {
                wide_sums = __builtin_shufflevector(tx, ty, 0, 1, 2, 3, 4, 5, 6, 7);
                wide_steps = __builtin_shufflevector(mtx, mty, 0, 1, 2, 3, 4, 5, 6, 7);
            }
#endif
        }

        // The texel offsets of one column. In the lane forms' own case every sum on a row
        // lies between the row's end values, and each of those between two corners' (0..63):
        // short of its far end a sum trails it by at least 1/160, far more than its rounding
        // (under 2^-18 an add), so no ceiling passes 63 and no offset leaves the texture.
        // Clipped, an offset can be anywhere, and `texels` wraps it.
        auto offsets = [&] {
            vi ofs;
            if constexpr (roundps)
                ofs = Y3D_CEIL_ROUNDPS(ty) * 64 + Y3D_CEIL_ROUNDPS(tx);
            else
                ofs = Y3D_CEIL_LANES(ty) * 64 + Y3D_CEIL_LANES(tx);
            if (clipped)
                ofs += tex_base;
            return ofs;
        };
        auto texels = [&](vi& stash) {
            const vi ofs = offsets();
            stash = ofs;
            __asm__("" : "+m"(stash));
            if (clipped) {
                const vi outside = (ofs < 0) | (ofs >= textable_size);
                if (any_lane(outside)) {
                    auto* o = reinterpret_cast<uint32_t*>(&stash);
                    for (int l = 0; l < L; l++)
                        o[l] = wrapped(int32_t(o[l]));
                }
            }
        };

        // Up to the shortest row every lane is drawing: each stores through its own
        // start, a column further each step.
        uint8_t* const base = Virtual;
        uint8_t* row[L];
        for (int l = 0; l < L; l++)
            row[l] = base + at[l];
        vi stash = vi{} + 0;
        // Four lanes: every offset once wrapped (0 .. 24575) and every byte of Virtual fits
        // 16 bits, so a column's offsets and destinations travel packed in general registers
        // (a store to read back from stalls on its forwarding).
        typedef int16_t v8s __attribute__((vector_size(16)));
        auto column_offsets = [&] {
            if (!clipped)
                return offsets();
            texels(stash);  // clipped: wrapped lane by lane where needed
            return stash;
        };
        vi last = stash;  // the offsets of the last column drawn
        // one pointer down the first lane's row, the others at fixed distances from it
        uint8_t* const end = row[0] + shortest * viewport_height;
        intptr_t apart[L];
        for (int l = 0; l < L; l++)
            apart[l] = row[l] - row[0];
        // `next_offsets`: the column's texel offsets from the sums; `advance`: one add to
        // every sum.
        // A column's texels from its offsets, each stored through its lane's pointer (`to`
        // null) or at its lane's byte of Virtual in `to`. With AVX2 the lanes travel as
        // 16-bit fields, bextr taking the middle ones; with SSE2 alone as 32-bit halves of
        // two quadwords, fewer instructions to reach than 16-bit fields without bextr.
        auto store_column = [&](vi ofs, uint8_t* at, const vi* to) __attribute__((always_inline)) {
            if constexpr (roundps) {
                const v8s p = __builtin_ia32_packssdw128(ofs, to ? *to : ofs);
                uint64_t q[2];
                __builtin_memcpy(q, &p, sizeof q);
                for (int l = 0; l < L; l++) {
                    const uint8_t texel = texture[field16<roundps>(q[0], l)];
                    if (to)
                        base[field16<roundps>(q[1], l)] = texel;
                    else
                        at[apart[l]] = texel;
                }
            } else {
                uint64_t q[2], d[2];
                __builtin_memcpy(q, &ofs, sizeof q);
                if (to)
                    __builtin_memcpy(d, to, sizeof d);
                for (int l = 0; l < L; l++) {
                    const uint8_t texel = texture[uint32_t(q[l / 2] >> (l % 2 * 32))];
                    if (to)
                        base[uint32_t(d[l / 2] >> (l % 2 * 32))] = texel;
                    else
                        at[apart[l]] = texel;
                }
            }
        };
        // `next_offsets`: the column's texel offsets from the sums; `advance`: one add to
        // every sum.
        auto draw = [&](auto&& next_offsets, auto&& advance) __attribute__((always_inline)) {
            for (uint8_t* at = row[0]; at != end; at += viewport_height) {
                last = next_offsets();
                store_column(last, at, nullptr);
                advance();
            }
            // Then a lane whose row has ended stays on its last pixel and stores the same
            // texel there again, so that no lane needs a test of its own.
            vi k = vi{} + shortest;
            vi to = vto + (shortest - 1) * viewport_height + (viewport_height & (k < lens));
            vi ofs = last;
            for (int32_t c = shortest; c < longest; c++) {
                const vi live = k < lens;
                ofs = (next_offsets() & live) | (ofs & ~live);
                store_column(ofs, nullptr, &to);
                advance();
                k += 1;
                to += viewport_height & (k < lens);
            }
        };
        // clang compiles a lambda without the target of the function around it, so no
        // 256-bit operand may appear in one: built with clang (the fuzz build), the AVX2
        // form keeps its sums in four lanes.
        auto four_lane_sums = [&] {
            tx += mtx;
            ty += mty;
        };
#if !defined(__clang__)
        if constexpr (roundps) {
            // tx and ty of the four rows in one 8-lane vector: one add, one rounding and one
            // conversion for both, each lane still its own sequential sum (every function
            // that touches it is inlined into the AVX2 target, unoptimised builds included);
            // clipped, where no offset of the group leaves the table
            if (!may_wrap) {
            v8f s = wide_sums;
            const v8f m = wide_steps;
            draw(
                [&]() __attribute__((always_inline)) {
                    v8f up = s;
                    __asm__("vroundps $10, %t1, %t0" : "=x"(up) : "x"(up));
                    const v8i both = __builtin_convertvector(up, v8i);
                    const vi lo = __builtin_shufflevector(both, both, 0, 1, 2, 3);
                    vi hi;
                    __asm__("vextracti128 $1, %t1, %x0" : "=x"(hi) : "x"(both));
                    return (hi << 6) + lo + (clipped ? tex_base : 0);
                },
                [&]() __attribute__((always_inline)) { s += m; });
            continue;
            }
        }
#endif
        if (may_wrap)
            draw([&] { return column_offsets(); }, four_lane_sums);
        else
            draw([&] { return offsets(); }, four_lane_sums);
    }
}

#undef Y3D_CEIL_LANES
#undef Y3D_CEIL_ROUNDPS

}  // namespace

namespace {

// The long edge (Tedge1) is the left side where the middle corner lies right of it.
int32_t left_side(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot)
{
    const int32_t right_of_long = (int32_t(mdl.x) - top.x) * (bot.y - top.y) -
                                  (int32_t(bot.x) - top.x) * (mdl.y - top.y);
    return right_of_long > 0 ? 0 : 1;
}

}  // namespace

// The walk and the rows as functions of their own: inlined into one, both forms ran a few
// per cent slower (measured on AMD Zen 3).
[[gnu::noinline]] void fill_sse2(int32_t top, int32_t bottom, int16_t txn, int32_t left)
{
    fill<false>(top, bottom, txn, nullptr, left);
}

void draw_inside_sse2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn)
{
    scan_inside(top, mdl, bot, edge_rows);
    fill_sse2(top.y, bot.y, txn, left_side(top, mdl, bot));
}

[[gnu::noinline, gnu::target("avx2,bmi")]] void fill_avx2(int32_t top, int32_t bottom,
                                                           int16_t txn, int32_t left)
{
    fill<false, true>(top, bottom, txn, nullptr, left);
}

void draw_inside_avx2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn)
{
    scan_inside_avx2(top, mdl, bot, edge_rows);
    fill_avx2(top.y, bot.y, txn, left_side(top, mdl, bot));
}

// Rows of few texels go as spans of one texel (tpoly_spans.h), the others in lanes.
void draw_clipped_sse2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn,
                       const Tspan* limits)
{
    scan_clipped_sse2(top, mdl, bot);
    const int32_t first = std::max<int32_t>(top.y, 0);
    const int32_t end = std::min<int32_t>(bot.y, viewport_height);
    if (const Tspan* rest = tpoly_spans::fill_few(first, end, txn, limits, false))
        fill<true>(first, end, txn, rest);
}

[[gnu::target("avx2,bmi")]] void draw_clipped_avx2(const Tpoint& top, const Tpoint& mdl,
                                                   const Tpoint& bot, int16_t txn,
                                                   const Tspan* limits)
{
    scan_clipped_avx2(top, mdl, bot);
    const int32_t first = std::max<int32_t>(top.y, 0);
    const int32_t end = std::min<int32_t>(bot.y, viewport_height);
    if (const Tspan* rest = tpoly_spans::fill_few(first, end, txn, limits, true))
        fill<true, true>(first, end, txn, rest);
}

bool have_sse2()
{
    return true;  // every x86-64
}

bool have_avx2()
{
    // AVX2 needs the processor's flag and the system's saving of the YMM registers (XGETBV)
    unsigned a, b, c, d;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
    const bool osxsave = c & (1u << 27), avx = c & (1u << 28);
    if (!osxsave || !avx)
        return false;
    unsigned xcr0_lo, xcr0_hi;
    __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
    if ((xcr0_lo & 6u) != 6u)
        return false;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0), "c"(0));
    if (a < 7)
        return false;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
    return (b & (1u << 5)) && (b & (1u << 3));  // AVX2, and BMI1 for bextr
}

#else  // other processors draw with the scalar form

void draw_inside_sse2(const Tpoint&, const Tpoint&, const Tpoint&, int16_t) {}
void draw_inside_avx2(const Tpoint&, const Tpoint&, const Tpoint&, int16_t) {}
void draw_clipped_sse2(const Tpoint&, const Tpoint&, const Tpoint&, int16_t, const Tspan*) {}
void draw_clipped_avx2(const Tpoint&, const Tpoint&, const Tpoint&, int16_t, const Tspan*) {}
bool have_sse2() { return false; }
bool have_avx2() { return false; }

#endif

}  // namespace tpoly_lanes
