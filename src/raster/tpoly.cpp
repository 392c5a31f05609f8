// tpoly.cpp -- affine textured triangles into Virtual: Tscan walks edges, Tpoly fills rows
//
// Every running value is a single-precision sum, one addition per row or per pixel, and
// ceil sees that value: the pixels depend on each rounding, so nothing here is reordered,
// fused or turned into fixed point. A single-precision add or divide gives the same bits as
// the double one rounded to single, so the arithmetic stays in float.
#include "raster/tpoly.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "raster/buffers.h"
#include "raster/tpoly_lanes.h"
#include "raster/tpoly_spans.h"
#include "raster/tpoly_sums.h"

Tedge Tedge1[tedge_rows];
Tedge Tedge2[tedge_rows];
Tpoint tp[3];

namespace {

constexpr int32_t textable_size = texture_count * texture_size;

// A table entry keeps 16 bits; a ceiling carried past them by the sums stays at the limit.
int16_t edge_value(float running)
{
    double c = std::ceil(double(running));
    return int16_t(std::clamp(c, -32768.0, 32767.0));
}

// Inside the table the texel is read where it lies; outside, where it wraps into it.
int32_t texel_index(int32_t offset)
{
    if (offset >= 0 && offset < textable_size)
        return offset;
    offset %= textable_size;
    return offset < 0 ? offset + textable_size : offset;
}

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

// The ceilings of four sums, exactly, for sums well inside 32 bits: truncated, then one up
// where that fell below. `roundps`: inlined into an AVX target, whose vroundps takes them.
template <bool roundps>
[[gnu::always_inline]] inline v4i ceilings(v4f s)
{
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (roundps) {
        __asm__("vroundps $10, %1, %0" : "=x"(s) : "x"(s));
        return __builtin_convertvector(s, v4i);
    }
#endif
    const v4i t = __builtin_convertvector(s, v4i);
    return t - (__builtin_convertvector(t, v4f) < s);
}

// Tscan's walk of an edge from row y: N sums from the corner, one add each a row. Rows above
// `first` are walked for their sums only, in closed form; rows first .. last go to `store`
// with their sums.
template <int N, typename Store>
void walk_edge(float (&sum)[N], const float (&step)[N], int32_t y, int32_t first, int32_t last,
               Store&& store)
{
    static_assert(N <= 8, "one set of runs");
    if (y < first) {
        const int32_t above = std::min<int32_t>(last + 1, first) - y;
        float run_s[8] = {}, run_m[8] = {};
        int32_t run_n[8] = {};
        for (int k = 0; k < N; k++)
            run_s[k] = sum[k], run_m[k] = step[k], run_n[k] = above;
        repeated_sums(run_s, run_m, run_n);
        for (int k = 0; k < N; k++)
            sum[k] = run_s[k];
        y += above;
    }
    for (; y <= last; y++) {
        store(y, sum);
        for (int k = 0; k < N; k++)
            sum[k] += step[k];
    }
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
    typedef float v8f __attribute__((vector_size(32)));
    typedef int32_t v8i __attribute__((vector_size(32)));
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
#if defined(__x86_64__) || defined(__i386__)
            __asm__("vroundps $10, %t1, %t0" : "=x"(up) : "x"(up));
#else
            static_assert(!wide, "the eight lanes take their ceilings with vroundps");
#endif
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

void scan_inside(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int32_t (*lanes)[2][4])
{
    scan_rows<false>(top, mdl, bot, lanes);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void scan_inside_avx2(const Tpoint& top, const Tpoint& mdl,
                                              const Tpoint& bot, int32_t (*lanes)[2][4])
{
#if defined(__clang__)
    // clang compiles a lambda without the target of the function around it, so no 256-bit
    // operand may appear in one: built with clang (the fuzz build), four lanes each
    scan_rows<false>(top, mdl, bot, lanes);
#else
    scan_rows<true>(top, mdl, bot, lanes);
#endif
}
#else
void scan_inside_avx2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot,
                      int32_t (*lanes)[2][4])
{
    scan_rows<false>(top, mdl, bot, lanes);
}
#endif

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

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void scan_clipped_avx2(const Tpoint& top, const Tpoint& mdl,
                                               const Tpoint& bot)
{
    scan_clipped<true>(top, mdl, bot);
}
#else
void scan_clipped_avx2(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot)
{
    scan_clipped<false>(top, mdl, bot);
}
#endif

// Every corner in the viewport and in its texture, a texture of the table: the lane forms'
// case, in which no row needs clipping, wrapping or a 16-bit guard.
bool inside(const Tpoint (&c)[3], int16_t txn)
{
    bool in = txn >= 1 && txn <= texture_count;
    for (const Tpoint& p : c)
        in = in && p.x >= 0 && p.x < viewport_width && p.y >= 0 && p.y < viewport_height &&
             p.tx >= 0 && p.tx < 64 && p.ty >= 0 && p.ty < 64;
    return in;
}

// The plain rows: any triangle, clipped to the viewport (and to `limits`, where given),
// wrapped into the table.
void fill_plain(const Tpoint& top, const Tpoint& bot, int16_t txn, const Tspan* limits)
{
    // Rows from the top corner's up to, not including, the bottom corner's; a row runs from
    // the left end's column up to, not including, the right end's. Rows outside the
    // viewport are passed over whole (no sum runs from row to row); on a row, columns left
    // of it still advance the sums (in closed form), and the row stops at its right side.
    const int32_t tex_base = (int32_t(txn) - 1) * texture_size;
    const int32_t row_end = std::min<int32_t>(bot.y, viewport_height);
    for (int32_t y = std::max<int32_t>(top.y, 0); y < row_end; y++) {
        const Tedge& e1 = Tedge1[y];
        const Tedge& e2 = Tedge2[y];
        const Tedge& left = e1.x < e2.x ? e1 : e2;
        const Tedge& right = e1.x < e2.x ? e2 : e1;

        const float dx = float(int32_t(right.x) - left.x);
        const float dtx = float(int32_t(right.u) - left.u);
        const float dty = float(int32_t(right.v) - left.v);
        if (dx == 0)
            continue;
        const float mtx = dtx / dx, mty = dty / dx;
        float tx = left.u, ty = left.v;

        int32_t x = left.x;
        const int32_t xf = right.x;
        const int32_t from = limits ? std::max<int32_t>(limits[y].left, 0) : 0;
        const int32_t to = limits ? std::min<int32_t>(limits[y].right, viewport_width)
                                  : viewport_width;
        if (xf <= from || from >= to)
            continue;  // nothing of the row shows: its sums need not run
        if (x < from) {
            float run_s[8] = {tx, ty}, run_m[8] = {mtx, mty};
            const int32_t run_n[8] = {from - x, from - x};
            repeated_sums(run_s, run_m, run_n);
            tx = run_s[0], ty = run_s[1];
            x = from;
        }
        const int32_t col_end = std::min<int32_t>(xf, to);
        for (; x < col_end; x++) {
            const int32_t ofs = int32_t(std::ceil(double(ty))) * 64 + int32_t(std::ceil(double(tx)));
            Virtual[x * viewport_height + y] = textable[texel_index(tex_base + ofs)];
            tx += mtx;
            ty += mty;
        }
    }
}

#ifdef Y3D_TPOLY_PLAIN
constexpr bool lanes_built = false;  // the build option keeps every triangle plain
#else
constexpr bool lanes_built = true;
#endif

// The widest form this machine runs: both lane forms take four rows a step, the AVX2 one
// with fewer instructions (three-operand forms, vroundps for the ceilings).
tpoly_form default_form()
{
    if (lanes_built && tpoly_lanes::have_avx2())
        return tpoly_form::avx2;
    if (lanes_built && tpoly_lanes::have_sse2())
        return tpoly_form::sse2;
    return tpoly_form::plain;
}

tpoly_form current_form = default_form();

}  // namespace

void Tscan(int16_t xi, int16_t yi, int16_t txi, int16_t tyi, int16_t xf, int16_t yf,
           int16_t txf, int16_t tyf, int16_t e)
{
    // differences taken wider than 16 bits: an edge may span the whole 16-bit range
    const float dy = float(int32_t(yf) - yi);
    const float dx = float(int32_t(xf) - xi);
    const float dtx = float(int32_t(txf) - txi);
    const float dty = float(int32_t(tyf) - tyi);
    if (dy == 0)
        return;  // a horizontal edge writes no row
    Tedge* table = e == 1 ? Tedge1 : Tedge2;

    float sum[3] = {float(xi), float(txi), float(tyi)};
    const float step[3] = {dx / dy, dtx / dy, dty / dy};
    // rows above the table are walked for their sums only; below the table it can stop
    walk_edge(sum, step, yi, 0, std::min<int32_t>(yf, tedge_rows - 1),
              [table](int32_t y, const float (&s)[3]) {
                  table[y] = {edge_value(s[0]), edge_value(s[1]), edge_value(s[2])};
              });
}

const char* tpoly_form_name(tpoly_form form)
{
    switch (form) {
    case tpoly_form::plain: return "plain";
    case tpoly_form::sse2: return "sse2";
    case tpoly_form::avx2: return "avx2";
    }
    return "?";
}

bool tpoly_form_available(tpoly_form form)
{
    switch (form) {
    case tpoly_form::plain: return true;
    case tpoly_form::sse2: return lanes_built && tpoly_lanes::have_sse2();
    case tpoly_form::avx2: return lanes_built && tpoly_lanes::have_avx2();
    }
    return false;
}

tpoly_form tpoly_current_form()
{
    return current_form;
}

bool tpoly_use_form(tpoly_form form)
{
    if (!tpoly_form_available(form))
        return false;
    current_form = form;
    return true;
}

namespace {

// The top, middle and bottom corner of three
struct ranked {
    int16_t min, mid, max;
};

// Corners ranked by row: corner 1 is the candidate on a tie; corner 2 replaces it only when
// strictly beyond.
ranked rank_corners(const Tpoint (&c)[3])
{
    int16_t min = c[0].y < c[1].y ? 0 : 1;
    if (c[min].y > c[2].y)
        min = 2;
    int16_t max = c[0].y > c[1].y ? 0 : 1;
    if (c[max].y < c[2].y)
        max = 2;
    return {min, int16_t(3 - min - max), max};
}

// The long edge into Tedge1, the two short ones into Tedge2.
void scan_edges(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot)
{
    Tscan(top.x, top.y, top.tx, top.ty, bot.x, bot.y, bot.tx, bot.ty, 1);
    Tscan(top.x, top.y, top.tx, top.ty, mdl.x, mdl.y, mdl.tx, mdl.ty, 2);
    Tscan(mdl.x, mdl.y, mdl.tx, mdl.ty, bot.x, bot.y, bot.tx, bot.ty, 2);
}

// Tpoly in `form`; with `limits`, every row through the clipped rows, held to its limits.
// Inlined into both callers: a call more costs a triangle about 1 % of its time.
[[gnu::always_inline]] inline void draw(tpoly_form form, const Tspan* limits, const Tpoint& c1,
                                        const Tpoint& c2, const Tpoint& c3, int16_t txn)
{
    tp[0] = c1;
    tp[1] = c2;
    tp[2] = c3;
    const ranked r = rank_corners(tp);
    const Tpoint& top = tp[r.min];
    const Tpoint& mdl = tp[r.mid];
    const Tpoint& bot = tp[r.max];
    if (form == tpoly_form::plain) {
        scan_edges(top, mdl, bot);
        fill_plain(top, bot, txn, limits);
        return;
    }
    if (limits || !inside(tp, txn)) {
        const int32_t first = std::max<int32_t>(top.y, 0);
        const int32_t end = std::min<int32_t>(bot.y, viewport_height);
        if (first >= end)
            return;  // no row in the viewport: no edge need be walked
        // rows of few texels as spans of one; the others in lanes
        if (form == tpoly_form::avx2) {
            scan_clipped_avx2(top, mdl, bot);
            if (const Tspan* rest = tpoly_spans::fill_few(first, end, txn, limits, true))
                tpoly_lanes::fill_clipped_avx2(first, end, txn, rest);
        } else {
            scan_clipped_sse2(top, mdl, bot);
            if (const Tspan* rest = tpoly_spans::fill_few(first, end, txn, limits, false))
                tpoly_lanes::fill_clipped_sse2(first, end, txn, rest);
        }
        return;
    }
    // the long edge (Tedge1) is the left side where the middle corner lies right of it
    const int32_t right_of_long = (int32_t(mdl.x) - top.x) * (bot.y - top.y) -
                                  (int32_t(bot.x) - top.x) * (mdl.y - top.y);
    const int32_t left = right_of_long > 0 ? 0 : 1;
    if (form == tpoly_form::avx2) {
        scan_inside_avx2(top, mdl, bot, tpoly_lanes::edge_rows);
        tpoly_lanes::fill_avx2(top.y, bot.y, txn, left);
    } else {
        scan_inside(top, mdl, bot, tpoly_lanes::edge_rows);
        tpoly_lanes::fill_sse2(top.y, bot.y, txn, left);
    }
}

}  // namespace

void Tpoly_form(tpoly_form form, int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2,
                int16_t y2, int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3,
                int16_t ty3, int16_t txn)
{
    draw(form, nullptr, {x1, y1, tx1, ty1}, {x2, y2, tx2, ty2}, {x3, y3, tx3, ty3}, txn);
}

void Tpoly(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
           int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
           int16_t txn)
{
    Tpoly_form(current_form, x1, y1, tx1, ty1, x2, y2, tx2, ty2, x3, y3, tx3, ty3, txn);
}

void Tpoly_limited(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
                   int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
                   int16_t txn, const Tspan (&limits)[viewport_height])
{
    draw(current_form, limits, {x1, y1, tx1, ty1}, {x2, y2, tx2, ty2}, {x3, y3, tx3, ty3}, txn);
}

namespace {

// Tscan's columns alone, as it stores them on rows first .. end − 1 (the rows above are
// walked for their sums only, in closed form as Tscan walks them).
void scan_columns(const Tpoint& i, const Tpoint& f, int32_t first, int32_t end, int16_t* column)
{
    if (f.y == i.y)
        return;
    float sum[1] = {float(i.x)};
    const float step[1] = {float(int32_t(f.x) - i.x) / float(int32_t(f.y) - i.y)};
    walk_edge(sum, step, i.y, first, std::min<int32_t>(f.y, end - 1),
              [column](int32_t y, const float (&s)[1]) { column[y] = edge_value(s[0]); });
}

}  // namespace

void Tpoly_runs(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                Tspan (&runs)[viewport_height])
{
    // ranked as Tpoly ranks them, without touching its corners in tp
    const Tpoint c[3] = {{x1, y1, 0, 0}, {x2, y2, 0, 0}, {x3, y3, 0, 0}};
    const ranked r = rank_corners(c);
    const Tpoint &top = c[r.min], &mdl = c[r.mid], &bot = c[r.max];
    const int32_t first = std::max<int32_t>(top.y, 0);
    const int32_t end = std::min<int32_t>(bot.y, viewport_height);
    // the long edge's columns, and the short edges' in Tscan's order
    int16_t long_edge[viewport_height], short_edges[viewport_height];
    scan_columns(top, bot, first, end, long_edge);
    scan_columns(top, mdl, first, end, short_edges);
    scan_columns(mdl, bot, first, end, short_edges);
    for (int32_t y = 0; y < viewport_height; y++) {
        runs[y] = {0, 0};
        if (y < first || y >= end)
            continue;
        // the left and right ends as the rows take them; equal columns draw nothing
        const int16_t a = long_edge[y], b = short_edges[y];
        const int16_t left = a < b ? a : b, right = a < b ? b : a;
        runs[y] = {int16_t(std::max<int16_t>(left, 0)),
                   int16_t(std::min<int16_t>(right, viewport_width))};
    }
}
