// default_art.cpp -- the default scene drawn from code: palette ramps, six textures, the cube
// and the dusk background
#include "default_art.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace y3d::scene {
namespace {

// Only +, -, *, /, sqrt and floor are used below: they round the same way on
// every IEEE machine, so the assets come out byte-identical everywhere.

double clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}
double frac(double t)
{
    return t - std::floor(t);
}
double smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}
double tri(double t)
{
    return std::abs(2.0 * frac(t) - 1.0);
}  // 1 at integers, 0 halfway

std::uint32_t hash32(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double hash01(int x, int y, std::uint32_t seed)
{
    return static_cast<double>(
               hash32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) >>
               8) /
           16777216.0;
}

// Smoothly interpolated lattice noise in 0..1.
double value_noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fbm(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * value_noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.0;
        y *= 2.0;
        amp *= 0.5;
    }
    return sum / norm;
}

// Palette index of a shade on a ramp; level is clamped to the ramp.
std::uint8_t shade(ramp r, double level)
{
    const int n = ramp_size(r);
    const int l = std::clamp(static_cast<int>(std::floor(level + 0.5)), 0, n - 1);
    return static_cast<std::uint8_t>(ramp_base(r) + l);
}

// 4x4 ordered dither, so long gradients over 32 shades do not band.
constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

std::uint8_t dithered(ramp r, double level, int x, int y)
{
    const double threshold = (bayer4[y & 3][x & 3] + 0.5) / 16.0;
    return shade(r, std::floor(level + threshold));
}

struct key {
    double at;  // position along the ramp, 0..1
    double r, g, b;
};

void fill_ramp(palette& pal, ramp which, std::initializer_list<key> keys)
{
    const int n = ramp_size(which);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const key* lo = keys.begin();
        const key* hi = lo;
        for (const key& k : keys) {
            if (k.at <= t)
                lo = &k;
            if (k.at >= t) {
                hi = &k;
                break;
            }
        }
        const double span = hi->at - lo->at;
        const double f = span > 0 ? (t - lo->at) / span : 0.0;
        auto mix = [&](double a, double b) {
            return static_cast<std::uint8_t>(
                std::clamp(static_cast<int>(std::floor(a + (b - a) * f + 0.5)), 0, 63));
        };
        pal[static_cast<std::size_t>(ramp_base(which) + i)] = {
            mix(lo->r, hi->r), mix(lo->g, hi->g), mix(lo->b, hi->b)};
    }
}

// ---- textures -------------------------------------------------------------

using plane = std::array<double, texture_bytes>;  // per-texel shade level

double& lv(plane& p, int u, int v)
{
    return p[static_cast<std::size_t>(v * tex_size + u)];
}

void brick_wall(plane& p, std::array<bool, texture_bytes>& mortar)
{
    for (int v = 0; v < tex_size; ++v) {
        const int row = v / 8, in_v = v % 8;
        const int offset = (row % 2) * 8;
        for (int u = 0; u < tex_size; ++u) {
            const int col = (u + offset) / 16, in_u = (u + offset) % 16;
            const bool is_mortar = in_v == 7 || in_u == 15;
            mortar[static_cast<std::size_t>(v * tex_size + u)] = is_mortar;
            if (is_mortar) {
                lv(p, u, v) = 9 + 3 * hash01(u, v, 7);
                continue;
            }
            double level = 12 + 8 * hash01(col, row, 11) +
                           3 * (fbm(u / 4.0, v / 4.0, 13, 2) - 0.5);
            if (in_v == 0)
                level += 4;  // lit top edge
            if (in_u == 0)
                level += 2;  // lit left edge
            if (in_v == 6)
                level -= 3;  // shadowed bottom edge
            if (in_u == 14)
                level -= 3;  // shadowed right edge
            lv(p, u, v) = level;
        }
    }
}

void checkerboard(plane& p)
{
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            const int cu = u / 8, cv = v / 8, iu = u % 8, iv = v % 8;
            double level = ((cu + cv) % 2 == 0) ? 22 : 9;
            if (iu == 0 || iv == 0)
                level += 4;
            if (iu == 7 || iv == 7)
                level -= 4;
            level += 3.0 * (u + v) / 126.0 - 1.5;  // gentle sheen across the tile
            lv(p, u, v) = level;
        }
    }
}

void rings(plane& p)
{
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            const double du = u - 31.5, dv = v - 31.5;
            const double d = std::sqrt(du * du + dv * dv);
            const double band = tri(d / 7.0);
            lv(p, u, v) = 5 + 24 * band * band - d / 10.0;
        }
    }
}

void wood(plane& p)
{
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            // Grain runs along u; rings of a log centred far to the left.
            const double warp = 5.0 * fbm(u / 24.0, v / 12.0, 23, 3);
            const double du = (u + 90) * 0.12, dv = v - 30 + warp;
            const double d = std::sqrt(du * du + dv * dv);
            const double g = frac(d / 3.1);
            double level = 13 + 9 * g * g + 4 * (fbm(u / 2.0, v / 8.0, 29, 2) - 0.5);
            const int plank_v = v % 21;
            if (plank_v == 20)
                level = 5;  // seam between planks
            else if (plank_v == 0)
                level += 3;  // plank edge catches the light
            lv(p, u, v) = level;
        }
    }
}

void plasma(plane& p)
{
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            const double n = fbm(u / 18.0, v / 18.0, 31, 4);
            const double band = tri(n * 3.0);
            lv(p, u, v) = 4 + 27 * (1.0 - band) * (1.0 - band);
        }
    }
}

void quilt(plane& p)
{
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            // Diamonds: distance to the nearest diagonal seam, lit from the top left.
            const int a = (u + v) % 16, b = (u - v + 64) % 16;
            const int da = std::min(a, 15 - a), db = std::min(b, 15 - b);
            const int edge = std::min(da, db);
            double level = 8 + 2.2 * edge;
            if (edge == da && a < 8)
                level += 3;
            if (edge == db && b >= 8)
                level -= 2;
            lv(p, u, v) = level;
        }
    }
}

struct pip_spot {
    double u, v;
};

// Pip layout of a die face, on a 64-texel face.
std::vector<pip_spot> pips_for(int number)
{
    constexpr double lo = 15.5, mid = 31.5, hi = 47.5;
    switch (number) {
    case 1: return {{mid, mid}};
    case 2: return {{lo, lo}, {hi, hi}};
    case 3: return {{lo, lo}, {mid, mid}, {hi, hi}};
    case 4: return {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    case 5: return {{lo, lo}, {hi, lo}, {mid, mid}, {lo, hi}, {hi, hi}};
    default: return {{lo, lo}, {hi, lo}, {lo, mid}, {hi, mid}, {lo, hi}, {hi, hi}};
    }
}

}  // namespace

palette make_palette()
{
    palette pal{};  // index 0 stays black
    fill_ramp(pal, ramp::grey, {{0, 2, 2, 3}, {0.5, 31, 31, 33}, {1, 63, 63, 63}});
    fill_ramp(pal, ramp::red, {{0, 6, 1, 1}, {0.55, 46, 10, 6}, {1, 63, 46, 34}});
    fill_ramp(pal, ramp::green, {{0, 1, 6, 2}, {0.55, 12, 42, 10}, {1, 46, 63, 36}});
    fill_ramp(pal, ramp::blue, {{0, 1, 2, 10}, {0.55, 10, 24, 54}, {1, 44, 54, 63}});
    fill_ramp(pal, ramp::gold, {{0, 8, 4, 1}, {0.55, 42, 25, 8}, {1, 63, 56, 26}});
    fill_ramp(pal, ramp::purple, {{0, 5, 1, 8}, {0.55, 34, 12, 46}, {1, 58, 44, 63}});
    fill_ramp(pal, ramp::cyan, {{0, 0, 6, 8}, {0.55, 6, 40, 44}, {1, 44, 63, 63}});
    // Night sky at the top, through violet and rose to the glow at the horizon.
    fill_ramp(
        pal, ramp::dusk,
        {{0, 1, 1, 7}, {0.3, 6, 3, 18}, {0.6, 26, 8, 32}, {0.82, 52, 20, 26}, {1, 63, 46, 24}});
    return pal;
}

texture make_texture(int number)
{
    static constexpr ramp side_ramp[tex_count] = {ramp::red,  ramp::blue,   ramp::green,
                                                  ramp::gold, ramp::purple, ramp::cyan};
    if (number < 1 || number > tex_count)
        throw std::invalid_argument("texture number out of range");
    const ramp r = side_ramp[number - 1];

    plane p{};
    std::array<bool, texture_bytes> mortar{};
    switch (number) {
    case 1: brick_wall(p, mortar); break;
    case 2: checkerboard(p); break;
    case 3: rings(p); break;
    case 4: wood(p); break;
    case 5: plasma(p); break;
    default: quilt(p); break;
    }

    texture t{};
    for (int v = 0; v < tex_size; ++v) {
        for (int u = 0; u < tex_size; ++u) {
            const auto i = static_cast<std::size_t>(v * tex_size + u);
            t[i] = mortar[i] ? shade(ramp::grey, p[i]) : shade(r, p[i]);
        }
    }

    // Ivory pips with a dark rim and a highlight, so the side number reads at any angle.
    constexpr double radius = 6.5;
    for (const pip_spot& s : pips_for(number)) {
        for (int v = 0; v < tex_size; ++v) {
            for (int u = 0; u < tex_size; ++u) {
                const double du = u - s.u, dv = v - s.v;
                const double d = std::sqrt(du * du + dv * dv);
                const auto i = static_cast<std::size_t>(v * tex_size + u);
                if (d < radius - 1.0) {
                    const double hu = du + 2.0, hv = dv + 2.0;  // highlight up and to the left
                    const double h = clamp01(1.0 - std::sqrt(hu * hu + hv * hv) / radius);
                    t[i] = shade(ramp::grey, 21 + 10 * h - d / 2.0);
                } else if (d < radius + 0.5) {
                    t[i] = shade(ramp::grey, 2);
                } else if (d < radius + 1.5 && du + dv > 0) {
                    t[i] = shade(r, 2);  // drop shadow down and to the right
                }
            }
        }
    }

    // A darker frame so the cube's edges read well.
    for (int k = 0; k < tex_size; ++k) {
        t[static_cast<std::size_t>(k)] = shade(r, 1);
        t[static_cast<std::size_t>((tex_size - 1) * tex_size + k)] = shade(r, 1);
        t[static_cast<std::size_t>(k * tex_size)] = shade(r, 1);
        t[static_cast<std::size_t>(k * tex_size + tex_size - 1)] = shade(r, 1);
    }
    return t;
}

void set_radii(scene_data& s)
{
    // Not read by the demonstration; kept meaningful for other readers of the file.
    double far = 0;
    std::array<double, 3> extent{};
    for (const vertex& v : s.vertex_list) {
        far = std::max(far,
                       std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
        extent[0] = std::max(extent[0], std::abs(double(v.x)));
        extent[1] = std::max(extent[1], std::abs(double(v.y)));
        extent[2] = std::max(extent[2], std::abs(double(v.z)));
    }
    // coordinates near the largest float reach beyond it: infinity, not a float cast out of
    // range
    s.max_raio = far > std::numeric_limits<float>::max()
                     ? std::numeric_limits<float>::infinity()
                     : float(far);
    s.mid_raio = float(std::min({extent[0], extent[1], extent[2]}));
}

void set_level_defaults(scene_data& s, const std::string& name)
{
    s.nome = {};
    std::copy_n(name.begin(), std::min(name.size(), s.nome.size() - 1), s.nome.begin());
    s.inipos.z = -240.0f;  // where the eye starts
}

scene_data make_scene()
{
    scene_data s;
    for (int k = 0; k < tex_count; ++k)
        s.textures[std::size_t(k)] = make_texture(k + 1);
    s.paleta = make_palette();
    set_level_defaults(s, default_name);
    put_default_cube(s);
    return s;
}

void put_default_cube(scene_data& s)
{
    // At the start distance the cube must stay inside the central block that every frame
    // puts back, whatever the rotation: from 240 away, a half-side of 30 keeps it 7 pixels
    // inside the block at the least (the nearest edge is the block's top and bottom).
    constexpr float half = cube_half_side;

    // Vertex i has bit 0 -> +x, bit 1 -> +y, bit 2 -> +z.
    for (int i = 0; i < vertex_count; ++i) {
        vertex& v = s.vertex_list[std::size_t(i)];
        v = {};
        v.x = (i & 1) ? half : -half;
        v.y = (i & 2) ? half : -half;
        v.z = (i & 4) ? half : -half;
    }

    // Each side seen from outside: outward normal n, texture-right r and
    // texture-down d with r x d == -n. Screen y grows down and depth away from
    // the eye, so corners walked (0,0) -> (1,0) -> (1,1) then run clockwise on
    // screen whenever the side faces the viewer. Opposite sides sum to 7.
    struct side {
        int n[3], r[3], d[3];
        std::int16_t txn;
    };
    static constexpr side sides[tex_count] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1},   // front, toward the eye at start
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 2},    // right
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 3},  // top
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 4},    // bottom
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 5},  // left
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 6},   // back
    };
    // Faces name their corners by vertex number, and vertex number k is the k-th
    // record: vertex i of the list above is number i + 1.
    auto corner = [](const side& sd, int cu, int cv) {
        int index = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const int c = sd.n[axis] + (2 * cu - 1) * sd.r[axis] + (2 * cv - 1) * sd.d[axis];
            if (c > 0)
                index |= 1 << axis;
        }
        return static_cast<std::int16_t>(index + 1);
    };

    constexpr std::int16_t m = tex_size - 1;
    std::size_t f = 0;
    for (const side& sd : sides) {
        const std::int16_t c00 = corner(sd, 0, 0), c10 = corner(sd, 1, 0);
        const std::int16_t c11 = corner(sd, 1, 1), c01 = corner(sd, 0, 1);
        face& a = s.face_list[f++];
        a = {};
        a.p1 = c00, a.p2 = c10, a.p3 = c11;
        a.tx1 = 0, a.ty1 = 0, a.tx2 = m, a.ty2 = 0, a.tx3 = m, a.ty3 = m;
        a.txn = sd.txn;
        face& b = s.face_list[f++];
        b = {};
        b.p1 = c00, b.p2 = c11, b.p3 = c01;
        b.tx1 = 0, b.ty1 = 0, b.tx2 = m, b.ty2 = m, b.tx3 = 0, b.ty3 = m;
        b.txn = sd.txn;
    }
    set_radii(s);
}

// ---- background -----------------------------------------------------------

image make_background()
{
    image img;
    constexpr int horizon = 140;
    // The cube spins in the top-left quarter: nothing but smooth sky there.
    auto in_viewport = [](int x, int y) { return x < screen_w / 2 && y < screen_h / 2; };

    // Sky.
    for (int y = 0; y < horizon; ++y) {
        const double t = static_cast<double>(y) / (horizon - 1);
        const double level = t * t * (ramp_size(ramp::dusk) - 1);
        for (int x = 0; x < screen_w; ++x)
            img.at(x, y) = dithered(ramp::dusk, level, x, y);
    }

    // Stars where the sky is still dark, thinning toward the horizon; behind
    // the cube only a few faint ones.
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < screen_w; ++x) {
            const bool calm = in_viewport(x, y);
            const double chance = (calm ? 0.003 : 0.012) * (1.0 - y / 96.0);
            if (hash01(x, y, 41) >= chance)
                continue;
            const double glow = hash01(x, y, 43);
            img.at(x, y) = shade(ramp::grey, calm ? 5 + 5 * glow : 10 + 20 * glow);
        }
    }

    // A setting sun, cut by bands that widen toward the horizon.
    constexpr double sun_x = 244, sun_y = 112, sun_r = 34;
    for (int y = static_cast<int>(sun_y - sun_r); y < horizon; ++y) {
        for (int x = static_cast<int>(sun_x - sun_r); x <= static_cast<int>(sun_x + sun_r);
             ++x) {
            const double dx = x - sun_x, dy = y - sun_y;
            if (dx * dx + dy * dy > sun_r * sun_r)
                continue;
            const int below = y - static_cast<int>(sun_y) + 6;
            if (below >= 0 && below % 7 < 1 + below / 14)
                continue;
            const double t = (y - (sun_y - sun_r)) / (2 * sun_r);
            img.at(x, y) = dithered(ramp::gold, 31 - 13 * t, x, y);
        }
    }

    // Two ranges of hills by midpoint displacement from a fixed seed.
    auto ridge = [](std::uint32_t seed, double lo, double hi) {
        std::vector<double> h(screen_w + 1, 0.0);
        int step = 64;
        for (int x = 0; x <= screen_w; x += step)
            h[static_cast<std::size_t>(x)] = lo + (hi - lo) * hash01(x, 0, seed);
        double rough = (hi - lo) * 0.5;
        for (; step > 1; step /= 2, rough *= 0.55) {
            for (int x = step / 2; x < screen_w; x += step) {
                const double mid = 0.5 * (h[static_cast<std::size_t>(x - step / 2)] +
                                          h[static_cast<std::size_t>(x + step / 2)]);
                h[static_cast<std::size_t>(x)] = mid + rough * (hash01(x, step, seed) - 0.5);
            }
        }
        return h;
    };
    const std::vector<double> far = ridge(51, 10, 34);
    const std::vector<double> near = ridge(53, 3, 16);
    for (int x = 0; x < screen_w; ++x) {
        const int far_top = horizon - static_cast<int>(far[static_cast<std::size_t>(x)]);
        const int near_top = horizon - static_cast<int>(near[static_cast<std::size_t>(x)]);
        for (int y = std::max(far_top, screen_h / 2); y < horizon; ++y)
            img.at(x, y) = y == far_top
                               ? shade(ramp::purple, 11)
                               : dithered(ramp::purple, 7 - 3.0 * (y - far_top) / 34, x, y);
        for (int y = std::max(near_top, screen_h / 2); y < horizon; ++y)
            img.at(x, y) = y == near_top ? shade(ramp::purple, 6) : shade(ramp::purple, 2);
    }

    // Ground: a dark plain with a grid running off to the horizon.
    for (int y = horizon; y < screen_h; ++y) {
        const double t = static_cast<double>(y - horizon) / (screen_h - horizon);
        for (int x = 0; x < screen_w; ++x)
            img.at(x, y) = dithered(ramp::blue, 1 + 3 * (1 - t), x, y);
    }
    auto grid = [&](int x, int y) {
        const double t = static_cast<double>(y - horizon) / (screen_h - 1 - horizon);
        img.at(x, y) = shade(ramp::cyan, 2 + 27 * t);
    };
    // Cross lines at equal steps of depth; stop once they would crowd together.
    for (int k = 1, last = screen_h + 10;; ++k) {
        const int y = horizon + static_cast<int>(std::floor(360.0 / (k + 5)));
        if (last - y < 3 || y - horizon < 3)
            break;
        last = y;
        if (y < screen_h)
            for (int x = 0; x < screen_w; ++x)
                grid(x, y);
    }
    constexpr double vanish_x = screen_w / 2.0;
    for (int line = -12; line <= 12; ++line) {
        const double spread = line * 30.0 /
                              (screen_h - horizon);  // x per row below the horizon
        for (int y = horizon + 2; y < screen_h; ++y) {
            const double x0 = vanish_x + spread * (y - horizon), x1 = x0 + spread;
            const int a = static_cast<int>(std::floor(std::min(x0, x1) + 0.5));
            const int b = std::max(a, static_cast<int>(std::floor(std::max(x0, x1) + 0.5)) - 1);
            for (int x = std::max(a, 0); x <= std::min(b, screen_w - 1); ++x)
                grid(x, y);
        }
    }
    for (int x = 0; x < screen_w; ++x)
        img.at(x, horizon) = dithered(ramp::dusk, 27, x, horizon);
    return img;
}

}  // namespace y3d::scene
