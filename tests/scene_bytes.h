// scene_bytes.h -- teste.y3d files for tests, written byte by byte at their offsets (the
// loader's layout, from app/scene.h)
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene.h"

struct scene_bytes {
    std::vector<uint8_t> b = std::vector<uint8_t>(scene_file_size, 0);

    void int16(size_t at, int v)
    {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(unsigned(v) >> 8);
    }
    void float32(size_t at, float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; i++)
            b[at + i] = uint8_t(u >> (8 * i));
    }
    // The usual header: the mark, version 1, one of everything but six textures.
    scene_bytes()
    {
        int16(0, 0x2666);
        int16(4, 1);
        int16(14, 6);
        int16(16, 1);
        int16(18, 1);
        int16(20, 1);
    }
    void write(const std::string& path) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

