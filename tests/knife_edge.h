// knife_edge.h -- scenes at the knife edge of the projection and of the depth key, for tests
//
// Found by a search through the plain model's arithmetic at the first frame's angles (2, 2, 2)
// with the eye at z = −240, and written over the bundled scene's textures and palette:
// - `projection`: four corners whose projected x lies on a whole number or one ulp above it,
//   each moved to the next whole number when the constant 0.82 is off by one part in 10^7
//   (two each way, two left of the centre and two right of it);
// - `bound`: a corner whose projected x is exactly 32767 and one whose projected y is exactly
//   −32768, the ends of what a 16-bit position holds;
// - `depth`: a face whose depth sum lies one step of its grid below three times a whole
//   number (the mean an ulp below it: truncated it keys one less, and a sum rounded to
//   single first or a rounded mean keys the whole number) over a face whose key truncates to
//   the same number, so that the two faces tie and the nearer-numbered one covers the other.
// Every face of a scene is drawn at those angles; the faces left over are a single point.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pipeline_model.h"

namespace knife {

constexpr int angle = 2;  // ax, ay and az of the first frame
constexpr float eye_z = -240;

using point = std::array<float, 3>;

inline model::placed at(const point& v, double across = 0.82)
{
    return model::place(v, angle, angle, angle, 0, 0, eye_z, across);
}

// The model point that lands near eye-space (rx, ry, rz): the map is affine, so it is taken
// apart from the images of the origin and of the axes and inverted in double.
inline point toward(double rx, double ry, double rz)
{
    const model::placed o = at({0, 0, 0});
    double m[3][3];
    for (int c = 0; c < 3; c++) {
        point u{0, 0, 0};
        u[size_t(c)] = 100;
        const model::placed p = at(u);
        m[0][c] = (double(p.rx) - o.rx) / 100;
        m[1][c] = (double(p.ry) - o.ry) / 100;
        m[2][c] = (double(p.rz) - o.rz) / 100;
    }
    const double b[3] = {rx - o.rx, ry - o.ry, rz - o.rz};
    auto det = [](const double(&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    point v{};
    for (int c = 0; c < 3; c++) {  // Cramer's rule
        double mc[3][3];
        for (int r = 0; r < 3; r++)
            for (int k = 0; k < 3; k++)
                mc[r][k] = k == c ? b[r] : m[r][k];
        v[size_t(c)] = float(det(mc) / d);
    }
    return v;
}

// The model point that lands near screen position (sx, sy) at depth rz.
inline point aimed(double sx, double sy, double rz)
{
    return toward((sx - 80) / 131.2 * rz, (sy - 50) / 100 * rz, rz);
}

// From v: x moved by secant steps until `value` of its placing is near `target`; then the
// three coordinates moved at random by a few parts in 2^24 each, the few growing, until
// `hit` holds (the same points every time: the generator's seed is fixed).
template <typename Value, typename Hit>
std::optional<point> search(point v, Value value, double target, Hit hit)
{
    auto miss = [&](double x) {
        point t = v;
        t[0] = float(x);
        return double(value(at(t))) - target;
    };
    double x0 = v[0], x1 = v[0] + std::max(1e-3, std::fabs(double(v[0])) * 1e-4);
    double f0 = miss(x0), f1 = miss(x1);
    for (int i = 0; i < 8 && f1 != f0 && std::isfinite(f1); i++) {
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1, f0 = f1;
        x1 = x2, f1 = miss(x1);
    }
    v[0] = float(x1);
    std::mt19937 rng(1);
    for (int32_t reach = 1; reach <= 1 << 16; reach *= 2)
        for (int n = 0; n < 20000; n++) {
            point t = v;
            for (float& c : t) {
                const int32_t k = int32_t(rng() % uint32_t(2 * reach + 1)) - reach;
                c = float(double(c) * (1 + k * 0x1p-24));
            }
            if (hit(t))
                return t;
        }
    return std::nullopt;
}

inline float fx_of(const model::placed& p)
{
    return p.fx;
}
inline float fy_of(const model::placed& p)
{
    return p.fy;
}
inline float rz_of(const model::placed& p)
{
    return p.rz;
}

// Projected x on the whole number k (`above`: one ulp above it), and the constant of the
// projection off by one part in 10^7 (up, or down where `down`) moves its ceiling.
inline auto on_whole(float k, bool above, bool down)
{
    return [=](const point& v) {
        const model::placed p = at(v), off = at(v, down ? 0.8199999 : 0.8200001);
        return p.ok && p.fx == (above ? std::nextafter(k, INFINITY) : k) && off.ok &&
               off.px != p.px;
    };
}

struct face_spec {
    int p1, p2, p3;
    int t[6];
    int txn;
};

struct scene {
    std::string name;
    std::vector<uint8_t> bytes;  // teste.y3d
    bool found = false;          // every search hit
};

// The bundled scene's bytes with these vertices and faces; faces past the list are vertex
// 8 alone, which is never drawn.
inline std::vector<uint8_t> with_object(std::vector<uint8_t> bytes,
                                        const std::array<point, 8>& v,
                                        const std::vector<face_spec>& faces)
{
    auto int16 = [&](size_t at, int x) {
        bytes[at] = uint8_t(x);
        bytes[at + 1] = uint8_t(unsigned(x) >> 8);
    };
    for (size_t f = 0; f < size_t(face_count); f++) {
        const face_spec s = f < faces.size() ? faces[f] : face_spec{8, 8, 8, {}, 1};
        const size_t at = faces_offset + f * face_record_size;
        int16(at + 2, s.p1), int16(at + 4, s.p2), int16(at + 6, s.p3);
        for (size_t i = 0; i < 6; i++)
            int16(at + 8 + 2 * i, s.t[i]);
        int16(at + 20, s.txn);
    }
    for (size_t i = 0; i < size_t(vertex_count); i++)
        for (size_t c = 0; c < 3; c++) {
            uint32_t u;
            std::memcpy(&u, &v[i][c], 4);
            for (size_t b = 0; b < 4; b++)
                bytes[vertices_offset + i * vertex_record_size + 4 * c + b] = uint8_t(u >>
                                                                                      (8 * b));
        }
    return bytes;
}

inline scene projection(const std::vector<uint8_t>& bundled)
{
    const float depth = 250;
    const std::optional<point> v1 = search(aimed(10, 20, depth), fx_of, 10,
                                           on_whole(10, true, false));
    const std::optional<point> v2 = search(aimed(120, 25, depth), fx_of, 120,
                                           on_whole(120, false, false));
    const std::optional<point> v4 = search(aimed(20, 65, depth), fx_of, 20,
                                           on_whole(20, false, true));
    const std::optional<point> v5 = search(aimed(125, 70, depth), fx_of, 125,
                                           on_whole(125, true, true));
    scene s{"projection", {}, v1 && v2 && v4 && v5};
    if (!s.found)
        return s;
    const point far = aimed(80, 50, 900);
    s.bytes = with_object(
        bundled, {*v1, *v2, aimed(20, 60, depth), *v4, *v5, aimed(30, 95, depth), far, far},
        {{1, 2, 3, {0, 0, 63, 0, 0, 63}, 1}, {4, 5, 6, {0, 0, 63, 0, 0, 63}, 2}});
    return s;
}

inline scene bound(const std::vector<uint8_t>& bundled)
{
    const std::optional<point> v1 = search(aimed(32767, 40, 10), fx_of, 32767,
                                           [](const point& v) {
                                               const model::placed p = at(v);
                                               return p.ok && p.fx == 32767.0f;
                                           });
    const std::optional<point> v2 = search(aimed(40, -32768, 5), fy_of, -32768,
                                           [](const point& v) {
                                               const model::placed p = at(v);
                                               return p.ok && p.fy == -32768.0f;
                                           });
    scene s{"bound", {}, v1 && v2};
    if (!s.found)
        return s;
    const point far = aimed(80, 50, 900);
    s.bytes = with_object(
        bundled,
        {*v1, *v2, aimed(20, 30, 250), aimed(20, 70, 250), aimed(150, 90, 250),
         aimed(100, 90, 250), far, far},
        {{3, 1, 4, {0, 0, 63, 0, 0, 63}, 1}, {2, 5, 6, {0, 0, 63, 0, 0, 63}, 2}});
    return s;
}

inline scene depth(const std::vector<uint8_t>& bundled)
{
    // depths in [256, 512): each a multiple of 2^-15, and so is their sum
    const double key = 340, grid = 0x1p-15;
    const point v2 = aimed(110, 22, 340.2);
    std::optional<point> v1;
    point v3{};
    // a third corner's depth such that the sum of the three, added in single precision,
    // rounds up to 3 × 340
    for (int i = 0; i < 64 && !v1; i++) {
        v3 = aimed(30, 80, 339.7 + i * grid);
        const float rz2 = at(v2).rz, rz3 = at(v3).rz;
        const double rz1 = 3 * key - grid - rz2 - rz3;
        if (float(float(rz1) + rz2) + rz3 != float(3 * key))
            continue;
        v1 = search(aimed(30, 20, rz1), rz_of, rz1,
                    [rz1](const point& v) { return at(v).rz == float(rz1); });
    }
    const point v4 = aimed(50, 30, 339.3), v5 = aimed(130, 32, 339.5),
                v6 = aimed(50, 90, 339.4);
    const double other = (double(at(v4).rz) + at(v5).rz + at(v6).rz) / 3;
    scene s{"depth", {}, v1 && std::trunc(other) == key - 1 && std::round(other) == key - 1};
    if (!s.found)
        return s;
    const point far = aimed(80, 50, 900);
    s.bytes = with_object(
        bundled, {*v1, v2, v3, v4, v5, v6, far, far},
        {{1, 2, 3, {0, 0, 63, 0, 0, 63}, 1}, {4, 5, 6, {0, 0, 63, 0, 0, 63}, 2}});
    return s;
}

inline std::vector<scene> scenes(const std::vector<uint8_t>& bundled)
{
    return {projection(bundled), bound(bundled), depth(bundled)};
}

}  // namespace knife
