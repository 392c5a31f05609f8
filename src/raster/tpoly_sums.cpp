// tpoly_sums.cpp -- repeated_sum: a run of equal float additions in closed form
//
// While s and every s + m stay in one binade [2^e, 2^(e+1)] (in magnitude), the grid there
// is the multiples of u = 2^(e−23), s is a multiple of u, and the rounded s + m is
// s + round(m / u)·u, the same step for every add. The one exception is a tie (m / u ends
// in .5): ties go to the even multiple, so after the first such add s is even and the step
// stays even from then on. Each round does one add as it stands (it may leave the binade,
// or start from zero, a subnormal or a tie), then takes every add that stays in the binade
// at once, in integers on the bits: no float is formed but the result.
#include "raster/tpoly_sums.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int64_t two23 = int64_t{1} << 23, two24 = int64_t{1} << 24;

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

}  // namespace

float repeated_sum(float s, float m, int64_t n)
{
    const uint32_t mbits = float_bits(m);
    const int em = int(mbits >> 23 & 0xFF);
    // m = ±Mm·2^(em − 150), subnormals with their own exponent 1 and no leading bit
    const int64_t Mm = int64_t(mbits & 0x7FFFFFu) | (em != 0 ? two23 : 0);
    const int em_true = em != 0 ? em : 1;
    while (n > 0) {
        const float t = s + m;
        n--;
        if (float_bits(t) == float_bits(s))
            return s;  // every later add gives s again
        s = t;
        if (!std::isfinite(s))
            return s;  // inf or NaN: every later add keeps it
        if (n == 0)
            break;
        const uint32_t bits = float_bits(s);
        const int e = int(bits >> 23 & 0xFF);
        // m in units u = 2^(e − 150) of s's binade: M = Mm / 2^sh. Where m is not below
        // half of 2^e the binade holds a step or two: taken one by one. At or below e 1
        // (subnormal neighbours) and above 252 (2^(e+1) overflows) likewise.
        const int sh = e - em_true;
        if (e < 2 || e > 252 || sh < 1)
            continue;
        // s = ±S·u with S in [2^23, 2^24); the grid is symmetric, so work on S, moving up
        // when m has s's sign
        const int64_t S = int64_t(bits & 0x7FFFFFu) | two23;
        const bool up = (bits ^ mbits) >> 31 == 0;
        // |M| = a + r / 2^sh, r compared with the half: a tie rounds to even, which from an
        // even S is the even one of a and a + 1
        int64_t a, D;
        bool exact;
        if (sh >= 26) {
            // |M| < 1/4: rounds to no step, which the add above would have shown; the
            // exception is s = 2^e moving down into the finer grid below, taken one by one
            continue;
        } else {
            a = Mm >> sh;
            const int64_t r = Mm & ((int64_t{1} << sh) - 1), half = int64_t{1} << (sh - 1);
            exact = r == 0;
            if (r == half && S % 2 != 0)
                continue;  // a tie from an odd multiple: the next add makes it even
            D = a + (r > half || (r == half && a % 2 != 0));
        }
        // every sum S ± |M| must lie in [2^23, 2^24] for the step to hold: S within
        // [lo, hi], whose distance from S, divided by the step, counts the adds
        const int64_t ceil_a = a + !exact;
        const int64_t dist = up ? two24 - ceil_a - S : S - two23 - ceil_a;
        if (dist < 0 || D == 0)
            continue;
        // steps 0 .. room stay inside, so room + 1 adds can be taken; the quotient of two
        // whole numbers below 2^24, rounded in double, truncates to the true one
        int64_t k = n;
        if (n > (int64_t{1} << 30) || (n - 1) * D > dist)
            k = int64_t(double(dist) / double(D)) + 1;
        const int64_t T = up ? S + k * D : S - k * D;  // in [2^23, 2^24]
        const uint32_t out = T == two24 ? uint32_t(e + 1) << 23
                                        : uint32_t(e) << 23 | uint32_t(T & 0x7FFFFF);
        s = bits_float((bits & 0x80000000u) | out);
        n -= k;
    }
    return s;
}
