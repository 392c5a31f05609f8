// peer_allegro.cpp -- Allegro 4.4's affine texture mapper on an 8-bit memory bitmap
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>
#include <cstring>

#include "peers.h"

namespace {

BITMAP* target = nullptr;
BITMAP* textures[6] = {};

bool start(const uint8_t* table)
{
    // SYSTEM_NONE suffices, since all drawing goes to memory bitmaps.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return false;
    set_color_depth(8);
    target = create_bitmap_ex(8, 160, 100);
    for (int k = 0; k < 6; k++) {
        textures[k] = create_bitmap_ex(8, 64, 64);
        // Each texture takes 4096 bytes of the table, row after row: row 2 of the second one
        // starts at 4096 + 128 = 4224.
        for (int v = 0; v < 64; v++)
            std::memcpy(textures[k]->line[v], table + k * 4096 + v * 64, 64);
    }
    return target != nullptr;
}

void clear()
{
    clear_to_color(target, 0);
}

void draw(const bench_triangle& t)
{
    const int16_t* a = t.a;
    const int txn = a[12];
    // Textures are numbered from 1, so txn 6 picks textures[5]; a number outside 1 to 6 draws
    // nothing.
    if (txn < 1 || txn > 6)
        return;
    V3D v[3];
    // Fixed-point x, y, z, u, v, then colour; affine mapping uses no depth, so z stays 0.
    for (int c = 0; c < 3; c++)
        v[c] = {itofix(a[c * 4]), itofix(a[c * 4 + 1]), 0, itofix(a[c * 4 + 2]),
                itofix(a[c * 4 + 3]), 0};
    triangle3d(target, POLYTYPE_ATEX, textures[txn - 1], &v[0], &v[1], &v[2]);
}

void read(uint8_t* out)
{
    // Rows become columns of 100 bytes: pixel (3, 5) goes to out[305].
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 160; x++)
            out[x * 100 + y] = target->line[y][x];
}

void stop()
{
    for (BITMAP*& b : textures)
        destroy_bitmap(b), b = nullptr;
    destroy_bitmap(target);
    target = nullptr;
    allegro_exit();
}

}  // namespace

const peer peer_allegro = {"Allegro 4.4 triangle3d ATEX", start, clear, draw, read, stop};
