// tpoly_forms.cpp -- which form draws Tpoly's triangles, the scalar form, and the port's
// entry points: the rows' runs, and a triangle drawn within limits
//
// The scalar form is the plain one with its clipping taken short: rows above the edge
// tables and columns left of the viewport advance their sums in closed form
// (repeated_sums, bit for bit the one-add loop), rows below the viewport are not walked.
#include "raster/tpoly_forms.h"

#include <algorithm>
#include <cmath>

#include "raster/buffers.h"
#include "raster/tpoly_lanes.h"
#include "raster/tpoly_sums.h"
#include "raster/tpoly_tables.h"

namespace {

// An edge's walk from row y: N sums from the corner, one add each a row. Rows above `first`
// are walked for their sums only, in closed form; rows first .. last go to `store` with
// their sums.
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

// Tscan's walk of one edge into `table`, rows 0 .. last only.
void scan_scalar(const Tpoint& i, const Tpoint& f, Tedge* table, int32_t last)
{
    if (f.y == i.y)
        return;  // a horizontal edge writes no row
    const float dy = float(int32_t(f.y) - i.y);
    float sum[3] = {float(i.x), float(i.tx), float(i.ty)};
    const float step[3] = {float(int32_t(f.x) - i.x) / dy, float(int32_t(f.tx) - i.tx) / dy,
                           float(int32_t(f.ty) - i.ty) / dy};
    walk_edge(sum, step, i.y, 0, std::min<int32_t>(f.y, last),
              [table](int32_t y, const float(&s)[3]) {
                  table[y] = {ceil_to_int16(s[0]), ceil_to_int16(s[1]), ceil_to_int16(s[2])};
              });
}

// The scalar form's rows: any triangle, clipped to the viewport (and to `limits`, where
// given), wrapped into the table. `whole`: the edges walked over every row of the tables, as
// Tscan stores them (otherwise over the viewport's rows only, which the rows read).
void draw_scalar(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn,
                 const Tspan* limits, bool whole)
{
    const int32_t last = (whole ? tedge_rows : viewport_height) - 1;
    scan_scalar(top, bot, Tedge1, last);
    scan_scalar(top, mdl, Tedge2, last);
    scan_scalar(mdl, bot, Tedge2, last);

    // Rows outside the viewport are passed over whole (no sum runs from row to row); on a
    // row, columns left of it advance the sums in closed form, and the row stops at its
    // right side.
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
            const int32_t ofs = int32_t(std::ceil(double(ty))) * 64 +
                                int32_t(std::ceil(double(tx)));
            Virtual[x * viewport_height + y] = textable[texel_index(tex_base + ofs)];
            tx += mtx;
            ty += mty;
        }
    }
}

// Every corner in the viewport and in its texture, a texture of the table: the lane forms'
// case, in which no row needs clipping, wrapping or a 16-bit guard.
bool inside(const Tpoint& a, const Tpoint& b, const Tpoint& c, int16_t txn)
{
    bool in = txn >= 1 && txn <= texture_count;
    for (const Tpoint* p : {&a, &b, &c})
        in = in && p->x >= 0 && p->x < viewport_width && p->y >= 0 && p->y < viewport_height &&
             p->tx >= 0 && p->tx < 64 && p->ty >= 0 && p->ty < 64;
    return in;
}

#ifdef Y3D_TPOLY_PLAIN
constexpr bool lanes_built = false;  // the build option keeps every triangle on the plain form
#else
constexpr bool lanes_built = true;
#endif

// What this machine runs, asked once (and asked first, perhaps, by another file's start-up).
struct lanes_here {
    bool sse2, avx2;
};
const lanes_here& here()
{
    static const lanes_here h{lanes_built && tpoly_lanes::have_sse2(),
                              lanes_built && tpoly_lanes::have_avx2()};
    return h;
}

// The widest form this machine runs: both lane forms take four rows a step, the AVX2 one
// with fewer instructions (three-operand forms, vroundps for the ceilings); without them the
// scalar form, whose clipping costs nothing for corners far outside.
tpoly_form default_form()
{
    if (here().avx2)
        return tpoly_form::avx2;
    if (here().sse2)
        return tpoly_form::sse2;
    return lanes_built ? tpoly_form::scalar : tpoly_form::plain;
}

// Set on the first call that asks, whichever file's start-up that is.
tpoly_form& current_form()
{
    static tpoly_form form = default_form();
    return form;
}

// A ranked triangle in `form` (not the plain one); with `limits`, every row through the
// clipped rows, held to its limits.
[[gnu::always_inline]] inline void draw(tpoly_form form, const Tspan* limits, const Tpoint& top,
                                        const Tpoint& mdl, const Tpoint& bot, int16_t txn)
{
    if (form == tpoly_form::scalar || form == tpoly_form::plain) {
        draw_scalar(top, mdl, bot, txn, limits, limits == nullptr);
        return;
    }
    if (limits || !inside(top, mdl, bot, txn)) {
        if (std::max<int32_t>(top.y, 0) >= std::min<int32_t>(bot.y, viewport_height))
            return;  // no row in the viewport: no edge need be walked
        if (form == tpoly_form::avx2)
            tpoly_lanes::draw_clipped_avx2(top, mdl, bot, txn, limits);
        else
            tpoly_lanes::draw_clipped_sse2(top, mdl, bot, txn, limits);
        return;
    }
    if (form == tpoly_form::avx2)
        tpoly_lanes::draw_inside_avx2(top, mdl, bot, txn);
    else
        tpoly_lanes::draw_inside_sse2(top, mdl, bot, txn);
}

}  // namespace

const char* tpoly_form_name(tpoly_form form)
{
    switch (form) {
    case tpoly_form::plain: return "plain";
    case tpoly_form::scalar: return "scalar";
    case tpoly_form::sse2: return "sse2";
    case tpoly_form::avx2: return "avx2";
    }
    return "?";
}

bool tpoly_form_available(tpoly_form form)
{
    switch (form) {
    case tpoly_form::plain:
    case tpoly_form::scalar: return true;
    case tpoly_form::sse2: return here().sse2;
    case tpoly_form::avx2: return here().avx2;
    }
    return false;
}

tpoly_form tpoly_current_form()
{
    return current_form();
}

bool tpoly_use_form(tpoly_form form)
{
    if (!tpoly_form_available(form))
        return false;
    current_form() = form;
    return true;
}

bool tpoly_drawn_faster(const Tpoint& top, const Tpoint& mdl, const Tpoint& bot, int16_t txn)
{
    const tpoly_form form = current_form();
    if (form == tpoly_form::plain)
        return false;
    draw(form, nullptr, top, mdl, bot, txn);
    return true;
}

void Tpoly_limited(int16_t x1, int16_t y1, int16_t tx1, int16_t ty1, int16_t x2, int16_t y2,
                   int16_t tx2, int16_t ty2, int16_t x3, int16_t y3, int16_t tx3, int16_t ty3,
                   int16_t txn, const Tspan (&limits)[viewport_height])
{
    tp[0] = {x1, y1, tx1, ty1};
    tp[1] = {x2, y2, tx2, ty2};
    tp[2] = {x3, y3, tx3, ty3};
    const corner_ranks r = rank_by_row(tp);
    draw(current_form(), limits, tp[r.min], tp[r.mid], tp[r.max], txn);
}

namespace {

// Tscan's columns alone, as it stores them on rows first .. end − 1 (the rows above are
// walked for their sums only, in closed form).
void scan_columns(const Tpoint& i, const Tpoint& f, int32_t first, int32_t end, int16_t* column)
{
    if (f.y == i.y)
        return;
    float sum[1] = {float(i.x)};
    const float step[1] = {float(int32_t(f.x) - i.x) / float(int32_t(f.y) - i.y)};
    walk_edge(sum, step, i.y, first, std::min<int32_t>(f.y, end - 1),
              [column](int32_t y, const float(&s)[1]) { column[y] = ceil_to_int16(s[0]); });
}

}  // namespace

void Tpoly_runs(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                Tspan (&runs)[viewport_height])
{
    // ranked as Tpoly ranks them, without touching its corners in tp
    const Tpoint c[3] = {{x1, y1, 0, 0}, {x2, y2, 0, 0}, {x3, y3, 0, 0}};
    const corner_ranks r = rank_by_row(c);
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
