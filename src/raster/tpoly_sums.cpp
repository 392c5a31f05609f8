// tpoly_sums.cpp -- repeated_sum: a run of equal float additions in closed form
//
// While s and every s + m stay in one binade [2^e, 2^(e+1)] (in magnitude), the grid there
// is the multiples of u = 2^(e−23), s is a multiple of u, and the rounded s + m is
// s + round(m / u)·u, the same step for every add. The one exception is a tie (m / u ends
// in .5): ties go to the even multiple, so after the first such add s is even and the step
// stays even from then on. Outside the normal range, or where an add leaves the binade,
// the add is done as it stands. The binade and the multiple come straight from the bits.
#include "raster/tpoly_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t two23 = int64_t{1} << 23, two24 = int64_t{1} << 24;

// 2^k as a double, for k well inside the double range.
double power_of_two(int k)
{
    return std::ldexp(1.0, k);
}

// The float's bits and back, through memcpy: the web build's C++ library lacks bit_cast.
uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float bits_float(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The largest whole number not above x, for |x| < 2^62.
int64_t floor_whole(double x)
{
    const int64_t t = int64_t(x);  // toward zero
    return t - (double(t) > x);
}

}  // namespace

float repeated_sum(float s, float m, int64_t n)
{
    while (n > 0) {
        if (!std::isfinite(s) || !std::isfinite(m))
            return s + m;  // inf or NaN: the first add gives what every later add keeps
        if (m == 0.0f)
            return s;
        const uint32_t bits = float_bits(s);
        const uint32_t sign = bits & 0x80000000u;
        const int e = int(bits >> 23 & 0xFF);
        if (e < 2 || e > 252) {
            s = s + m;  // subnormal, zero, or where 2^(e+1) would overflow: one add
            n--;
            continue;
        }
        // s = ±S·u with S in [2^23, 2^24) and u = 2^(e − 150); work on the positive side,
        // the grid is symmetric
        const int64_t S = int64_t(bits & 0x7FFFFFu) | two23;
        const double M = double(sign ? -m : m) * power_of_two(150 - e);  // exact
        // the sum's exact value S + M must lie in [2^23, 2^24] for the step to hold
        if (!(std::fabs(M) <= double(two23))) {
            s = s + m;
            n--;
            continue;
        }
        const int64_t fM = floor_whole(M);
        const double frac = M - double(fM);  // exact, in [0, 1)
        const int64_t cM = frac == 0.0 ? fM : fM + 1;
        const int64_t lo = two23 - fM, hi = two24 - cM;  // bounds on S itself
        if (S < lo || S > hi) {
            s = s + m;  // this add leaves the binade
            n--;
            continue;
        }
        int64_t D;
        if (frac != 0.5) {
            D = frac < 0.5 ? fM : fM + 1;
        } else if (S % 2 != 0) {
            s = s + m;  // a tie from an odd multiple: one add makes it even
            n--;
            continue;
        } else {
            D = fM % 2 == 0 ? fM : fM + 1;  // from an even one, the even step
        }
        if (D == 0)
            return s;  // every add rounds back to s
        // steps k = 0 .. K−1 keep S + k·D in [lo, hi]; all of these are whole, below 2^25
        const int64_t room = D > 0 ? (hi - S) / D : (S - lo) / -D;
        const int64_t k = std::min(n, room + 1);
        const int64_t T = S + k * D;  // in [2^23, 2^24]
        const uint32_t out = T == two24 ? uint32_t(e + 1) << 23
                                        : uint32_t(e) << 23 | uint32_t(T & 0x7FFFFF);
        s = bits_float(sign | out);
        n -= k;
    }
    return s;
}
