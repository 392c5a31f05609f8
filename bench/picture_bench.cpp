// picture_bench.cpp -- the window's scaling by the CPU (picture.h): one screen into its area,
// the graphics and the text screen at the sizes the window opens with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/picture.h"

namespace {

// Arguments: the screen's width and height, the area's width and height.
void BM_PictureScale(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const int area_w = int(state.range(2)), area_h = int(state.range(3));
    std::mt19937 random(1);
    uint32_t colours[256];
    for (uint32_t& c : colours)
        c = random();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (uint8_t& p : pixels)
        p = uint8_t(random());
    std::vector<uint32_t> out(size_t(area_w) * size_t(area_h));
    picture_scaler scaler;
    for (auto _ : state) {
        scaler.scale(pixels.data(), width, height, colours, area_w, area_h, out.data(), area_w);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(area_w) * area_h / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PictureScale)
    ->Args({320, 200, 960, 720})
    ->Args({720, 400, 960, 720})
    ->Args({320, 200, 640, 480})
    ->Args({320, 200, 1280, 960});

}  // namespace

BENCHMARK_MAIN();
