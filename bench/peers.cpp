// peers.cpp -- the bench triangles by our Tpoly and by two other software rasterisers
//
// Usage: y3d-bench-peers [ROUNDS]   (default 15)
// Each round draws the whole set once with every contestant, in turn, so that a noisy
// machine slows all of them alike; the medians over the rounds are printed, with each one's
// ratio to our Tpoly (in the form that dispatch picks), then each of our forms' ratio to each
// peer, all from the one run. Then a table of pixels: how many
// each writes over the set (every triangle on a cleared picture) and how many of those
// agree with ours, place and texel.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_set.h"
#include "peers.h"
#include "raster/buffers.h"
#include "raster/tpoly.h"

namespace {

struct contestant {
    std::string name;
    const peer* other;  // nullptr: our Tpoly in `form`
    tpoly_form form;
    std::vector<double> ns;  // per triangle, one a round
    long written = 0, agree = 0;
};

// Tpoly as drawfaces calls it, in the form made current (as on a machine whose widest
// form it is)
void draw_ours(const bench_triangle& t)
{
    const int16_t* a = t.a;
    Tpoly(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
}

// The processor as the system names it, with its family and model.
std::string cpu_name()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line, name = "an unknown processor", family, model;
    auto value = [&] { return line.substr(line.find(':') + 2); };
    while (std::getline(in, line) && line.find_first_not_of(" \t") != std::string::npos) {
        if (line.rfind("model name", 0) == 0)
            name = value();
        else if (line.rfind("cpu family", 0) == 0)
            family = value();
        else if (line.rfind("model\t", 0) == 0)
            model = value();
    }
    if (!family.empty())
        name += " (family " + family + ", model " + model + ")";
    return name;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<bench_triangle> set;
    for (const bench_entry& e : bench_load(Y3D_TRIANGLES))
        set.push_back(e.t);
    if (set.empty()) {
        std::fprintf(stderr, "y3d-bench-peers: no triangles in %s\n", Y3D_TRIANGLES);
        return 1;
    }
    bench_texels(textable, int(sizeof textable));

    std::vector<contestant> all;
    const tpoly_form best = tpoly_current_form();
    all.push_back({std::string("y3d Tpoly (") + tpoly_form_name(best) + ")", nullptr, best, {}});
    for (tpoly_form f : tpoly_forms)
        if (f != best && tpoly_form_available(f))
            all.push_back({std::string("y3d Tpoly (") + tpoly_form_name(f) + ")", nullptr, f, {}});
    for (const peer* p : {&peer_allegro, &peer_sdl}) {
        if (p->start(textable))
            all.push_back({p->name, p, best, {}});
        else
            std::fprintf(stderr, "y3d-bench-peers: %s cannot start here, left out\n", p->name);
    }

    using clock = std::chrono::steady_clock;
    for (int r = 0; r < rounds; r++)
        for (contestant& c : all) {
            if (c.other)
                c.other->clear();
            else
                tpoly_use_form(c.form);
            auto start = clock::now();
            for (const bench_triangle& t : set)
                c.other ? c.other->draw(t) : draw_ours(t);
            if (c.other) {
                static uint8_t sink[160 * 100];
                c.other->read(sink);  // the software renderer may batch: make it finish
            }
            std::chrono::duration<double, std::nano> took = clock::now() - start;
            c.ns.push_back(took.count() / double(set.size()));
        }

    // pixels: each triangle alone on a cleared picture, compared with ours
    std::vector<uint8_t> ours(sizeof Virtual), theirs(sizeof Virtual);
    for (const bench_triangle& t : set) {
        std::memset(Virtual, 0, sizeof Virtual);
        tpoly_use_form(best);
        draw_ours(t);
        std::memcpy(ours.data(), Virtual, sizeof Virtual);
        for (contestant& c : all) {
            if (c.other) {
                c.other->clear();
                c.other->draw(t);
                c.other->read(theirs.data());
            } else {
                std::memset(Virtual, 0, sizeof Virtual);
                tpoly_use_form(c.form);
                draw_ours(t);
                std::memcpy(theirs.data(), Virtual, sizeof Virtual);
            }
            for (size_t i = 0; i < theirs.size(); i++)
                if (theirs[i] != 0) {
                    c.written++;
                    c.agree += theirs[i] == ours[i];
                }
        }
    }

    const double ours_ns = median(all[0].ns);
    std::printf("%s, on CPU %d\n", cpu_name().c_str(), sched_getcpu());
    std::printf("%zu triangles, %d rounds, median time per triangle:\n\n", set.size(), rounds);
    std::printf("  %-36s %10s %10s %12s %12s %8s\n", "", "ns/tri", "vs ours", "pixels", "agree",
                "agree%");
    for (const contestant& c : all) {
        const double ns = median(c.ns);
        std::printf("  %-36s %10.1f %9.2fx %12ld %12ld %7.2f%%\n", c.name.c_str(), ns,
                    ns / ours_ns, c.written, c.agree,
                    c.written ? 100.0 * double(c.agree) / double(c.written) : 0.0);
    }
    // every form of ours against every peer, each ratio from this run's medians
    std::printf("\n");
    for (const contestant& p : all)
        if (p.other)
            for (const contestant& o : all)
                if (!o.other)
                    std::printf("%s / %s: %.2f\n", o.name.c_str(), p.other->name,
                                median(o.ns) / median(p.ns));
    for (const contestant& c : all)
        if (c.other)
            c.other->stop();
    return 0;
}
