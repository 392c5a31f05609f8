// frameloop.cpp -- frameloop: the picture one frame late, one key a frame, no timer
#include "app/frameloop.h"

#include <cstring>

#include "app/present_transposed.h"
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

void wrap_angle(int16_t& angle, int16_t step)
{
    // the remainder keeps the dividend's sign
    angle = int16_t((angle + step) % 360);
    if (angle < 0)
        angle = int16_t(angle + 360);
}

present_form present_how = present_form::transposed;

}  // namespace

// The system's present: plotasm for every pixel of the viewport, row after row from the top.
// The transposed form writes the same bytes faster.
void present()
{
    if (present_how == present_form::transposed) {
        present_transposed();
        return;
    }
    for (int16_t y = 0; y < viewport_height; y++)
        for (int16_t x = 0; x < viewport_width; x++)
            plotasm(x, y, Virtual[x * viewport_height + y]);
}

present_form present_current_form()
{
    return present_how;
}

void present_use_form(present_form form)
{
    present_how = form;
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
