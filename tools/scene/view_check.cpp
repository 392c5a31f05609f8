// view_check.cpp -- a bound from the sine table's own steps, then a search over boxes of
// angles where it fails
#include "view_check.h"

#include <algorithm>
#include <cmath>

#include "render3d/transform.h"

namespace y3d::scene {
namespace {

// The frame loop's projection and the block that it restores. Triangles fill their top row
// and left column but not their bottom row or right column, so a corner may sit on x 120
// or y 80 and leave the block untouched.
constexpr int16_t maxx = 160, midx = 80, maxy = 100, midy = 50;
constexpr int block_left = 40, block_right = 120, block_top = 20, block_bottom = 80;

bool in_block(int px, int py)
{
    return px >= block_left && px <= block_right && py >= block_top && py <= block_bottom;
}

// The object as transform takes it: vertices 1..8, only x, y and z read.
void to_transform(const std::array<vertex, vertex_count>& vertices,
                  Yvertex_H (&v)[vertex_count + 1])
{
    for (int k = 0; k < vertex_count; k++) {
        const vertex& m = vertices[std::size_t(k)];
        v[k + 1] = {m.x, m.y, m.z, 0, 0, 0, 0, 0};
    }
}

// The largest norm of a table step (seno[a], seno[a + 90]), at least 1: how much one plane
// rotation may stretch.
double table_stretch()
{
    double stretch = 1.0;
    for (int a = 0; a < 360; a++)
        stretch = std::max(stretch, std::sqrt(double(seno[a]) * seno[a] +
                                              double(seno[a + 90]) * seno[a + 90]));
    return stretch;
}

// chord[d]: the farthest that two table steps at most d apart lie from each other, as
// points (sine, cosine). It bounds how far one plane rotation moves a unit vector when its
// angle moves by up to d.
struct chord_table {
    double chord[360];
    chord_table()
    {
        for (int d = 0; d < 360; d++) {
            double worst = d ? chord[d - 1] : 0.0;
            for (int a = 0; a + d < 360; a++) {
                const double ds = double(seno[a + d]) - seno[a];
                const double dc = double(seno[a + d + 90]) - seno[a + 90];
                worst = std::max(worst, std::sqrt(ds * ds + dc * dc));
            }
            chord[d] = worst;
        }
    }
};

// The smooth form of the table and its slopes at each whole angle, which the bounds over a
// box take at the box's middle: worked out once, not at each box.
struct smooth_table {
    struct at {
        double s, c, ds, dc;
    } angle[360];
    smooth_table()
    {
        constexpr double step = 0.0175, quarter = 90 * 0.0175;
        for (int a = 0; a < 360; a++) {
            const double centre = a;
            angle[a] = {std::sin(step * centre), std::sin(step * centre + quarter),
                        step * std::cos(step * centre),
                        step * std::cos(step * centre + quarter)};
        }
    }
};

void ready_seno()
{
    static const bool done = (initseno(), true);
    (void)done;
}

struct angle_box {
    int lo[3], hi[3];  // ax, ay, az; inclusive
};

bool lex_less(const int a[3], const int b[3])
{
    return std::lexicographical_compare(a, a + 3, b, b + 3);
}

// Searches boxes of angle triples for the first rotation (in the order ax, ay, az) at which
// a vertex leaves the block. A box is settled without a frame when a bound on every
// corner's path over it says all inside, or one corner always outside; otherwise it is
// halved, and small boxes are tried frame by frame with the real transform.
class escape_search {
public:
    explicit escape_search(const std::array<vertex, vertex_count>& vertices)
    {
        static const chord_table chords;
        static const double stretch = table_stretch();
        chord_ = chords.chord;
        stretch2_ = stretch * stretch * (1 + 1e-12);
        to_transform(vertices, v_);
        for (int k = 0; k < vertex_count; k++) {
            const vertex& m = vertices[std::size_t(k)];
            norm_[k] = std::sqrt(double(m.x) * m.x + double(m.y) * m.y + double(m.z) * m.z);
            finite_ = finite_ && std::isfinite(norm_[k]);
        }
    }

    // The first rotation in `all` and before `until` at which a corner of `open` leaves.
    std::optional<rotation> run(const angle_box& all, unsigned open, const rotation& until)
    {
        found_ = false;
        std::copy(until.begin(), until.end(), best_);
        search(all, open);
        if (!found_)
            return std::nullopt;
        return rotation{best_[0], best_[1], best_[2]};
    }

private:
    enum class verdict { inside, outside, open };

    static constexpr int leaf_frames = 8;

    Yvertex_H v_[vertex_count + 1] = {};
    double norm_[vertex_count] = {};
    bool finite_ = true;  // every coordinate, and so every rotated one
    const double* chord_ = nullptr;
    double stretch2_ = 1;
    const olho_H eye_ = {0.0f, 0.0f, start_eye_z};
    bool found_ = false;
    int best_[3] = {};  // what was found, or the limit before it

    void offer(int ax, int ay, int az)
    {
        const int t[3] = {ax, ay, az};
        if (lex_less(t, best_)) {
            std::copy(t, t + 3, best_);
            found_ = true;
        }
    }

    // `open`: the corners not yet shown inside over a box that holds this one
    void search(const angle_box& b, unsigned open)
    {
        if (!lex_less(b.lo, best_))
            return;  // nothing here comes before what is already found, or the limit
        long frames = 1;
        int widest = 0;
        for (int i = 0; i < 3; i++) {
            frames *= b.hi[i] - b.lo[i] + 1;
            if (b.hi[i] - b.lo[i] > b.hi[widest] - b.lo[widest])
                widest = i;
        }
        if (frames > leaf_frames) {
            const verdict v = judge(b, open);
            if (v == verdict::inside)
                return;
            if (v == verdict::outside) {
                offer(b.lo[0], b.lo[1], b.lo[2]);
                return;
            }
            const int mid = (b.lo[widest] + b.hi[widest]) / 2;
            angle_box low = b, high = b;
            low.hi[widest] = mid;
            high.lo[widest] = mid + 1;
            search(low, open);
            search(high, open);
            return;
        }
        for (int ax = b.lo[0]; ax <= b.hi[0]; ax++)
            for (int ay = b.lo[1]; ay <= b.hi[1]; ay++)
                for (int az = b.lo[2]; az <= b.hi[2]; az++) {
                    transform(v_, int16_t(ax), int16_t(ay), int16_t(az), eye_, maxx, midx, maxy,
                              midy);
                    for (int k = 1; k <= vertex_count; k++)
                        if ((open >> (k - 1) & 1) &&
                            (!projected[k] || !in_block(v_[k].px, v_[k].py))) {
                            offer(ax, ay, az);
                            return;  // the rest of the leaf comes later
                        }
                }
    }

    // Two bounds on each corner's path over the box, the tighter one taken.
    // Chord: every rotation lies within a ball about the one at the box's middle, since each
    // of the three plane rotations moves a vector by at most its length times the chord of
    // its angle's spread, and the others stretch that by the table's stretch at most.
    // Taylor: the table is sin(0.0175 a) and sin(0.0175 a + 1.575) rounded to single, smooth
    // in a; about the box's middle the path is its tangent plus at most half the second
    // derivative's bound times the squared spread.
    // Clears from `open` the corners that stay inside over the box.
    verdict judge(const angle_box& b, unsigned& open) const
    {
        constexpr double step = 0.0175;
        int mid[3];
        double half[3], spread = 0, half_sum = 0;
        for (int i = 0; i < 3; i++) {
            mid[i] = (b.lo[i] + b.hi[i]) / 2;
            const int reach = std::max(mid[i] - b.lo[i], b.hi[i] - mid[i]);
            spread += chord_[reach];
            half[i] = reach;
            half_sum += half[i];
        }
        // plane rotation factors at the middle, and their derivatives per step
        static const smooth_table smooth;
        double s[3], c[3], ds[3], dc[3];
        for (int i = 0; i < 3; i++) {
            const smooth_table::at& f = smooth.angle[mid[i]];
            s[i] = f.s;
            c[i] = f.c;
            ds[i] = f.ds;
            dc[i] = f.dc;
        }
        // second derivatives of a factor are at most step², the other factors stretch by
        // at most 1.01: the remainder, for a vector of unit length
        const double remainder = 0.5 * (step * 1.01) * (step * 1.01) * 1.01 * half_sum * half_sum;

        const double s1 = seno[mid[0]], c1 = seno[mid[0] + 90];
        const double s2 = seno[mid[1]], c2 = seno[mid[1] + 90];
        const double s3 = seno[mid[2]], c3 = seno[mid[2] + 90];
        for (int k = 0; k < vertex_count; k++) {
            if (!(open >> k & 1))
                continue;
            const double x = v_[k + 1].x, y = v_[k + 1].y, z = v_[k + 1].z;
            path_bound pb;
            {
                const double tx = x * c1 - z * s1;
                const double tz = x * s1 + z * c1;
                const double rz = tz * c3 - y * s3;
                const double ty = y * c3 + tz * s3;
                pb.at[0] = tx * c2 + ty * s2;
                pb.at[1] = ty * c2 - tx * s2;
                pb.at[2] = rz - double(start_eye_z);
                pb.ball = norm_[k] * stretch2_ * spread;
            }
            // the smooth form's value and its slope along each angle (ax, ay, az)
            for (int d = 0; d < 4; d++) {
                const double sa = d == 1 ? ds[0] : s[0], ca = d == 1 ? dc[0] : c[0];
                const double sb = d == 2 ? ds[1] : s[1], cb = d == 2 ? dc[1] : c[1];
                const double sc = d == 3 ? ds[2] : s[2], cc = d == 3 ? dc[2] : c[2];
                // a slope passes on nothing of the axis that its own plane leaves alone
                const double tx = x * ca - z * sa;
                const double tz = x * sa + z * ca;
                const double yy = d == 1 ? 0.0 : y;
                const double rz = tz * cc - yy * sc;
                const double ty = yy * cc + tz * sc;
                const double txx = d == 3 ? 0.0 : tx;
                pb.smooth[d][0] = txx * cb + ty * sb;
                pb.smooth[d][1] = ty * cb - txx * sb;
                pb.smooth[d][2] = d == 0 ? rz - double(start_eye_z) : d == 2 ? 0.0 : rz;
            }
            std::copy(half, half + 3, pb.half);
            pb.rest = norm_[k] * remainder;
            // the single-precision rounding of the table, of the frame's six steps and of
            // the eye's
            pb.round = 2e-6 * (norm_[k] * stretch2_ - double(start_eye_z));

            const verdict v = judge_vertex(pb, finite_);
            if (v == verdict::outside)
                return verdict::outside;
            if (v == verdict::inside)
                open &= ~(1u << k);
        }
        return open ? verdict::open : verdict::inside;
    }

    struct span {
        double lo, hi;
    };

    // One corner over a box: rx, ry and the depth rz (eye included) at the box's middle as
    // the table gives them, a ball about it that holds the path, and the smooth form's
    // value and slopes at the middle with the bound on what its tangent leaves out.
    struct path_bound {
        double at[3];
        double ball;
        double smooth[4][3];
        double half[3];
        double rest;
        double round;

        // The range of l · (rx, ry, depth) over the box, by the tighter bound.
        [[gnu::always_inline]] span range(const double l[3]) const
        {
            double centre = 0, gap = 0, slope = 0, length = 0, spread = 0;
            for (int j = 0; j < 3; j++) {
                centre += l[j] * at[j];
                gap += l[j] * (smooth[0][j] - at[j]);
                length += l[j] * l[j];
                spread += std::fabs(l[j]);
            }
            for (int i = 0; i < 3; i++)
                slope += std::fabs(l[0] * smooth[1 + i][0] + l[1] * smooth[1 + i][1] +
                                   l[2] * smooth[1 + i][2]) *
                         half[i];
            length = std::sqrt(length);
            const double width =
                std::min(length * ball, std::fabs(gap) + slope + length * rest) + spread * round;
            return {centre - width, centre + width};
        }

        // The same for l = `la` at `axis` (0 rx, 1 ry), 0 at the other and `lz` at the
        // depth, without the other axis's terms: where every value is finite they are
        // zeros, which change no sum but the sign of a zero, and so no bound (a fifth of the
        // time of a search went to them).
        [[gnu::always_inline]] span range(int axis, double la, double lz) const
        {
            const double centre = la * at[axis] + lz * at[2];
            const double gap = la * (smooth[0][axis] - at[axis]) + lz * (smooth[0][2] - at[2]);
            const double length = std::sqrt(la * la + lz * lz);
            const double spread = std::fabs(la) + std::fabs(lz);
            double slope = 0;
            for (int i = 0; i < 3; i++)
                slope += std::fabs(la * smooth[1 + i][axis] + lz * smooth[1 + i][2]) * half[i];
            const double width = std::min(length * ball,
                                          std::fabs(gap) + slope + length * rest) +
                                 spread * round;
            return {centre - width, centre + width};
        }
    };

    // Each edge of the block is a plane through the eye: for a depth above 0, tmp lies
    // beyond edge position e exactly when scale · r - (e - mid) · depth does, r being rx or
    // ry. That sum is linear in the rotated point, so its bound stays tight where the
    // corner's projection is at its farthest and the tangent flat.
    // `finite`: every value of pb is (as with finite corners), and the sparse range gives
    // the bounds of the full one.
    [[gnu::always_inline]] static verdict judge_vertex(const path_bound& pb, bool finite)
    {
        // l = (la at axis, 0 at the other, lz)
        const auto range = [&](int axis, double la, double lz)
                               __attribute__((always_inline)) -> span {
            if (finite)
                return pb.range(axis, la, lz);
            double l[3] = {0, 0, lz};
            l[axis] = la;
            return pb.range(l);
        };
        const span z = range(0, 0, 1);
        if (z.hi <= 0)
            return verdict::outside;  // behind the eye throughout: no position
        const bool in_front = z.lo > 0;
        constexpr double margin = 1e-3;  // the rounding of the quotient and of tmp
        struct edge {
            int axis;  // 0 rx, 1 ry
            double scale, mid, at;
            bool upper;  // inside when tmp <= at, else when tmp > at
        };
        // ceil(tmp) lies within first..last when first - 1 < tmp <= last
        static constexpr edge edges[4] = {{0, maxx * 0.82, midx, block_left - 1, false},
                                          {0, maxx * 0.82, midx, block_right, true},
                                          {1, maxy, midy, block_top - 1, false},
                                          {1, maxy, midy, block_bottom, true}};
        bool inside = in_front;
        // unrolled, so that each edge's axis is known and the bound's values stay in
        // registers: indexed by a variable they lived in memory, a sanitizer's check each
#pragma GCC unroll 4
        for (const edge& e : edges) {
            // the inner side, with the margin on the block's side
            const double inner = e.upper ? e.at - margin : e.at + margin;
            const span in = range(e.axis, e.scale, -(inner - e.mid));
            if (e.upper ? !(in.hi <= 0) : !(in.lo > 0))
                inside = false;
            if (!in_front)
                continue;
            // the outer side, with the margin beyond
            const double outer = e.upper ? e.at + margin : e.at - margin;
            const span out = range(e.axis, e.scale, -(outer - e.mid));
            if (e.upper ? out.lo > 0 : out.hi <= 0)
                return verdict::outside;
        }
        return inside ? verdict::inside : verdict::open;
    }
};

}  // namespace

double block_reach(const std::array<vertex, vertex_count>& vertices)
{
    ready_seno();
    // seno[a + 90] is the sine a little past a quarter turn, not quite the cosine: each of
    // the three plane rotations may stretch by sqrt(seno[a]² + seno[a + 90]²).
    const double stretch = table_stretch();
    double radius = 0;
    for (const vertex& v : vertices) {
        const double r = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        if (!std::isfinite(r))
            return INFINITY;
        radius = std::max(radius, r);
    }
    // a little more for the rounding of each step to single precision
    radius = radius * stretch * stretch * stretch * (1 + 1e-5) + 1e-3;
    const double eye = -double(start_eye_z);
    if (radius >= eye)
        return INFINITY;
    // every point lies within the cone from the eye that touches this sphere
    const double slope = radius / std::sqrt(eye * eye - radius * radius);
    const double reach_x = maxx * slope * 0.82 + 1;  // + 1 for the ceiling
    const double reach_y = maxy * slope + 1;
    return std::max(reach_x / (midx - block_left), reach_y / (midy - block_top));
}

std::optional<view_escape> escape_at(const std::array<vertex, vertex_count>& vertices,
                                     const rotation& r)
{
    for (int a : r)
        if (a < 0 || a > 359)
            return std::nullopt;  // no such frame: the table holds 0..359
    ready_seno();
    Yvertex_H v[vertex_count + 1] = {};
    to_transform(vertices, v);
    const int16_t ax = int16_t(r[0]), ay = int16_t(r[1]), az = int16_t(r[2]);
    transform(v, ax, ay, az, {0.0f, 0.0f, start_eye_z}, maxx, midx, maxy, midy);
    for (int k = 1; k <= vertex_count; k++)
        if (!projected[k] || !in_block(v[k].px, v[k].py))
            return view_escape{k, ax, ay, az, projected[k], v[k].px, v[k].py};
    return std::nullopt;
}

std::optional<rotation> vertex_leaves_block(const vertex& v, const rotation& until)
{
    // the search takes a whole object: the vertex in every place, only the first judged
    std::array<vertex, vertex_count> alone;
    alone.fill(v);
    if (block_reach(alone) < 1.0)
        return std::nullopt;
    ready_seno();
    return escape_search(alone).run({{0, 0, 0}, {359, 359, 359}}, 1u, until);
}

std::optional<view_escape> leaves_block(const std::array<vertex, vertex_count>& vertices)
{
    if (block_reach(vertices) < 1.0)
        return std::nullopt;
    return leaves_block_within(vertices, {0, 0, 0}, {359, 359, 359});
}

std::optional<view_escape> leaves_block_within(const std::array<vertex, vertex_count>& vertices,
                                               std::array<int, 3> lo, std::array<int, 3> hi)
{
    ready_seno();
    angle_box box;
    for (int i = 0; i < 3; i++) {
        box.lo[i] = std::clamp(lo[std::size_t(i)], 0, 359);
        box.hi[i] = std::clamp(hi[std::size_t(i)], 0, 359);
        if (box.lo[i] > box.hi[i])
            return std::nullopt;
    }
    const auto first =
        escape_search(vertices).run(box, (1u << vertex_count) - 1, after_every_rotation);
    // the frame itself names the first vertex outside and where it lands
    return first ? escape_at(vertices, *first) : std::nullopt;
}

}  // namespace y3d::scene
