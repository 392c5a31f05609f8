// overdraw.cpp -- the uncovered form of drawfaces: each face drawn only where no nearer
// face paints over it
//
// drawfaces paints from the farthest face to the nearest, so a pixel that a nearer face
// paints again is never seen. Here the faces are taken nearest first: the nearest is drawn
// at once and its runs read from the edge tables it leaves, Tpoly_runs gives the columns
// that each farther one paints on each row, and each is drawn (Tpoly_limited) only from the
// first to the last column of each row that no nearer face paints, farthest first, the
// nearest again last if any of them shows. Tpoly_limited gives every pixel it draws the
// texel that the whole triangle gives it, so the picture is the same.
#include "render3d/overdraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "raster/buffers.h"
#include "raster/tpoly.h"

namespace {

void draw_whole(const face_call& c)
{
    const int16_t* a = c.a;
    Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
}

// Rows of the viewport that Tpoly may draw for the face: its top corner's up to, not
// including, its bottom corner's.
void face_rows(const face_call& c, int32_t& first, int32_t& end)
{
    const int16_t* a = c.a;
    first = std::max<int32_t>(std::min({a[1], a[5], a[9]}), 0);
    end = std::min<int32_t>(std::max({a[1], a[5], a[9]}), viewport_height);
}

// Worth finding what nearer faces cover: a face that reaches out of the viewport (its rows
// are clipped, and their sums run over the columns left of it) or one of a quarter of the
// viewport's size or more.
bool worth_covering(const face_call& c)
{
    const int16_t* a = c.a;
    int32_t x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
    for (int k = 4; k <= 8; k += 4) {
        x0 = std::min<int32_t>(x0, a[k]), x1 = std::max<int32_t>(x1, a[k]);
        y0 = std::min<int32_t>(y0, a[k + 1]), y1 = std::max<int32_t>(y1, a[k + 1]);
    }
    if (x0 < 0 || y0 < 0 || x1 >= viewport_width || y1 >= viewport_height)
        return true;
    return (x1 - x0) * (y1 - y0) * 4 >= viewport_width * viewport_height;
}

// The area of the face's triangle within the viewport's rectangle: the triangle clipped to
// each side in turn, then the polygon's area.
double area_in_viewport(const face_call& c)
{
    struct point {
        double x, y;
    };
    point poly[8], next[8];  // three corners, one more for each side cut off
    int n = 3;
    for (int k = 0; k < 3; k++)
        poly[k] = {double(c.a[k * 4]), double(c.a[k * 4 + 1])};
    // keep the side of x (axis 0) or y (axis 1) where sign · (value − bound) ≥ 0
    auto cut = [&](int axis, double bound, double sign) {
        auto dist = [&](const point& p) { return sign * ((axis == 0 ? p.x : p.y) - bound); };
        int m = 0;
        for (int k = 0; k < n; k++) {
            const point& p = poly[k];
            const point& q = poly[(k + 1) % n];
            const double dp = dist(p), dq = dist(q);
            if (dp >= 0)
                next[m++] = p;
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                next[m++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
            }
        }
        n = m;
        std::copy(next, next + m, poly);
    };
    cut(0, 0, 1), cut(0, viewport_width, -1), cut(1, 0, 1), cut(1, viewport_height, -1);
    double twice = 0;
    for (int k = 0; k < n; k++)
        twice += poly[k].x * poly[(k + 1) % n].y - poly[(k + 1) % n].x * poly[k].y;
    return std::fabs(twice) / 2;
}

// Whether finding the covered columns pays: some face reaches out of the viewport or is
// large, and the faces' areas in the viewport add up to more than it holds by an eighth,
// so that at least that much is painted twice. (Faces of a convex object seen from outside
// never overlap.)
bool faces_overlap(const face_call (&calls)[face_count], int n)
{
    if (!std::any_of(calls, calls + n, worth_covering))
        return false;
    // nearest first, where the faces that fill the viewport are; enough once past the mark
    const double mark = viewport_width * viewport_height * 9 / 8.0;
    double total = 0;
    for (int i = n - 1; i >= 0 && total <= mark; i--)
        total += area_in_viewport(calls[i]);
    return total > mark;
}

// The columns of each row that the faces seen so far paint: disjoint pieces in increasing
// order, pieces that touch joined into one.
struct cover {
    Tspan piece[viewport_height][face_count];
    uint8_t pieces[viewport_height];
    int32_t full_rows;  // rows covered from side to side

    void clear()
    {
        std::fill(std::begin(pieces), std::end(pieces), uint8_t(0));
        full_rows = 0;
    }
    bool full(int32_t y) const
    {
        return pieces[y] == 1 && piece[y][0].left <= 0 && piece[y][0].right >= viewport_width;
    }
    // The run less what is covered, as one span from its first uncovered column to just
    // past its last: each end moves past the piece it lies in (a piece ends on a column
    // that no piece holds).
    Tspan uncovered(int32_t y, Tspan run) const
    {
        if (run.left >= run.right)
            return run;
        for (int p = 0; p < pieces[y]; p++) {
            const Tspan s = piece[y][p];
            if (s.left <= run.left && run.left < s.right)
                run.left = s.right;
            if (s.left < run.right && run.right <= s.right)
                run.right = s.left;
        }
        return run;
    }
    // The first run of a row that nothing covers yet.
    void first(int32_t y, Tspan run)
    {
        if (run.left >= run.right)
            return;
        piece[y][0] = run;
        pieces[y] = 1;
        full_rows += full(y);
    }
    void add(int32_t y, Tspan run)
    {
        if (run.left >= run.right)
            return;
        Tspan* row = piece[y];
        int n = pieces[y], out = 0;
        Tspan merged[face_count];
        int p = 0;
        for (; p < n && row[p].right < run.left; p++)
            merged[out++] = row[p];
        for (; p < n && row[p].left <= run.right; p++) {
            run.left = std::min(run.left, row[p].left);
            run.right = std::max(run.right, row[p].right);
        }
        merged[out++] = run;
        for (; p < n; p++)
            merged[out++] = row[p];
        const bool was_full = full(y);
        std::copy(merged, merged + out, row);
        pieces[y] = uint8_t(out);
        full_rows += full(y) && !was_full;
    }
};

cover covered;
Tspan limits[face_count][viewport_height];

enum class seen : uint8_t { whole, part, none, drawn };

// The runs of the face that Tpoly drew last, on its rows first .. end − 1: the columns
// from the left to the right one of its two edge tables' there, clipped to the viewport,
// as Tpoly_runs finds them.
void runs_drawn(int32_t first, int32_t end, Tspan (&runs)[viewport_height])
{
    for (int32_t y = first; y < end; y++) {
        const int16_t a = Tedge1[y].x, b = Tedge2[y].x;
        const int16_t left = a < b ? a : b, right = a < b ? b : a;
        runs[y] = {std::max<int16_t>(left, 0), std::min<int16_t>(right, viewport_width)};
    }
}

void draw_covered(const face_call (&calls)[face_count], int n)
{
    seen how[face_count];
    covered.clear();
    for (int i = n - 1; i >= 0; i--) {
        int32_t first, end;
        face_rows(calls[i], first, end);
        bool hidden = true, bare = true;
        if (covered.full_rows < viewport_height)
            for (int32_t y = first; y < end; y++) {
                hidden = hidden && covered.full(y);
                bare = bare && covered.pieces[y] == 0;
            }
        if (hidden) {
            how[i] = seen::none;  // every row it may draw is painted over
            continue;
        }
        if (bare && i == 0) {
            how[i] = seen::whole;  // nothing covers it, and no farther face needs its runs
            continue;
        }
        const int16_t* a = calls[i].a;
        Tspan runs[viewport_height];
        if (i == n - 1) {
            // The nearest face is drawn now, and its runs read from the edge tables that it
            // leaves. Where a farther face shows too it is drawn again last, over it.
            draw_whole(calls[i]);
            runs_drawn(first, end, runs);
            for (int32_t y = first; y < end; y++)
                covered.first(y, runs[y]);
            how[i] = seen::drawn;
            continue;
        }
        Tpoly_runs(a[0], a[1], a[4], a[5], a[8], a[9], runs);
        if (bare) {  // nothing nearer on its rows: it shows whole, and its runs cover them
            for (int32_t y = first; y < end; y++)
                covered.first(y, runs[y]);
            how[i] = seen::whole;
            continue;
        }
        bool whole = true, none = true;
        for (int32_t y = first; y < end; y++) {  // the rows that Tpoly_limited reads
            const Tspan shown = covered.uncovered(y, runs[y]);
            limits[i][y] = shown;
            whole = whole && shown.left == runs[y].left && shown.right == runs[y].right;
            none = none && shown.left >= shown.right;
            covered.add(y, runs[y]);
        }
        how[i] = whole ? seen::whole : none ? seen::none : seen::part;
    }
    const bool more = std::any_of(how, how + n - 1, [](seen h) { return h != seen::none; });
    for (int i = 0; i < n; i++) {
        const int16_t* a = calls[i].a;
        if (how[i] == seen::whole || (how[i] == seen::drawn && more))
            draw_whole(calls[i]);
        else if (how[i] == seen::part)
            Tpoly_limited(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                          a[11], a[12], limits[i]);
    }
}

}  // namespace

bool uncovered_pays(const face_calls& faces)
{
    return faces_overlap(faces.call, faces.n);
}

void draw_uncovered(const face_calls& faces)
{
    if (uncovered_pays(faces)) {
        draw_covered(faces.call, faces.n);
        return;
    }
    for (int i = 0; i < faces.n; i++)
        draw_whole(faces.call[i]);
}
