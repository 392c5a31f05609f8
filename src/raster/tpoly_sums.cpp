// tpoly_sums.cpp -- repeated_sum: a run of equal float additions in closed form
//
// While s and every s + m stay in one binade [2^e, 2^(e+1)] (in magnitude), the grid there
// is the multiples of u = 2^(e−23), s is a multiple of u, and the rounded s + m is
// s + round(m / u)·u, the same step for every add. The one exception is a tie (m / u ends
// in .5): ties go to the even multiple, so after the first such add s is even and the step
// stays even from then on. Outside the normal range, or where an add leaves the binade,
// the add is done as it stands.
#include "raster/tpoly_sums.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double two23 = 8388608.0, two24 = 16777216.0;

}  // namespace

float repeated_sum(float s, float m, int64_t n)
{
    while (n > 0) {
        if (!std::isfinite(s) || !std::isfinite(m))
            return s + m;  // inf or NaN: the first add gives what every later add keeps
        if (m == 0.0f)
            return s;
        const float a = std::fabs(s);
        if (a < 0x1p-125f || a >= 0x1p126f) {
            s = s + m;  // subnormal, zero, or where 2^(e+1) would overflow: one add
            n--;
            continue;
        }
        // s = S·u with |S| in [2^23, 2^24); work on the positive side, the grid is symmetric
        int e;
        std::frexp(a, &e);  // a = f·2^e, f in [0.5, 1): u = 2^(e−24)
        const bool negative = s < 0.0f;
        const double S = std::ldexp(double(a), 24 - e);
        const double M = std::ldexp(double(negative ? -m : m), 24 - e);  // exact: a power of 2
        // the sum's exact value S + M must lie in [2^23, 2^24] for the step to hold
        const double fM = std::floor(M), cM = std::ceil(M);
        const double lo = two23 - fM, hi = two24 - cM;  // bounds on S itself, whole numbers
        if (!(S >= lo && S <= hi)) {
            s = s + m;  // this add leaves the binade
            n--;
            continue;
        }
        const bool tie = M - fM == 0.5;
        double D;
        if (!tie) {
            D = std::nearbyint(M);  // no tie, so the rounding direction does not matter
        } else {
            if (std::fmod(S, 2.0) != 0.0) {
                s = s + m;  // a tie from an odd multiple: one add makes it even
                n--;
                continue;
            }
            D = std::fmod(fM, 2.0) == 0.0 ? fM : fM + 1.0;  // from an even one, the even step
        }
        if (D == 0.0)
            return s;  // every add rounds back to s
        // steps k = 0 .. K−1 keep S + k·D in [lo, hi]; all of these are whole, below 2^25
        const int64_t iS = int64_t(S), iD = int64_t(D);
        const int64_t room = iD > 0 ? (int64_t(hi) - iS) / iD : (iS - int64_t(lo)) / -iD;
        const int64_t k = std::min(n, room + 1);
        const float t = float(std::ldexp(double(iS + k * iD), e - 24));
        s = negative ? -t : t;
        n -= int64_t(k);
    }
    return s;
}
