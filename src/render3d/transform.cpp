// transform.cpp -- initseno and transform: every formula in double, rounded to single
#include "render3d/transform.h"

#include <cmath>

float seno[seno_size];
bool projected[vertex_count + 1];

void initseno()
{
    // the step is 0.0175 rad, not pi / 180: 360 steps span a little more than a turn
    for (int i = 0; i < seno_size; i++)
        seno[i] = float(std::sin(double(i) * 0.0175));
}

namespace {

// ceil of the single-precision value, when it fits a 16-bit position.
bool fits16(float t, int16_t& out)
{
    double c = std::ceil(double(t));
    if (!(c >= -32768.0 && c <= 32767.0))
        return false;
    out = int16_t(c);
    return true;
}

}  // namespace

void transform(Yvertex_H (&vertex)[vertex_count + 1], int16_t ax, int16_t ay, int16_t az,
               const olho_H& olho, int16_t maxx, int16_t midx, int16_t maxy, int16_t midy)
{
    const double s1 = seno[ax], c1 = seno[ax + 90];
    const double s2 = seno[ay], c2 = seno[ay + 90];
    const double s3 = seno[az], c3 = seno[az + 90];

    // x–z plane by ax, y–z by az, x–y by ay; each assignment rounds to single
    for (int v = 1; v <= vertex_count; v++) {
        Yvertex_H& p = vertex[v];
        const double x = p.x, y = p.y, z = p.z;
        float tx = float(x * c1 - z * s1);
        float tz = float(x * s1 + z * c1);
        p.rz = float(double(tz) * c3 - y * s3);
        float ty = float(y * c3 + double(tz) * s3);
        p.rx = float(double(tx) * c2 + double(ty) * s2);
        p.ry = float(double(ty) * c2 - double(tx) * s2);
        p.rx = float(double(p.rx) - double(olho.x));
        p.ry = float(double(p.ry) - double(olho.y));
        p.rz = float(double(p.rz) - double(olho.z));

        // at or behind the eye the division means nothing: no position
        p.px = 0;
        p.py = 0;
        projected[v] = false;
        if (!(std::isfinite(p.rz) && p.rz > 0.0f))
            continue;
        float tmpx = float(((maxx * (double(p.rx) / double(p.rz))) * 0.82) + midx);
        float tmpy = float((maxy * (double(p.ry) / double(p.rz))) + midy);
        int16_t px, py;
        if (fits16(tmpx, px) && fits16(tmpy, py)) {
            p.px = px;
            p.py = py;
            projected[v] = true;
        }
    }
}
