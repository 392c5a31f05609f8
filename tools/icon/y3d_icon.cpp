// y3d_icon.cpp -- draws the program's icon: the scene's textured cube, turned
//
//   y3d-icon SCENE_DIR ICON.png ICON.cpp [SIZE=FILE.png]...
//
// Run at build time on the scene made by y3d-scene: the cube goes through the
// demonstration's own transform, face order and textured filler, and what the filler drew
// becomes the icon, the rest transparent. ICON.png is the installed 64 × 64 icon; ICON.cpp
// holds the same pixels for the window, so that an installed program needs no file for
// it. Each SIZE=FILE.png is one more icon, SIZE pixels square, made from the 64 × 64 one
// (the viewport holds no larger cube, and the face test of the demonstration skips the
// faces of a much smaller one): above 64 each pixel a square block, the demonstration's
// own pixels made larger (SIZE a multiple of 64); below it averaged down.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene.h"
#include "platform/host/screen_image.h"
#include "raster/buffers.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

constexpr int icon_size = 64;  // the window's, and the largest drawn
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

// The cube, turned, icon_size pixels square: RGBA, row by row.
std::vector<uint8_t> draw_icon()
{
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
    return rgba;
}

// A `size` square picture brought to `to` pixels square (to < size): each new pixel the
// mean of the old ones that it covers, weighted by how much of each, with the colours
// weighted by their opacity so that the transparent black around the cube stays out.
std::vector<uint8_t> reduced(const std::vector<uint8_t>& rgba, int size, int to)
{
    std::vector<uint8_t> out(std::size_t(to * to * 4));
    const double step = double(size) / to;
    // how much of old pixel i (0..size-1) new pixel j covers, along one axis
    auto cover = [&](int j, int i) {
        const double lo = std::max(j * step, double(i)), hi = std::min((j + 1) * step, i + 1.0);
        return std::max(0.0, hi - lo);
    };
    for (int row = 0; row < to; row++)
        for (int col = 0; col < to; col++) {
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int y = int(row * step); y < size && y < (row + 1) * step; y++)
                for (int x = int(col * step); x < size && x < (col + 1) * step; x++) {
                    const double w = cover(row, y) * cover(col, x);
                    const uint8_t* p = &rgba[std::size_t((y * size + x) * 4)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += w * p[3] * p[c];
                    sum[3] += w * p[3];
                    area += w;
                }
            uint8_t* q = &out[std::size_t((row * to + col) * 4)];
            for (int c = 0; c < 3; c++)
                q[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
            q[3] = uint8_t(std::lround(sum[3] / area));
        }
    return out;
}

// Each pixel of a `size` square picture as a k × k block.
std::vector<uint8_t> enlarged(const std::vector<uint8_t>& rgba, int size, int k)
{
    const int big = size * k;
    std::vector<uint8_t> out(std::size_t(big * big * 4));
    for (int row = 0; row < big; row++)
        for (int col = 0; col < big; col++)
            std::copy_n(&rgba[std::size_t(((row / k) * size + col / k) * 4)], 4,
                        &out[std::size_t((row * big + col) * 4)]);
    return out;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& rgba, int size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "y3d-icon: %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: y3d-icon SCENE_DIR ICON.png ICON.cpp [SIZE=FILE.png]...\n";
    if (argc < 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string png_path = argv[2], cpp_path = argv[3];
    struct more_icon {
        int size;
        std::string path;
    };
    std::vector<more_icon> more;
    for (int i = 4; i < argc; i++) {
        const std::string a = argv[i];
        const std::size_t eq = a.find('=');
        const int size = eq == std::string::npos ? 0 : std::atoi(a.substr(0, eq).c_str());
        if (size < 1 || size > 1024 || (size > icon_size && size % icon_size)) {
            std::fprintf(stderr,
                         "y3d-icon: '%s' is not SIZE=FILE.png with SIZE 1..64 or a "
                         "multiple of 64\n%s",
                         a.c_str(), usage);
            return 2;
        }
        more.push_back({size, a.substr(eq + 1)});
    }
    // The loader reads teste.y3d in the current folder and reports on standard output.
    if (chdir(argv[1]) != 0 || !std::freopen("/dev/null", "w", stdout) ||
        loadscene(y3d, lvl, obj, face, vertex) != 0) {
        std::fprintf(stderr, "y3d-icon: %s/teste.y3d: cannot load the scene\n", argv[1]);
        return 1;
    }
    initseno();

    const std::vector<uint8_t> rgba = draw_icon();
    if (!write_png(png_path, rgba, icon_size))
        return 1;
    for (const more_icon& m : more)
        if (!write_png(m.path,
                       m.size > icon_size   ? enlarged(rgba, icon_size, m.size / icon_size)
                       : m.size < icon_size ? reduced(rgba, icon_size, m.size)
                                            : rgba,
                       m.size))
            return 1;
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
