// tpoly_sums.cpp -- repeated_sums: runs of equal float additions in closed form
//
// While s and every s + m stay in one binade [2^e, 2^(e+1)] (in magnitude), the grid there
// is the multiples of u = 2^(e−23), s is a multiple of u, and the rounded s + m is
// s + round(m / u)·u, the same step for every add. The one exception is a tie (m / u ends
// in .5): ties go to the even multiple, so after the first such add s is even and the step
// stays even from then on. Each round does one add as it stands (it may leave the binade,
// or start from zero, a subnormal or a tie), then takes every add that stays in the binade
// at once, in integers on the bits: the bits of s move by k steps.
//
// The runs go side by side in vector lanes, each lane its own run: a round costs about as
// much for eight as for one, and the rounds of a run are one long chain of dependent steps,
// so two vectors' rounds interleave.
#include "raster/tpoly_sums.h"

#include <cstring>

#include "raster/lanes.h"

namespace {

// Runs in P vectors of W lanes each (vi, vf: W 32-bit integers or floats), the P vectors
// interleaved round by round. One template for both forms: four lanes a vector with SSE2
// (wider vectors than the target has would be taken apart lane by lane), eight inside the
// AVX2 target.
// `shifts`: the target shifts each lane by its own count (AVX2), so |M| is taken apart in
// integers; otherwise in floats, exactly.
template <typename vi, typename vf, int P, bool shifts>
[[gnu::always_inline]] inline void sums_in_lanes(float* s, const float* m, const int32_t* n)
{
    typedef uint32_t vu __attribute__((vector_size(sizeof(vi))));
    vi sb[P], mb[P], left[P], em_true[P], Mi[P];
    vf Mm[P];
    std::memcpy(sb, s, sizeof sb);
    std::memcpy(mb, m, sizeof mb);
    std::memcpy(left, n, sizeof left);
    for (int p = 0; p < P; p++) {
        // m = ±Mm·2^(em − 150), a subnormal with exponent 1 and no leading bit; Mm < 2^24
        // is exact as a float
        const vi em = mb[p] >> 23 & 0xFF;
        const vi subnormal = em == 0;
        em_true[p] = em - subnormal;
        Mi[p] = (mb[p] & 0x7FFFFF) | (~subnormal & 0x800000);
        Mm[p] = __builtin_convertvector(Mi[p], vf);
    }
    // Where a binade holds few steps (|s| below 32 |m|: about zero, where many runs start)
    // a round costs more than the adds it takes, so those adds go one by one, eight at a
    // time; each lane leaves that range within some 64 adds.
    for (int p = 0; p < P; p++) {
        vi b = sb[p], to_go = left[p];
        const vf far = (vf)(mb[p] & 0x7FFFFFFF) * 32.0f;
        for (;;) {
            const vi near = (to_go > 0) & ((vf)(b & 0x7FFFFFFF) < far);
            if (!any_lane(near))
                break;
            for (int j = 0; j < 8; j++) {
                const vi go = to_go > 0;
                b = Y3D_PICK(go, (vi)((vf)b + (vf)mb[p]), b);
                to_go += go;
            }
        }
        sb[p] = b, left[p] = to_go;
    }
    for (bool more = true; more;) {
        more = false;
        for (int p = 0; p < P; p++) {
            vi& b = sb[p];
            vi& to_go = left[p];
            // a vector whose runs have all ended is passed over (no lambda here: clang would
            // compile one without the AVX2 target)
            const vi live = to_go > 0;
            if (!any_lane(live))
                continue;
            more = true;
            // the add as it stands; a lane that it leaves as it was has its value for good
            const vi tb = (vi)((vf)b + (vf)mb[p]);
            const vi moved = live & (tb != b);
            b = Y3D_PICK(live, tb, b);
            to_go = moved & (to_go - 1);
            vi go = moved & (to_go > 0);

            // m in units u = 2^(e − 150) of s's binade: |M| = Mm / 2^sh. Where m is not
            // below half of 2^e the binade holds a step or two, taken one by one; likewise
            // at or below e 1 (subnormal neighbours), above 252 (where 2^(e+1) overflows;
            // inf and NaN, which the next add keeps), and where |M| < 1/4 (no step: the
            // next add shows it).
            const vi e = b >> 23 & 0xFF;
            const vi sh = e - em_true[p];
            go &= (e >= 2) & (e <= 252) & (sh >= 1) & (sh <= 25);
            // |M| = a + a fraction, compared with a half: a tie rounds to even, which from
            // an even S is the even one of a and a + 1
            const vi shift = sh & 31;  // sh itself where the lane goes on
            vi a, exact, tie, above;
            if constexpr (shifts) {
                a = (vi)((vu)Mi[p] >> (vu)shift);
                const vu unit = (vu{} + 1) << (vu)shift;
                const vi r = Mi[p] & (vi)(unit - 1), half = (vi)(unit >> 1);
                exact = r == 0, tie = r == half, above = r > half;
            } else {
                const vf x = Mm[p] * (vf)((127 - shift) << 23);  // exact: a power of two
                a = __builtin_convertvector(x, vi);
                const vf f = x - __builtin_convertvector(a, vf);  // exact
                exact = f == 0.0f, tie = f == 0.5f, above = f > 0.5f;
            }
            // s = ±S·u with S in [2^23, 2^24); the grid is symmetric, so work on S, moving
            // up when m has s's sign
            const vi S = (b & 0x7FFFFF) | 0x800000;
            go &= ~(tie & -(S & 1));  // a tie from an odd multiple: the next add evens it
            const vi D = a - (above | (tie & -(a & 1)));
            const vi ceil_a = a - ~exact;
            const vi up = (b ^ mb[p]) >= 0;
            // every sum S ± |M| must lie in [2^23, 2^24] for the step to hold: S within
            // [lo, hi], whose distance from S, divided by the step, counts the adds
            const vi dist = Y3D_PICK(up, (1 << 24) - ceil_a - S, S - (1 << 23) - ceil_a);
            go &= (dist >= 0) & (D > 0);
            // steps 0 .. room stay inside, so room + 1 adds can be taken; the quotient of
            // two whole numbers below 2^24, rounded to single precision, truncates to the
            // true one
            const vi step = Y3D_PICK(D > 0, D, vi{} + 1);
            const vi room = __builtin_convertvector(
                __builtin_convertvector(dist, vf) / __builtin_convertvector(step, vf), vi);
            const vi k = Y3D_PICK(to_go <= room, to_go, room + 1);
            // S ± k·step stays in [2^23, 2^24] where the lane goes on: the bits of s move by
            // as much (2^24 carries into the exponent, as it should; elsewhere any bits)
            const vu moves = (vu)k * (vu)(Y3D_PICK(up, step, -step) & go);
            b = (vi)((vu)b + moves);
            to_go -= k & go;
        }
    }
    std::memcpy(s, sb, sizeof sb);
}

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

}  // namespace

void repeated_sums(float (&s)[8], const float (&m)[8], const int32_t (&n)[8])
{
    sums_in_lanes<v4i, v4f, 2, false>(s, m, n);
}
void repeated_sums(float (&s)[16], const float (&m)[16], const int32_t (&n)[16])
{
    sums_in_lanes<v4i, v4f, 4, false>(s, m, n);
}
void repeated_sums(float (&s)[64], const float (&m)[64], const int32_t (&n)[64])
{
    sums_in_lanes<v4i, v4f, 16, false>(s, m, n);
}

// (a template would lose the target attribute: GCC then takes the vectors apart)
#if defined(__x86_64__) || defined(__i386__)
typedef float v8f __attribute__((vector_size(32)));
typedef int32_t v8i __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void repeated_sums_avx2(float (&s)[8], const float (&m)[8],
                                                const int32_t (&n)[8])
{
    sums_in_lanes<v8i, v8f, 1, true>(s, m, n);
}
[[gnu::target("avx2")]] void repeated_sums_avx2(float (&s)[16], const float (&m)[16],
                                                const int32_t (&n)[16])
{
    sums_in_lanes<v8i, v8f, 2, true>(s, m, n);
}
[[gnu::target("avx2")]] void repeated_sums_avx2(float (&s)[64], const float (&m)[64],
                                                const int32_t (&n)[64])
{
    sums_in_lanes<v8i, v8f, 8, true>(s, m, n);
}
#else
void repeated_sums_avx2(float (&s)[8], const float (&m)[8], const int32_t (&n)[8])
{
    repeated_sums(s, m, n);
}
void repeated_sums_avx2(float (&s)[16], const float (&m)[16], const int32_t (&n)[16])
{
    repeated_sums(s, m, n);
}
void repeated_sums_avx2(float (&s)[64], const float (&m)[64], const int32_t (&n)[64])
{
    repeated_sums(s, m, n);
}
#endif

float repeated_sum(float s, float m, int32_t n)
{
    float ss[4] = {s}, ms[4] = {m};
    const int32_t ns[4] = {n};
    sums_in_lanes<v4i, v4f, 1, false>(ss, ms, ns);
    return ss[0];
}
