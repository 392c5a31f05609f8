// peers.h -- other software rasterisers drawing the bench triangles, for comparison only
#pragma once

#include <cstdint>
#include <vector>

// Tpoly's arguments in order: x1 y1 tx1 ty1 x2 y2 tx2 ty2 x3 y3 tx3 ty3 txn.
struct bench_triangle {
    int16_t a[13];
};

// One peer: set up with the six 64 × 64 textures of `textable`, draw triangles into its own
// 160 × 100 8-bit picture, and read that picture back column by column, as Virtual is kept.
struct peer {
    const char* name;
    bool (*start)(const uint8_t* textures);  // false: the peer cannot run here
    void (*clear)();
    void (*draw)(const bench_triangle& t);
    void (*read)(uint8_t* column_major);  // 160 × 100 bytes
    void (*stop)();
};

extern const peer peer_allegro;  // Allegro 4.4, triangle3d with POLYTYPE_ATEX
extern const peer peer_sdl;      // SDL2, the software renderer's SDL_RenderGeometry
