// bench_set.h -- the recorded triangles of triangles.txt, shared by the benchmarks
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers.h"

// section: 0 before any marker, 1 "# section: cube", 2 "# section: random"
struct bench_entry {
    bench_triangle t;
    int section;
};

inline std::vector<bench_entry> bench_load(const char* path)
{
    std::ifstream in(path);
    std::vector<bench_entry> out;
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
        bench_entry e{{}, section};
        for (auto& v : e.t.a)
            s >> v;
        out.push_back(e);
    }
    return out;
}

// Every texel its own value (never 0), so that a cleared picture shows what was written.
inline void bench_texels(unsigned char* table, int size)
{
    for (int i = 0; i < size; i++)
        table[i] = static_cast<unsigned char>(1 + (i * 7 + i / 251) % 255);
}
