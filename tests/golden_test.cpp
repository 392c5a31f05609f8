// golden_test.cpp -- whole runs of y3d-demo, every recorded frame against the plain model
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene.h"
#include "knife_edge.h"
#include "platform/font.h"
#include "pipeline_model.h"
#include "png_read.h"
#include "run_demo.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture of an uncompressed 320 × 200 BMP, row by row from the top, and its palette.
struct background {
    std::vector<uint8_t> screen = std::vector<uint8_t>(64000);
    std::vector<uint8_t> rgb = std::vector<uint8_t>(768);  // 6-bit
};

background read_bmp(const std::vector<uint8_t>& b)
{
    background g;
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            g.rgb[size_t(i * 3 + c)] = uint8_t(b[size_t(54 + i * 4 + 2 - c)] >> 2);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            g.screen[size_t(y * 320 + x)] = b[size_t(1078 + (199 - y) * 320 + x)];
    return g;
}

// Key codes, one a frame (0: none), as a key script for the same frames.
std::string script_for(const std::vector<int>& keys)
{
    std::string s;
    for (int k : keys) {
        if (k) {
            s += '#';
            s += std::to_string(k);
            s += ' ';
        } else {
            s += "~1 ";
        }
    }
    return s;
}

std::vector<int> repeat(int n, int key, int gap = 0)
{
    std::vector<int> v;
    for (int i = 0; i < n; i++) {
        v.push_back(key);
        v.insert(v.end(), size_t(gap), 0);
    }
    return v;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs y3d-demo in `dir` with the prompt answered by `answer` and then the frame keys, and
// compares every recorded frame with the model's screen at that poll.
void expect_run_matches(const std::string& dir, const std::string& answer,
                        const std::vector<int>& keys, model::loop& m,
                        const std::vector<uint8_t>& rgb, int first_frame_png = 1)
{
    scratch_dir rec("golden");
    run_result r = run_command(std::string(Y3D_DEMO) + " --video none --keys '" + answer + " " +
                               script_for(keys) + "' --record " + rec.path.string() +
                               " --dir " + dir);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<int> frames = keys;
    frames.push_back(27);  // the spent script reads as Esc: one frame more
    int pngs = 0;
    for (auto& e : fs::directory_iterator(rec.path))
        pngs += e.path().extension() == ".png";
    ASSERT_EQ(pngs, first_frame_png - 1 + int(frames.size())) << "one poll a frame";

    for (size_t n = 0; n < frames.size(); n++) {
        const std::vector<uint8_t>& want = m.frame(frames[n]);
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", first_frame_png + int(n));
        indexed_png got = png_read_indexed(rec / name);
        ASSERT_TRUE(got.ok && got.width == 320 && got.height == 200) << name;
        if (got.pixels != want) {
            std::string grid;
            int wrong = 0;
            for (int y = 0; y < 100; y++) {
                for (int x = 0; x < 160; x++) {
                    bool same = got.at(x, y) == want[size_t(y * 320 + x)];
                    wrong += !same;
                    grid += same ? '.' : 'x';
                }
                grid += '\n';
            }
            FAIL() << "frame " << n + 1 << " (" << name << "), key " << frames[n] << ": " << wrong
                   << " viewport pixels differ (x):\n" << grid;
        }
        if (n == 0) {
            ASSERT_EQ(got.palette.size(), 256u);
            for (int i = 0; i < 768; i++) {
                png_color c = got.palette[size_t(i / 3)];
                uint8_t v = i % 3 == 0 ? c.red : i % 3 == 1 ? c.green : c.blue;
                ASSERT_EQ(v, (rgb[size_t(i)] * 510 + 63) / 126) << "palette entry " << i / 3;
            }
        }
    }
}

// The cube of the bundled scene with its faces on vertex numbers 1..8: each side's two
// triangles, clockwise on the screen when the side faces the eye.
std::vector<uint8_t> cube_scene(std::vector<uint8_t> bytes)
{
    const int16_t corners[12][3] = {{1, 2, 4}, {1, 4, 3}, {2, 6, 8}, {2, 8, 4},
                                    {5, 6, 2}, {5, 2, 1}, {3, 4, 8}, {3, 8, 7},
                                    {5, 1, 3}, {5, 3, 7}, {6, 5, 7}, {6, 7, 8}};
    for (int f = 0; f < 12; f++)
        for (int k = 0; k < 3; k++) {
            size_t at = faces_offset + size_t(f) * face_record_size + 2 + 2 * size_t(k);
            bytes[at] = uint8_t(corners[f][k]);
            bytes[at + 1] = 0;
        }
    return bytes;
}

// Speeds up and down on all three axes, the eye through the cube to +100 and back to
// -1000, an extended key, and upper case that does nothing.
std::vector<int> tour()
{
    return repeat(1, 0) + repeat(3, 'a') + repeat(2, 'w', 1) + repeat(4, 'q') + repeat(10, 0) +
           repeat(34, '+', 1) + repeat(8, 0) + repeat(12, 's') + repeat(5, 'x') +
           repeat(20, '-') + repeat(3, 'D') + std::vector<int>{0, 72, 0, 43} +
           repeat(40, 'd') + repeat(60, '-') + repeat(6, 0) + repeat(30, 'a') +
           repeat(35, 'w') + repeat(12, 0);
}

TEST(Golden, CubeTourMatchesTheModelFrameByFrame)
{
    scratch_dir dir("cube");
    std::vector<uint8_t> scene = cube_scene(file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d"));
    std::ofstream(dir / "teste.y3d", std::ios::binary)
        .write(reinterpret_cast<const char*>(scene.data()), std::streamsize(scene.size()));
    fs::copy_file(std::string(Y3D_ASSETS) + "/fundo.bmp", dir / "fundo.bmp");

    model::scene s = model::read_scene(scene);
    background bg = read_bmp(file_bytes(dir / "fundo.bmp"));
    model::loop m(s, bg.screen);
    expect_run_matches(dir.path.string(), "x", tour(), m, bg.rgb);
}

TEST(Golden, BundledAssetsMatchTheModel)
{
    model::scene s = model::read_scene(file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d"));
    background bg = read_bmp(file_bytes(std::string(Y3D_ASSETS) + "/fundo.bmp"));
    model::loop m(s, bg.screen);
    expect_run_matches(Y3D_ASSETS, "enter", repeat(40, 0) + repeat(5, '+') + repeat(20, 'q'), m,
                       bg.rgb);
}

// The scenes at the knife edge of the projection and the depth key (knife_edge.h), whose
// first frame only a faithful program draws as the model does.
TEST(Golden, KnifeEdgeScenesMatchTheModel)
{
    for (const knife::scene& k : knife::scenes(file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d"))) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.found) << "the search found no corner at the edge";
        scratch_dir dir("knife");
        std::ofstream(dir / "teste.y3d", std::ios::binary)
            .write(reinterpret_cast<const char*>(k.bytes.data()), std::streamsize(k.bytes.size()));
        fs::copy_file(std::string(Y3D_ASSETS) + "/fundo.bmp", dir / "fundo.bmp");
        const model::scene s = model::read_scene(k.bytes);
        const background bg = read_bmp(file_bytes(dir / "fundo.bmp"));
        model::loop m(s, bg.screen);
        expect_run_matches(dir.path.string(), "x", repeat(2, 0), m, bg.rgb);
    }
}

// `text` as the BIOS's teletype draws it in mode 13h from cell (0, `row`): 8 × 8 glyphs in
// `colour`, each cell's other pixels 0.
void draw_text(std::vector<uint8_t>& screen, int row, const std::string& text, uint8_t colour)
{
    for (size_t i = 0; i < text.size(); i++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                screen[size_t((row * 8 + y) * 320) + i * 8 + size_t(x)] =
                    font_8x8()[uint8_t(text[i])][y] & (0x80 >> x) ? colour : 0;
}

TEST(Golden, WithoutABackgroundTheLoopSpinsOverWhatTheScreenShows)
{
    scratch_dir dir("nobmp");
    std::vector<uint8_t> scene = cube_scene(file_bytes(std::string(Y3D_ASSETS) + "/teste.y3d"));
    std::ofstream(dir / "teste.y3d", std::ios::binary)
        .write(reinterpret_cast<const char*>(scene.data()), std::streamsize(scene.size()));
    const auto paleta = scene.begin() + level_offset + level_paleta_offset;
    std::vector<uint8_t> level(paleta, paleta + 768);
    model::scene s = model::read_scene(scene);

    // The screen that the loop starts from: black, or the preview, in the level palette;
    // and over it, from the top-left corner, the loader's message as the console wrote it
    // in mode 13h. The viewport keeps it: the restore block starts at row 20.
    for (bool preview : {false, true}) {
        std::vector<uint8_t> screen(64000, 0);
        const int left[6] = {0, 70, 140, 0, 70, 140}, top[6] = {0, 0, 0, 70, 70, 70};
        for (int k = 0; preview && k < 6; k++)
            for (int v = 0; v < 64; v++)
                for (int u = 0; u < 64; u++)
                    screen[size_t((top[k] + v) * 320 + left[k] + u)] =
                        scene[textures_offset + size_t(k * 4096 + v * 64 + u)];
        draw_text(screen, 0, "Digite um arquivo que exista!", 7);
        model::loop m(s, screen);
        SCOPED_TRACE(preview ? "after the preview" : "without the preview");
        // the preview's own wait polls first: the frames start at the second file
        expect_run_matches(dir.path.string(), preview ? "t enter" : "x",
                           repeat(30, 0) + repeat(10, 'a'), m, level, preview ? 2 : 1);
    }

    run_result r = run_command(std::string(Y3D_DEMO) + " --video none --console dos --keys 'x' --dir " +
                               dir.path.string());
    EXPECT_NE(r.out.find("come\x87" "arDigite um arquivo que exista!y3d"), std::string::npos)
        << "the message follows the prompt, and text mode clears nothing from the console";
}

}  // namespace
