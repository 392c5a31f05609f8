// tpoly_bench.cpp -- Tpoly over the triangles of triangles.txt, in each form that dispatch
// can pick: ns per triangle, Mpixel/s
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_set.h"
#include "raster/buffers.h"
#include "raster/tpoly.h"

namespace {

void draw(tpoly_form form, const bench_triangle& t)
{
    const int16_t* a = t.a;
    Tpoly_form(form, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
               a[12]);
}

// Pixels that a triangle writes, counted once on a cleared viewport.
long pixels_of(const bench_triangle& t)
{
    std::memset(Virtual, 0, sizeof Virtual);
    draw(tpoly_form::plain, t);
    long n = 0;
    for (uint8_t b : Virtual)
        n += b != 0;
    return n;
}

// section 0: all; 1: the cube's frames; 2: the random shapes. One triangle an iteration,
// so the time column is the time per triangle.
void BM_Tpoly(benchmark::State& state, tpoly_form form)
{
    static const std::vector<bench_entry> all = bench_load(Y3D_TRIANGLES);
    std::vector<bench_triangle> set;
    for (const bench_entry& e : all)
        if (state.range(0) == 0 || e.section == state.range(0))
            set.push_back(e.t);
    if (set.empty()) {
        state.SkipWithError("no triangles: is triangles.txt there?");
        return;
    }
    bench_texels(textable, int(sizeof textable));  // no texel is 0, so coverage counts
    long pixels = 0;
    for (const bench_triangle& t : set)
        pixels += pixels_of(t);
    const double per_triangle = double(pixels) / double(set.size());

    // the form made current, as on a machine whose widest form it is: Tpoly as drawfaces
    // calls it
    const tpoly_form was = tpoly_current_form();
    tpoly_use_form(form);
    size_t i = 0;
    for (auto _ : state) {
        const int16_t* a = set[i].a;
        Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
        benchmark::ClobberMemory();
        if (++i == set.size())
            i = 0;
    }
    tpoly_use_form(was);
    // the set's own mean, the same on every run; the rate as if each iteration drew it
    state.counters["pixels/triangle"] = per_triangle;
    state.counters["Mpixel/s"] = benchmark::Counter(
        per_triangle * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 0 ? "all" : state.range(0) == 1 ? "cube" : "random");
}

const bool registered = [] {
    for (tpoly_form f : tpoly_forms)
        if (tpoly_form_available(f))
            benchmark::RegisterBenchmark((std::string("BM_Tpoly/") + tpoly_form_name(f)).c_str(),
                                         BM_Tpoly, f)
                ->Arg(0)->Arg(1)->Arg(2);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
