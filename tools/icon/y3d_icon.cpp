// y3d_icon.cpp -- draws the program's icon: the scene's textured cube, turned, 64 × 64
//
//   y3d-icon SCENE_DIR ICON.png ICON.cpp
//
// Run at build time on the scene made by y3d-scene: the cube goes through the
// demonstration's own transform, face order and textured filler, and what the filler drew
// becomes the icon, the rest transparent. ICON.png is the installed icon; ICON.cpp holds
// the same pixels for the window, so that an installed program needs no file for it.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/scene.h"
#include "platform/host/screen_image.h"
#include "raster/buffers.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

constexpr int icon_size = 64;
// The screen's pixels are 1.2 times as high as wide: 64 icon rows cover 53⅓ of them.
constexpr double rows_per_icon_row = 5.0 / 6.0;
constexpr int16_t turn_x = 35, turn_y = 45, turn_z = 20;
int16_t maxx, maxy;  // the projection's scale, as large as the icon allows

Y3D_Header y3d;
Ylevel_Header lvl;
Yobject_Header obj;
Yface_H face[face_count + 1];
Yvertex_H vertex[vertex_count + 1];

void draw(const olho_H& eye, uint8_t background)
{
    std::memset(Virtual, background, sizeof Virtual);
    transform(vertex, turn_x, turn_y, turn_z, eye, maxx, 80, maxy, 50);
    sortfaces(face, vertex);
    drawfaces(face, vertex);
}

struct box {
    int left, top, right, bottom;  // inclusive
};

bool fits(const box& b)
{
    return b.right - b.left + 1 <= icon_size &&
           b.bottom - b.top + 1 <= int(icon_size * rows_per_icon_row) && b.left >= 0 &&
           b.top >= 0 && b.right < viewport_width && b.bottom < viewport_height;
}

box corners()
{
    box b{viewport_width, viewport_height, -1, -1};
    for (int v = 1; v <= vertex_count; v++) {
        b.left = std::min<int>(b.left, vertex[v].px);
        b.right = std::max<int>(b.right, vertex[v].px);
        b.top = std::min<int>(b.top, vertex[v].py);
        b.bottom = std::max<int>(b.bottom, vertex[v].py);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: y3d-icon SCENE_DIR ICON.png ICON.cpp\n");
        return 2;
    }
    std::string png_path = argv[2], cpp_path = argv[3];
    // The loader reads teste.y3d in the current folder and reports on standard output.
    if (chdir(argv[1]) != 0 || !std::freopen("/dev/null", "w", stdout) ||
        loadscene(y3d, lvl, obj, face, vertex) != 0) {
        std::fprintf(stderr, "y3d-icon: %s/teste.y3d: cannot load the scene\n", argv[1]);
        return 1;
    }
    initseno();

    // A far eye, for little perspective, and the largest projection that still fits.
    const olho_H eye{0.0f, 0.0f, -800.0f};
    int16_t scale = 1;
    for (int16_t s = 1; s <= 40; s++) {
        transform(vertex, turn_x, turn_y, turn_z, eye, int16_t(16 * s), 80, int16_t(10 * s),
                  50);
        bool all = std::all_of(projected + 1, projected + vertex_count + 1,
                               [](bool p) { return p; });
        if (!all || !fits(corners()))
            break;
        scale = s;
    }
    maxx = int16_t(16 * scale);
    maxy = int16_t(10 * scale);

    // Drawn over two backgrounds: a pixel that differs is one the filler left alone.
    draw(eye, 0);
    std::vector<uint8_t> over0(Virtual, Virtual + sizeof Virtual);
    draw(eye, 255);
    box b = corners();
    int centre_x = (b.left + b.right + 1) / 2, centre_y = (b.top + b.bottom + 1) / 2;

    std::vector<uint8_t> rgba(icon_size * icon_size * 4, 0);
    for (int row = 0; row < icon_size; row++)
        for (int col = 0; col < icon_size; col++) {
            int x = centre_x - icon_size / 2 + col;
            int y = centre_y + int((row - icon_size / 2) * rows_per_icon_row);
            if (x < 0 || x >= viewport_width || y < 0 || y >= viewport_height)
                continue;
            uint8_t index = Virtual[x * viewport_height + y];
            if (index != over0[x * viewport_height + y])
                continue;
            uint8_t* p = &rgba[(row * icon_size + col) * 4];
            for (int c = 0; c < 3; c++)
                p[c] = dac_to_8bit(lvl.paleta[index][c]);
            p[3] = 255;
        }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = icon_size;
    image.height = icon_size;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, png_path.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "y3d-icon: %s: %s\n", png_path.c_str(), image.message);
        return 1;
    }
    std::ofstream cpp(cpp_path);
    cpp << "// Made by y3d-icon from the default scene: the window's icon, RGBA, row by row.\n"
           "#include \"platform/host/window_icon.h\"\n\n"
           "const uint8_t host_window_icon[host_window_icon_size * host_window_icon_size * 4] "
           "= {";
    for (size_t i = 0; i < rgba.size(); i++)
        cpp << (i % 16 ? " " : "\n    ") << int(rgba[i]) << ",";
    cpp << "\n};\n";
    if (!cpp.flush()) {
        std::fprintf(stderr, "y3d-icon: %s: cannot write\n", cpp_path.c_str());
        return 1;
    }
    return 0;
}
