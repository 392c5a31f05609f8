// scene_bytes.h -- teste.y3d files for tests, written byte by byte at their offsets
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

struct scene_bytes {
    std::vector<uint8_t> b = std::vector<uint8_t>(25989, 0);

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

// Offsets of the records in the file.
constexpr size_t textures_at = 22, level_at = 24598, object_at = 25439, faces_at = 25453,
                 vertices_at = 25765;
