// tpoly_bench.cpp -- Tpoly over the triangles of triangles.txt: ns per triangle, Mpixel/s
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "raster/buffers.h"
#include "raster/tpoly.h"

namespace {

struct triangle {
    int16_t a[13];  // Tpoly's arguments in order
    int section;    // 1 cube, 2 random
};

std::vector<triangle> load(const char* path)
{
    std::ifstream in(path);
    std::vector<triangle> out;
    std::string line;
    int section = 0;
    while (std::getline(in, line)) {
        if (line.rfind("# section: cube", 0) == 0)
            section = 1;
        else if (line.rfind("# section: random", 0) == 0)
            section = 2;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        triangle t{{}, section};
        for (auto& v : t.a)
            s >> v;
        out.push_back(t);
    }
    return out;
}

void draw(const triangle& t)
{
    const int16_t* a = t.a;
    Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
}

// Pixels that each triangle writes, counted once on a cleared viewport.
long pixels_of(const triangle& t)
{
    std::memset(Virtual, 0, sizeof Virtual);
    draw(t);
    long n = 0;
    for (uint8_t b : Virtual)
        n += b != 0;
    return n;
}

// section 0: all; 1: the cube's frames; 2: the random shapes. One triangle an iteration,
// so the time column is the time per triangle.
void BM_Tpoly(benchmark::State& state)
{
    static const std::vector<triangle> all = load(Y3D_TRIANGLES);
    std::vector<triangle> set;
    for (const triangle& t : all)
        if (state.range(0) == 0 || t.section == state.range(0))
            set.push_back(t);
    if (set.empty()) {
        state.SkipWithError("no triangles: is triangles.txt there?");
        return;
    }
    std::memset(textable, 1, sizeof textable);  // no texel is 0, so coverage counts
    std::vector<long> pixels;
    for (const triangle& t : set)
        pixels.push_back(pixels_of(t));

    size_t i = 0;
    long drawn = 0;
    for (auto _ : state) {
        draw(set[i]);
        benchmark::ClobberMemory();
        drawn += pixels[i];
        if (++i == set.size())
            i = 0;
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(drawn) / 1e6, benchmark::Counter::kIsRate);
    state.counters["pixels/triangle"] = double(drawn) / double(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "all" : state.range(0) == 1 ? "cube" : "random");
}

BENCHMARK(BM_Tpoly)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
