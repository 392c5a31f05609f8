// frame_bench.cpp -- whole frames of the bundled scene, the worst frame of the slow scene,
// the start-up loaders, and the PNG of a screen (every recorded frame and screenshot)
//
// A frame is what frameloop does every frame without its key: present, restore, transform,
// sortfaces, drawfaces, against the stand-in PC with no back end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/frameloop.h"
#include "app/scene.h"
#include "display/bmp.h"
#include "display/dgroup.h"
#include "display/video.h"
#include "platform/dos.h"
#include "platform/host/screen_image.h"
#include "platform/host/screen_seen.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "raster/buffers.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

Yface_H face[face_count + 1];
Yvertex_H vertex[vertex_count + 1];

// The loaders print their report; it is not what is measured.
struct quiet {
    FILE* saved = stdout;
    quiet() { stdout = std::fopen("/dev/null", "w"); }
    ~quiet()
    {
        std::fclose(stdout);
        stdout = saved;
    }
};

int load_scene(const std::string& dir)
{
    quiet q;
    if (chdir(dir.c_str()) != 0)
        return 1;
    Y3D_Header y3d;
    Yobject_Header obj;
    return loadscene(y3d, dos_near<Ylevel_Header>(dgroup_level_header), obj, face, vertex);
}

// The screen as main leaves it for frameloop: mode 13h, the background, its copies taken.
bool set_up(const std::string& dir)
{
    pc_reset();
    if (load_scene(dir) != 0)
        return false;
    {
        quiet q;
        setmode(19);
        setVGApalette(&dos_near<Ylevel_Header>(dgroup_level_header).paleta[0][0]);
        loadbmp(Y3D_ASSETS "/fundo.bmp");
    }
    for (int16_t y = 0; y < viewport_height; y++)
        for (int16_t x = 0; x < viewport_width; x++)
            Virtual[x * viewport_height + y] = uint8_t(point(x, y));
    for (int16_t y = 20; y < 80; y++)
        for (int16_t x = 40; x < 120; x++)
            VrtBack[(x - 40) * 60 + (y - 20)] = uint8_t(point(x, y));
    initseno();
    return true;
}

void frame(int16_t ax, int16_t ay, int16_t az, float eye_z)
{
    y3d::present();
    y3d::restore();
    transform(vertex, ax, ay, az, {0, 0, eye_z}, 160, 80, 100, 50);
    sortfaces(face, vertex);
    drawfaces(face, vertex);
}

// Args: angle (all three axes), eye z.
void BM_Frame(benchmark::State& state)
{
    if (!set_up(Y3D_ASSETS)) {
        state.SkipWithError("cannot load the bundled scene");
        return;
    }
    const auto a = int16_t(state.range(0));
    const auto eye = float(state.range(1));
    for (auto _ : state) {
        frame(a, int16_t((a * 7) % 360), int16_t((a * 13) % 360), eye);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"angle", "eye"})
    ->Args({0, -240})->Args({45, -240})->Args({100, -240})->Args({200, -150})
    ->Args({300, -1000})->Args({30, -60});

// Each frame of a sweep (ay from 359 down to 0) timed alone; over the iterations each
// frame keeps its fastest time, so that a frame that the machine interrupted does not count
// as slow.
struct sweep {
    double best[360] = {};
    int runs = 0;
    void run(int16_t ax, int16_t az)
    {
        using clock = std::chrono::steady_clock;
        for (int ay = 359; ay >= 0; ay--) {
            auto start = clock::now();
            frame(ax, int16_t(ay), az, -240);
            std::chrono::duration<double, std::micro> took = clock::now() - start;
            best[ay] = runs == 0 ? took.count() : std::min(best[ay], took.count());
        }
        runs++;
    }
    double mean() const
    {
        double total = 0;
        for (double t : best)
            total += t;
        return total / 360;
    }
    double worst() const { return *std::max_element(std::begin(best), std::end(best)); }
    int worst_ay() const
    {
        return int(std::max_element(std::begin(best), std::end(best)) - std::begin(best));
    }
};

// The slow scene around where the keys x d d x x s s leave it (the x answers the prompt;
// the object stops at ax 1, ay 5, az 9, eye at −240): every ay once an iteration, at ax 1
// and az 9. The same sweep of the bundled scene gives the ratios.
void BM_SlowSceneWorstFrame(benchmark::State& state)
{
    sweep bundled, slow;
    for (auto _ : state) {
        state.PauseTiming();
        if (!set_up(Y3D_ASSETS)) {
            state.SkipWithError("cannot load the bundled scene");
            return;
        }
        bundled.run(1, 9);
        if (!set_up(Y3D_SLOW_SCENE)) {
            state.SkipWithError("cannot load the slow scene");
            return;
        }
        state.ResumeTiming();
        slow.run(1, 9);
    }
    state.counters["worst_us"] = slow.worst();
    state.counters["worst_ay"] = slow.worst_ay();
    state.counters["mean_us"] = slow.mean();
    state.counters["bundled_mean_us"] = bundled.mean();
    state.counters["worst/bundled"] = slow.worst() / bundled.mean();
    state.counters["mean/bundled"] = slow.mean() / bundled.mean();
}
BENCHMARK(BM_SlowSceneWorstFrame)->Unit(benchmark::kMillisecond);

// One frame of the slow scene's sweep alone (ay as given, ax 1, az 9): ay 82 is its worst,
// for a profiler to look at.
void BM_SlowSceneFrame(benchmark::State& state)
{
    if (!set_up(Y3D_SLOW_SCENE)) {
        state.SkipWithError("cannot load the slow scene");
        return;
    }
    const auto ay = int16_t(state.range(0));
    for (auto _ : state) {
        frame(1, ay, 9, -240);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlowSceneFrame)->ArgNames({"ay"})->Arg(82)->Unit(benchmark::kMicrosecond);

void BM_LoadScene(benchmark::State& state)
{
    pc_reset();
    for (auto _ : state)
        if (load_scene(Y3D_ASSETS) != 0) {
            state.SkipWithError("cannot load the bundled scene");
            return;
        }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMicrosecond);

void BM_LoadBmp(benchmark::State& state)
{
    pc_reset();
    {
        quiet q;
        setmode(19);
    }
    for (auto _ : state) {
        quiet q;
        loadbmp(Y3D_ASSETS "/fundo.bmp");
    }
}
BENCHMARK(BM_LoadBmp)->Unit(benchmark::kMicrosecond);

}  // namespace

// The PNG that the recorder writes at every poll and a screenshot saves: a frame of the
// cube over the background (0), the report's text screen as the window shows it (1).
void BM_ScreenPng(benchmark::State& state)
{
    if (!set_up(Y3D_ASSETS)) {
        state.SkipWithError("cannot load the bundled scene");
        return;
    }
    frame(45, 45, 45, -240);
    frame(45, 45, 45, -240);
    screen_image image;
    screen_capture(image);
    if (state.range(0) == 1) {
        quiet q;
        setmode(3);
        std::printf("Lendo dados de teste.y3d:\nConf: OK.  Vers\xC6o: 1\n");
        screen_text(image, 0);
    }
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        screen_png(image, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ScreenPng)->ArgNames({"text"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
