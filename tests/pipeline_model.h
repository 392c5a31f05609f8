// pipeline_model.h -- a second, plain account of the object's arithmetic, for tests
//
// Written from the described steps alone and sharing no code with src/: whole-range integers,
// edges kept as lists, every pixel checked against the viewport as it is written. Where the
// production code takes a shortcut (tables of 200 rows, walks cut short, clipping) this
// model takes none, so the two agreeing means the shortcuts are invisible.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/scene.h"

namespace model {

constexpr int view_w = 160, view_h = 100;
constexpr long table_bytes = 6 * 4096;

// The viewport, column by column, as Virtual holds it.
using view = std::array<uint8_t, view_w * view_h>;

struct face {
    int p[3];    // vertex numbers 1..8
    int t[6];    // tx1, ty1, tx2, ty2, tx3, ty3
    int txn;
};

struct scene {
    std::vector<uint8_t> tex = std::vector<uint8_t>(table_bytes);
    std::array<face, 12> faces{};
    std::array<std::array<float, 3>, 8> verts{};
};

inline int16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return int16_t(b[at] | b[at + 1] << 8);
}

inline float le_float(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t bits = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                    uint32_t(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// teste.y3d in the loader's layout: the textures, then faces and vertices one record after
// the other.
inline scene read_scene(const std::vector<uint8_t>& b)
{
    scene s;
    std::copy(b.begin() + textures_offset, b.begin() + textures_offset + table_bytes, s.tex.begin());
    size_t at = faces_offset;
    for (auto& f : s.faces) {
        for (int i = 0; i < 3; i++)
            f.p[i] = le16(b, at + 2 + 2 * size_t(i));
        for (int i = 0; i < 6; i++)
            f.t[i] = le16(b, at + 8 + 2 * size_t(i));
        f.txn = le16(b, at + 20);
        at += face_record_size;
    }
    for (auto& v : s.verts) {
        for (int i = 0; i < 3; i++)
            v[size_t(i)] = le_float(b, at + 4 * size_t(i));
        at += vertex_record_size;
    }
    return s;
}

inline const std::array<float, 450>& sines()
{
    static const std::array<float, 450> table = [] {
        std::array<float, 450> t{};
        for (int i = 0; i < 450; i++)
            t[size_t(i)] = float(std::sin(i * 0.0175));
        return t;
    }();
    return table;
}

struct placed {
    float rx, ry, rz;
    float fx, fy;  // the projected position before its ceiling
    long px, py;
    bool ok;  // in front of the eye, and both ceilings within 16 bits
};

// `across`: the projection's constant on x (tests that look for its knife edge change it).
inline placed place(const std::array<float, 3>& v, int ax, int ay, int az, float eye_x,
                    float eye_y, float eye_z, double across = 0.82)
{
    const auto& S = sines();
    double s1 = S[size_t(ax)], c1 = S[size_t(ax) + 90];
    double s2 = S[size_t(ay)], c2 = S[size_t(ay) + 90];
    double s3 = S[size_t(az)], c3 = S[size_t(az) + 90];
    double x = v[0], y = v[1], z = v[2];
    float tx = float(x * c1 - z * s1);
    float tz = float(x * s1 + z * c1);
    float rz0 = float(tz * c3 - y * s3);
    float ty = float(y * c3 + tz * s3);
    float rx0 = float(tx * c2 + ty * s2);
    float ry0 = float(ty * c2 - tx * s2);
    placed p{};
    p.rx = float(double(rx0) - eye_x);
    p.ry = float(double(ry0) - eye_y);
    p.rz = float(double(rz0) - eye_z);
    p.ok = std::isfinite(p.rz) && p.rz > 0;
    if (!p.ok)
        return p;
    const float fx = p.fx = float(160 * (double(p.rx) / p.rz) * across + 80);
    const float fy = p.fy = float(100 * (double(p.ry) / p.rz) + 50);
    double cx = std::ceil(double(fx)), cy = std::ceil(double(fy));
    p.ok = cx >= -32768 && cx <= 32767 && cy >= -32768 && cy <= 32767;
    if (p.ok) {
        p.px = long(cx);
        p.py = long(cy);
    }
    return p;
}

struct corner {
    long x, y, u, v;
};
struct edge_point {
    long x, u, v;
};

// The values of one edge on each row from its upper corner s down to e, both included.
inline std::vector<edge_point> walk(const corner& s, const corner& e)
{
    std::vector<edge_point> rows;
    if (e.y == s.y)
        return rows;
    float n = float(e.y - s.y);
    float mx = float(e.x - s.x) / n, mu = float(e.u - s.u) / n, mv = float(e.v - s.v) / n;
    float x = float(s.x), u = float(s.u), v = float(s.v);
    for (long y = s.y; y <= e.y; y++) {
        rows.push_back({long(std::ceil(x)), long(std::ceil(u)), long(std::ceil(v))});
        x += mx;
        u += mu;
        v += mv;
    }
    return rows;
}

inline uint8_t texel(const std::vector<uint8_t>& tex, long txn, long ofs)
{
    long at = ((txn - 1) * 4096 + ofs) % table_bytes;
    if (at < 0)
        at += table_bytes;
    return tex[size_t(at)];
}

// One textured triangle as the unclipped filler draws it, kept to the viewport.
inline void triangle(view& out, const std::vector<uint8_t>& tex, std::array<corner, 3> c,
                     long txn)
{
    std::stable_sort(c.begin(), c.end(), [](const corner& a, const corner& b) { return a.y < b.y; });
    const corner &top = c[0], &mid = c[1], &bot = c[2];
    std::vector<edge_point> longer = walk(top, bot), upper = walk(top, mid),
                            lower = walk(mid, bot);
    for (long y = std::max(top.y, 0L); y < bot.y && y < view_h; y++) {
        edge_point a = longer[size_t(y - top.y)];
        edge_point b = y < mid.y ? upper[size_t(y - top.y)] : lower[size_t(y - mid.y)];
        edge_point l = a.x < b.x ? a : b, r = a.x < b.x ? b : a;
        if (r.x == l.x)
            continue;
        float w = float(r.x - l.x);
        float du = float(r.u - l.u) / w, dv = float(r.v - l.v) / w;
        float u = float(l.u), v = float(l.v);
        for (long x = l.x; x < r.x && x < view_w; x++) {
            if (x >= 0)
                out[size_t(x * view_h + y)] =
                    texel(tex, txn, long(std::ceil(v)) * 64 + long(std::ceil(u)));
            u += du;
            v += dv;
        }
    }
}

// The object drawn for angles and eye: keys, exchange sort, far to near, area test.
inline void draw_object(view& out, const scene& s, int ax, int ay, int az, float eye_z)
{
    std::array<placed, 8> pv;
    for (int i = 0; i < 8; i++)
        pv[size_t(i)] = place(s.verts[size_t(i)], ax, ay, az, 0, 0, eye_z);
    auto known = [](const face& f) {
        return std::all_of(f.p, f.p + 3, [](int p) { return p >= 1 && p <= 8; });
    };
    std::array<long, 12> key{};
    std::array<int, 12> order{};
    for (int f = 0; f < 12; f++) {
        const face& fc = s.faces[size_t(f)];
        double mid = 0;
        if (known(fc))
            mid = (double(pv[size_t(fc.p[0] - 1)].rz) + pv[size_t(fc.p[1] - 1)].rz +
                   pv[size_t(fc.p[2] - 1)].rz) / 3.0;
        key[size_t(f)] = std::isnan(mid) ? 0 : long(std::clamp(std::trunc(mid), -32768.0, 32767.0));
        order[size_t(f)] = f;
    }
    for (int i = 0; i < 11; i++)
        for (int j = i + 1; j < 12; j++)
            if (key[size_t(i)] > key[size_t(j)]) {
                std::swap(key[size_t(i)], key[size_t(j)]);
                std::swap(order[size_t(i)], order[size_t(j)]);
            }
    for (int k = 11; k >= 0; k--) {
        const face& f = s.faces[size_t(order[size_t(k)])];
        if (!known(f) || f.txn < 1 || f.txn > 6)
            continue;
        const placed &a = pv[size_t(f.p[0] - 1)], &b = pv[size_t(f.p[1] - 1)],
                     &c = pv[size_t(f.p[2] - 1)];
        if (!a.ok || !b.ok || !c.ok)
            continue;
        long long area = (long long)(c.px - a.px) * (b.py - a.py) -
                         (long long)(b.px - a.px) * (c.py - a.py);
        if (area < -100)
            triangle(out, s.tex,
                     {corner{a.px, a.py, f.t[0], f.t[1]}, corner{b.px, b.py, f.t[2], f.t[3]},
                      corner{c.px, c.py, f.t[4], f.t[5]}},
                     f.txn);
    }
}

// The frame loop from a starting screen: each frame() gives the screen as it is when the
// frame looks at the keyboard, then applies that frame's key.
struct loop {
    const scene& s;
    std::vector<uint8_t> screen;  // 320 × 200, row by row
    view virt{};
    std::array<uint8_t, 80 * 60> back{};
    float z = -240;
    int dx = 2, dy = 2, dz = 2, ax = 0, ay = 0, az = 0;

    loop(const scene& sc, std::vector<uint8_t> start) : s(sc), screen(std::move(start))
    {
        for (int x = 0; x < view_w; x++)
            for (int y = 0; y < view_h; y++)
                virt[size_t(x * view_h + y)] = screen[size_t(y * 320 + x)];
        for (int x = 40; x < 120; x++)
            for (int y = 20; y < 80; y++)
                back[size_t((x - 40) * 60 + y - 20)] = screen[size_t(y * 320 + x)];
    }

    // `key` is the code read in this frame, or 0.
    const std::vector<uint8_t>& frame(int key)
    {
        for (int x = 0; x < view_w; x++)
            for (int y = 0; y < view_h; y++)
                screen[size_t(y * 320 + x)] = virt[size_t(x * view_h + y)];
        for (int x = 40; x < 120; x++)
            for (int y = 20; y < 80; y++)
                virt[size_t(x * view_h + y)] = back[size_t((x - 40) * 60 + y - 20)];
        if (key == '+') z = std::min(z + 10, 100.0f);
        if (key == '-') z = std::max(z - 10, -1000.0f);
        auto clamp30 = [](int v) { return std::clamp(v, -30, 30); };
        if (key == 'a') dx = clamp30(dx + 1);
        if (key == 'd') dx = clamp30(dx - 1);
        if (key == 'w') dy = clamp30(dy + 1);
        if (key == 'x') dy = clamp30(dy - 1);
        if (key == 'q') dz = clamp30(dz + 1);
        if (key == 's') dz = clamp30(dz - 1);
        ax = ((ax + dx) % 360 + 360) % 360;
        ay = ((ay + dy) % 360 + 360) % 360;
        az = ((az + dz) % 360 + 360) % 360;
        draw_object(virt, s, ax, ay, az, z);
        return screen;
    }
};

}  // namespace model
