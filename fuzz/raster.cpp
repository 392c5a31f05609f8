// raster.cpp -- fuzz target: Tpoly and Poly with every argument anywhere in 16 bits
//
// Checks: neither result depends on what the edge tables held before the call; every fast
// form of Tpoly writes what the plain one writes; in every form Tpoly_limited writes the
// whole triangle's pixels within the limits and no other; Tpoly writes only Virtual, exactly
// the runs that Tpoly_runs gives (which leaves the edge tables alone), and exactly the
// viewport pixels that Poly covers on the screen for the same corners.
#include <algorithm>

#include "display/video.h"
#include "fuzz.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga.h"
#include "raster/buffers.h"
#include "raster/poly.h"
#include "raster/tpoly.h"

namespace {

// The texels: the input's last bytes over and over, or a pattern when there are none.
FUZZ_UNTRACED void fill_texels(const uint8_t* texture, size_t size)
{
    if (size == 0)
        for (size_t i = 0; i < sizeof textable; i++)
            textable[i] = uint8_t(i * 13);
    for (size_t i = 0; size > 0 && i < sizeof textable; i += size)
        std::memcpy(textable + i, texture, std::min(size, sizeof textable - i));
}

// A byte value that no texel has, or -1.
FUZZ_UNTRACED int unused_texel_value()
{
    bool used[256] = {};
    for (uint8_t t : textable)
        used[t] = true;
    for (int v = 0; v < 256; v++)
        if (!used[v])
            return v;
    return -1;
}

// Virtual as a drawing with one texel value would leave it over zeros: 1 where the picture
// is not the base it was drawn over.
FUZZ_UNTRACED void written_pixels(const uint8_t* picture, uint8_t base)
{
    for (size_t i = 0; i < sizeof Virtual; i++)
        Virtual[i] = picture[i] != base;
}

// Edge tables full of leftovers: a pattern that the input chooses.
FUZZ_UNTRACED void fill_edges(uint32_t seed)
{
    // four 16-bit values a step of a 64-bit generator: ten tables an input
    uint64_t state = seed | uint64_t(~seed) << 32;
    for (int y = 0; y < tedge_rows; y++) {
        int16_t v[8];
        for (int k = 0; k < 8; k += 4) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            for (int j = 0; j < 4; j++)
                v[k + j] = int16_t(state >> (16 * j));
        }
        Tedge1[y] = {v[0], v[1], v[2]};
        Tedge2[y] = {v[3], v[4], v[5]};
        edge1[y] = v[6];
        edge2[y] = v[7];
    }
}

struct corners {
    int16_t x[3], y[3], tx[3], ty[3], txn;
};

void tpoly(const corners& c, tpoly_form form = tpoly_form::plain)
{
    Tpoly_form(form, c.x[0], c.y[0], c.tx[0], c.ty[0], c.x[1], c.y[1], c.tx[1], c.ty[1],
               c.x[2], c.y[2], c.tx[2], c.ty[2], c.txn);
}

// The first screen pixel where Poly wrote other than its colour's low byte, or where the
// viewport differs from what Tpoly covered; -1 when there is none.
FUZZ_UNTRACED int coverage_difference(const uint8_t* screen)
{
    // first without a branch a pixel, then the place where the check fails
    unsigned bad = 0;
    for (int i = 0; i < 320 * 200; i++)
        bad |= screen[i] >> 1;
    for (int y = 0; y < viewport_height; y++)
        for (int x = 0; x < viewport_width; x++)
            bad |= screen[y * 320 + x] ^ Virtual[x * viewport_height + y];
    if (bad == 0)
        return -1;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t p = screen[y * 320 + x];
            if ((p != 0 && p != 1) || (x < viewport_width && y < viewport_height &&
                                       p != Virtual[x * viewport_height + y]))
                return y * 320 + x;
        }
    return -1;
}

// Row limits for Tpoly_limited, as the bytes choose them: anywhere about the viewport, row
// by row; two straight lines down the rows; or the triangle's own runs with a few columns
// off either end and some rows left out, as drawfaces hands them over.
void make_limits(uint8_t kind, const int8_t (&b)[4], uint32_t seed, const Tspan (&runs)[viewport_height],
                 Tspan (&limits)[viewport_height])
{
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return int32_t(seed >> 8);
    };
    for (int y = 0; y < viewport_height; y++) {
        int32_t left, right;
        switch (kind % 3) {
        case 0:
            left = next() % 200 - 20, right = next() % 200 - 20;
            break;
        case 1:
            left = b[0] + b[1] * y / 16, right = 160 + b[2] + b[3] * y / 16;
            break;
        default:
            left = runs[y].left + next() % 9, right = runs[y].right - next() % 9;
            if (next() % 5 == 0)
                left = right = 0;
        }
        limits[y] = {int16_t(left), int16_t(right)};
    }
}

// The first pixel of Virtual that is not `whole` within the limits and `base` outside; -1
// when there is none.
FUZZ_UNTRACED int limited_difference(const uint8_t* whole, uint8_t base,
                                     const Tspan (&limits)[viewport_height])
{
    // first without a branch a pixel, the limits' ends in rows of their own so that a
    // column's rows go in vectors; then the place where the check fails
    int16_t left[viewport_height], right[viewport_height];
    for (int y = 0; y < viewport_height; y++)
        left[y] = limits[y].left, right[y] = limits[y].right;
    uint8_t bad = 0;
    for (int16_t x = 0; x < viewport_width; x++)
        for (int y = 0; y < viewport_height; y++) {
            const int at = x * viewport_height + y;
            const uint8_t in = uint8_t(-uint8_t((x >= left[y]) & (x < right[y])));
            bad |= Virtual[at] ^ uint8_t((whole[at] & in) | (base & ~in));
        }
    if (bad == 0)
        return -1;
    for (int x = 0; x < viewport_width; x++)
        for (int y = 0; y < viewport_height; y++) {
            const int at = x * viewport_height + y;
            const bool in = x >= limits[y].left && x < limits[y].right;
            if (Virtual[at] != (in ? whole[at] : base))
                return at;
        }
    return -1;
}

// The first pixel where Virtual (0 where Tpoly did not write) differs from the runs.
FUZZ_UNTRACED int runs_difference(const Tspan (&runs)[viewport_height])
{
    // the runs' ends in rows of their own, so that a column's rows go in vectors
    int16_t left[viewport_height], right[viewport_height];
    for (int y = 0; y < viewport_height; y++)
        left[y] = runs[y].left, right[y] = runs[y].right;
    uint8_t bad = 0;
    for (int16_t x = 0; x < viewport_width; x++)
        for (int y = 0; y < viewport_height; y++)
            bad |= Virtual[x * viewport_height + y] ^ uint8_t((x >= left[y]) & (x < right[y]));
    if (bad == 0)
        return -1;
    for (int x = 0; x < viewport_width; x++)
        for (int y = 0; y < viewport_height; y++)
            if (Virtual[x * viewport_height + y] != (x >= runs[y].left && x < runs[y].right))
                return x * viewport_height + y;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader in{data, size};
    // Anywhere in 16 bits; near the viewport, where most pixels fall; or inside the viewport
    // and the texture, as the object's faces are, where the fast forms take the triangle.
    uint8_t where = in.u8() % 4;
    corners c;
    for (int k = 0; k < 3; k++) {
        c.x[k] = in.i16();
        c.y[k] = in.i16();
        c.tx[k] = in.i16();
        c.ty[k] = in.i16();
        if (where == 1) {
            c.x[k] = int16_t(c.x[k] % 400 - 120);
            c.y[k] = int16_t(c.y[k] % 300 - 100);
            c.tx[k] = int16_t(c.tx[k] % 80);
            c.ty[k] = int16_t(c.ty[k] % 80);
        } else if (where >= 2) {
            c.x[k] = int16_t(uint16_t(c.x[k]) % viewport_width);
            c.y[k] = int16_t(uint16_t(c.y[k]) % viewport_height);
            c.tx[k] = int16_t(uint16_t(c.tx[k]) % 64);
            c.ty[k] = int16_t(uint16_t(c.ty[k]) % 64);
        }
    }
    c.txn = in.i16();
    if (where == 1)
        c.txn = int16_t(c.txn % 8);
    else if (where >= 2)
        c.txn = int16_t(1 + uint16_t(c.txn) % texture_count);
    uint32_t seed = in.u32();
    const uint8_t limits_kind = in.u8();
    int8_t limits_bytes[4];
    for (int8_t& l : limits_bytes)
        l = int8_t(in.u8());
    fill_texels(in.p, in.left);

    // Virtual starts as a byte that no texel has, when there is one: then the first picture
    // also shows which pixels Tpoly writes, and the plain form, which walks every column
    // left of the viewport one add at a time, need not draw a third time to show it.
    const int free_byte = unused_texel_value();
    const uint8_t base = free_byte < 0 ? 0xA5 : uint8_t(free_byte);

    // Buffers for the whole run: a new one at each input costs its page faults.
    static uint8_t vrtback[sizeof VrtBack], first[sizeof Virtual], screens[2][64000];
    std::memset(Virtual, base, sizeof Virtual);
    std::memcpy(vrtback, VrtBack, sizeof vrtback);
    fill_edges(seed);
    tpoly(c);
    std::memcpy(first, Virtual, sizeof first);
    FUZZ_CHECK(std::memcmp(vrtback, VrtBack, sizeof VrtBack) == 0, "VrtBack untouched");

    // Every faster form writes the same bytes as the plain one, each over leftovers of its
    // own: a picture that hung on them, in the plain form or in a faster one, would differ.
    // The plain form, one add a column left of the viewport, is drawn this once.
    for (tpoly_form form : tpoly_forms) {
        if (form == tpoly_form::plain || !tpoly_form_available(form))
            continue;
        std::memset(Virtual, base, sizeof Virtual);
        fill_edges(seed * 31u + uint32_t(form));
        tpoly(c, form);
        FUZZ_CHECK(std::memcmp(first, Virtual, sizeof Virtual) == 0,
                   "the %s form, over other leftovers of the edge tables, draws otherwise",
                   tpoly_form_name(form));
    }

    // Tpoly_limited, in every form, is the whole triangle held to the limits.
    Tspan runs[viewport_height];
    Tedge edges_before[2][tedge_rows];
    std::memcpy(edges_before[0], Tedge1, sizeof Tedge1);
    std::memcpy(edges_before[1], Tedge2, sizeof Tedge2);
    Tpoly_runs(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], runs);
    FUZZ_CHECK(std::memcmp(edges_before[0], Tedge1, sizeof Tedge1) == 0 &&
                   std::memcmp(edges_before[1], Tedge2, sizeof Tedge2) == 0,
               "Tpoly_runs leaves the edge tables alone");
    Tspan limits[viewport_height];
    make_limits(limits_kind, limits_bytes, seed ^ 0x3C3C3C3Cu, runs, limits);
    const tpoly_form was = tpoly_current_form();
    for (tpoly_form form : tpoly_forms) {
        // a limited triangle in the plain form is drawn by the scalar one (tpoly_forms.cpp)
        if (form == tpoly_form::plain && tpoly_form_available(tpoly_form::scalar))
            continue;
        if (!tpoly_use_form(form))
            continue;
        std::memset(Virtual, base, sizeof Virtual);
        fill_edges(seed * 17u + uint32_t(form));
        Tpoly_limited(c.x[0], c.y[0], c.tx[0], c.ty[0], c.x[1], c.y[1], c.tx[1], c.ty[1],
                      c.x[2], c.y[2], c.tx[2], c.ty[2], c.txn, limits);
        int at = limited_difference(first, base, limits);
        FUZZ_CHECK(at < 0, "the %s form, limited to %d .. %d, at (%d, %d): %d, whole %d",
                   tpoly_form_name(form), limits[at % viewport_height].left,
                   limits[at % viewport_height].right, at / viewport_height, at % viewport_height,
                   Virtual[at], first[at]);
    }
    tpoly_use_form(was);

    // Coverage: 1 where Tpoly writes, 0 elsewhere, from the first picture or else from a
    // drawing with one texel value everywhere.
    if (free_byte >= 0) {
        written_pixels(first, base);
    } else {
        std::memset(textable, 1, sizeof textable);
        std::memset(Virtual, 0, sizeof Virtual);
        tpoly(c);
    }
    int off_run = runs_difference(runs);
    FUZZ_CHECK(off_run < 0, "(%d, %d): Tpoly %d, run %d .. %d", off_run / viewport_height,
               off_run % viewport_height, Virtual[off_run], runs[off_run % viewport_height].left,
               runs[off_run % viewport_height].right);

    static bool pc_ready = false;
    if (!pc_ready) {
        pc_reset();
        pc_ready = true;
    }
    for (int run = 0; run < 2; run++) {
        setmode(19);
        fill_edges(run ? seed ^ 0x5A5A5A5Au : seed + 1);
        Poly(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], int16_t(0x101));
        std::memcpy(screens[run], vga.memory, sizeof screens[run]);
    }
    FUZZ_CHECK(std::memcmp(screens[0], screens[1], sizeof screens[0]) == 0, "Poly depends on the edge tables' leftovers");
    int at = coverage_difference(screens[0]);
    FUZZ_CHECK(at < 0, "(%d, %d): Poly %d, Tpoly %d", at % 320, at / 320, screens[0][at],
               at % 320 < viewport_width && at / 320 < viewport_height
                   ? Virtual[at % 320 * viewport_height + at / 320] : -1);
    return 0;
}
