// sums.cpp -- fuzz target: repeated_sums and repeated_sum over runs taken from the bytes
//
// Checks: every form (one run, eight lanes, sixteen lanes, SSE2 and AVX2) leaves in each lane
// the bits that the one-add loop leaves (any NaN for a NaN); lanes with n = 0 keep theirs.
#include <cmath>

#include "fuzz.h"
#include "raster/tpoly.h"
#include "raster/tpoly_sums.h"

namespace {

constexpr int lanes = 16;

float from_bits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The reference: one rounded add at a time.
FUZZ_UNTRACED float one_add_at_a_time(float s, float m, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        s += m;
    return s;
}

FUZZ_UNTRACED bool same(float want, float got)
{
    uint32_t a, b;
    std::memcpy(&a, &want, sizeof a);
    std::memcpy(&b, &got, sizeof b);
    return std::isnan(want) ? std::isnan(got) : a == b;
}

struct runs {
    float s[lanes], m[lanes], want[lanes];
    int32_t n[lanes];
};

// One lane from eleven bytes: a kind, then s's and m's bits and a count, which the kind may
// reshape into what Tpoly feeds the sums, a tie, a walk onto a binade's end, or an m a few
// binades from s (at the ends of the range too, where raw bits seldom meet).
void read_lane(fuzz_reader& in, runs& r, int l)
{
    const uint8_t kind = in.u8();
    uint32_t sb = in.u32(), mb = in.u32();
    // mostly short runs; now and then one as long as a row left of the viewport can be
    int32_t n = kind & 0x80 ? int32_t(in.u16()) : int32_t(in.u16() % 1024);
    float s = from_bits(sb), m = from_bits(mb);
    switch ((kind & 0x7F) % 5) {
    case 0:  // the bits as they come: NaN, inf, subnormals
        break;
    case 1:  // Tpoly's: a 16-bit start, the ratio of two 16-bit differences
        s = float(int16_t(sb));
        m = float(double(int32_t(mb % 131071) - 65535) / double(1 + (mb >> 17) % 65535));
        break;
    case 2: {  // a tie: m is (q + 1/2) ulps of s, so the rounding follows s's last bit
        s = float(std::ldexp(double(int32_t(sb % 2000001) - 1000000) / 1000.0, int(sb >> 24) % 64 - 32));
        int e;
        std::frexp(s, &e);
        m = float(std::ldexp(double(int32_t(mb % 9) - 4) + 0.5, e - 24));
        break;
    }
    case 3: {  // m's exponent 40 below s's to 23 above, 0 (subnormal) to 254
        const int32_t e = int32_t(sb >> 23 & 0xFF) + int32_t(mb >> 23 & 0x3F) - 40;
        m = from_bits((mb & 0x807FFFFFu) | uint32_t(e < 0 ? 0 : e > 254 ? 254 : e) << 23);
        break;
    }
    default: {  // j steps of D ulps (a tie, a hair more, or exact) short of a binade's end
        const int p = int(sb % 60) - 30;
        const int64_t D = 1 + int64_t((sb >> 8) % 3000), j = 1 + int64_t((mb >> 2) % 2500);
        const double u = std::ldexp(1.0, p - 23);
        const bool up = mb & 1;
        s = float(up ? std::ldexp(1.0, p + 1) - double(j * D) * u : std::ldexp(1.0, p) + double(j * D) * u);
        const uint32_t f = (mb >> 14) % 3;
        m = float((up ? 1 : -1) * (double(D) + (f == 0 ? 0.0 : f == 1 ? 0.5 : 1.0 / 1024)) * u);
        if (mb & 2)
            s = -s, m = -m;
        n = int32_t(j - 1 + int64_t((sb >> 20) % 4));
        break;
    }
    }
    r.s[l] = s, r.m[l] = m, r.n[l] = n;
    r.want[l] = one_add_at_a_time(s, m, n);
}

template <int W>
void check_lanes(const char* form, void (*sums)(float (&)[W], const float (&)[W], const int32_t (&)[W]),
                 const runs& r, int from)
{
    float s[W], m[W];
    int32_t n[W];
    for (int l = 0; l < W; l++)
        s[l] = r.s[from + l], m[l] = r.m[from + l], n[l] = r.n[from + l];
    sums(s, m, n);
    for (int l = 0; l < W; l++)
        FUZZ_CHECK(same(r.want[from + l], s[l]), "%s, %d lanes, lane %d: %a + %a x %d: %a, not %a",
                   form, W, l, double(r.s[from + l]), double(r.m[from + l]), r.n[from + l],
                   double(s[l]), double(r.want[from + l]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader in{data, size};
    runs r;
    // lanes past the input's end stay idle (n = 0) and must keep their start
    for (int l = 0; l < lanes; l++)
        read_lane(in, r, l);
    for (int l = 0; l < lanes; l++)
        FUZZ_CHECK(same(r.want[l], repeated_sum(r.s[l], r.m[l], r.n[l])),
                   "one run: %a + %a x %d: not %a", double(r.s[l]), double(r.m[l]), r.n[l],
                   double(r.want[l]));
    check_lanes<8>("sse2", repeated_sums, r, 0);
    check_lanes<8>("sse2", repeated_sums, r, 8);
    check_lanes<16>("sse2", repeated_sums, r, 0);
    if (tpoly_form_available(tpoly_form::avx2)) {
        check_lanes<8>("avx2", repeated_sums_avx2, r, 0);
        check_lanes<8>("avx2", repeated_sums_avx2, r, 8);
        check_lanes<16>("avx2", repeated_sums_avx2, r, 0);
    }
    return 0;
}
