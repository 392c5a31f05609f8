// frameloop.cpp -- frameloop: the picture one frame late, one key a frame, no timer
#include "app/frameloop.h"

#include <cstring>

#include "display/video.h"
#include "platform/conio.h"
#include "raster/buffers.h"
#include "render3d/faces.h"

namespace y3d {

olho_H olho;
int16_t dx, dy, dz;
int16_t ax, ay, az;
int16_t maxx, midx, maxy, midy;
int16_t inch;
int16_t exit;

namespace {

// The central block that every frame puts back: x 40..119, y 20..79.
constexpr int back_left = 40, back_right = 120, back_top = 20, back_bottom = 80;
constexpr int back_height = back_bottom - back_top;

constexpr int16_t speed_limit = 30;

// A 16 × 16 block of bytes, transposed: four rounds of interleaving row i with row i + 8
// (in vectors of the generic kind, SSE2 on x86-64).
typedef uint8_t bytes16 __attribute__((vector_size(16)));
void transpose16(bytes16 (&r)[16])
{
    for (int round = 0; round < 4; round++) {
        bytes16 o[16];
        for (int i = 0; i < 8; i++) {
            // the form of shuffle that both GCC and clang know
            o[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20,
                                               5, 21, 6, 22, 7, 23);
            o[2 * i + 1] = __builtin_shufflevector(r[i], r[i + 8], 8, 24, 9, 25, 10, 26, 11, 27,
                                                   12, 28, 13, 29, 14, 30, 15, 31);
        }
        for (int i = 0; i < 16; i++)
            r[i] = o[i];
    }
}

void wrap_angle(int16_t& angle, int16_t step)
{
    // the remainder keeps the dividend's sign
    angle = int16_t((angle + step) % 360);
    if (angle < 0)
        angle = int16_t(angle + 360);
}

}  // namespace

// Virtual onto the screen's top-left 160 × 100 pixels: what plotasm does for each pixel,
// as a transpose of 16 × 16 blocks straight into the window.
void present()
{
    uint8_t* screen = MK_FP(0xA000, 0);
    constexpr int block = 16, whole_rows = viewport_height / block * block;
    for (int y0 = 0; y0 < whole_rows; y0 += block)
        for (int x0 = 0; x0 < viewport_width; x0 += block) {
            bytes16 w[block];
            for (int i = 0; i < block; i++)
                std::memcpy(&w[i], &Virtual[(x0 + i) * viewport_height + y0], block);
            transpose16(w);
            for (int j = 0; j < block; j++)
                std::memcpy(&screen[(y0 + j) * 320 + x0], &w[j], block);
        }
    for (int y = whole_rows; y < viewport_height; y++)
        for (int x = 0; x < viewport_width; x++)
            screen[y * 320 + x] = Virtual[x * viewport_height + y];
}

void restore()
{
    // a column at a time: both buffers are column-major
    for (int x = back_left; x < back_right; x++)
        std::memcpy(&Virtual[x * viewport_height + back_top],
                    &VrtBack[(x - back_left) * back_height], back_height);
}

void frameloop(Yface_H (&face)[face_count + 1], Yvertex_H (&vertex)[vertex_count + 1])
{
    for (int16_t y = 0; y < viewport_height; y++)
        for (int16_t x = 0; x < viewport_width; x++)
            Virtual[x * viewport_height + y] = uint8_t(point(x, y));
    for (int16_t y = back_top; y < back_bottom; y++)
        for (int16_t x = back_left; x < back_right; x++)
            VrtBack[(x - back_left) * back_height + (y - back_top)] = uint8_t(point(x, y));
    initseno();

    olho = {0.0f, 0.0f, -240.0f};
    dx = dy = dz = 2;
    ax = ay = az = 0;
    maxx = 160;
    midx = 80;
    maxy = 100;
    midy = 50;
    inch = 0;
    exit = 0;

    do {
        // what the last frame drew goes to the screen before anything else
        present();
        restore();

        if (kbhit())
            inch = int16_t(getch());

        // every clamp runs each frame, whatever the key
        if (inch == '+')
            olho.z = float(double(olho.z) + 10.0);
        if (olho.z > 100.0f)
            olho.z = 100.0f;
        if (inch == '-')
            olho.z = float(double(olho.z) - 10.0);
        if (olho.z < -1000.0f)
            olho.z = -1000.0f;
        if (inch == 'a')
            dx++;
        if (dx > speed_limit)
            dx = speed_limit;
        if (inch == 'd')
            dx--;
        if (dx < -speed_limit)
            dx = -speed_limit;
        if (inch == 'w')
            dy++;
        if (dy > speed_limit)
            dy = speed_limit;
        if (inch == 'x')
            dy--;
        if (dy < -speed_limit)
            dy = -speed_limit;
        if (inch == 'q')
            dz++;
        if (dz > speed_limit)
            dz = speed_limit;
        if (inch == 's')
            dz--;
        if (dz < -speed_limit)
            dz = -speed_limit;
        if (inch == 27)
            exit = 1;
        inch = 0;

        wrap_angle(ax, dx);
        wrap_angle(ay, dy);
        wrap_angle(az, dz);

        transform(vertex, ax, ay, az, olho, maxx, midx, maxy, midy);
        sortfaces(face, vertex);
        drawfaces(face, vertex);
    } while (exit == 0);
}

}  // namespace y3d
