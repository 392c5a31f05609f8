// scene_cli_test.cpp -- y3d-scene info, export, build and bmp as a user drives them: round
// trips, warnings on crafted files, the background read back, and failures that leave no file
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bmp_file.h"
#include "colour.h"
#include "default_art.h"
#include "display/bmp.h"
#include "display/video.h"
#include "object_text.h"
#include "pc_fixture.h"
#include "platform/vga.h"
#include "png_read.h"
#include "run_demo.h"
#include "scene_cli.h"
#include "scene_file.h"

namespace {

namespace ys = y3d::scene;
namespace fs = std::filesystem;

// Drives the y3d-scene command line inside the test process and checks its status, its two output
// texts and the files it leaves. Many tests start from the scene that "new" makes, patch bytes at
// known offsets, spill the result into the scratch folder and run a command on it. What comes out
// is compared with raw bytes, with the decoded scene, or with what ImageMagick, python and the
// demonstration make of it. The output texts are replaced by the next command, so they have to be
// checked before it.
std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so a command run on the next line reads
// the whole file. An existing file is replaced, which lets the case loops reuse one name.
void spill(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void spill(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Writes v low byte first. The cast to unsigned gives a negative value its two's complement bytes:
// -1 becomes FF FF, 9 becomes 09 00. The caller must see to it that at + 1 lies inside b, since
// operator[] checks nothing.
void put16(std::vector<uint8_t>& b, size_t at, int v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(unsigned(v) >> 8);
}

// Copies the bit pattern instead of converting the value, so NaN and the infinities reach the file
// as they are. The low byte goes first: 1.0f is 3F800000 and is stored as 00 00 80 3F.
void put_float(std::vector<uint8_t>& b, size_t at, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(u >> (8 * i));
}

// Temporary files left in the folder (output_file.h names them .NAME.PID-N.part).
int leftovers(const fs::path& dir)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().ends_with(".part");
    return n;
}

// Holds a scratch folder and the output of the latest command. GoogleTest builds a new object for
// each test, so files of one test can't reach another, and the folder goes away with the object
// even when an ASSERT has left the test early.
class SceneTool : public PcTest {
protected:
    scratch_dir dir{"scene-tool"};
    std::string out, err;

    // Calls the tool's entry point with no shell in between, so names need no quoting. The
    // arguments begin with the command, not with a program name. out and err are set after a
    // failing command too.
    int run(const std::vector<std::string>& args)
    {
        std::ostringstream o, e;
        const int status = ys::run_cli(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
    std::string made_scene()
    {
        EXPECT_EQ(run({"new", dir / "new"}), 0) << err;
        return dir / "new/teste.y3d";
    }
};

// Compares whole files and not decoded scenes, so a field that export drops or build fills
// differently shows up wherever it lies.
TEST_F(SceneTool, NewExportBuildGivesBackTheSameFile)
{
    const std::string scene = made_scene();
    ASSERT_EQ(run({"export", scene, dir / "ex"}), 0) << err;
    EXPECT_EQ(out + err, "");

    ASSERT_EQ(run({"build", "--textures", dir / "ex/textures.png", "--object",
                   dir / "ex/object.txt", "-o", dir / "again.y3d"}),
              0)
        << err;
    EXPECT_EQ(slurp(dir / "again.y3d"), slurp(scene)) << "export then build, byte for byte";

    // the palette in either exported form, and the default cube without an object file
    for (const char* pal : {"ex/palette.gpl", "ex/palette.raw"}) {
        SCOPED_TRACE(pal);
        // pal.y3d already exists in the second round, so build must also replace an earlier
        // output. Leaving out --object gives the same bytes because the scene came from "new" with
        // its cube unchanged.
        ASSERT_EQ(run({"build", "--textures", dir / "ex/textures.png", "--palette", dir / pal,
                       "-o", dir / "pal.y3d"}),
                  0)
            << err;
        EXPECT_EQ(slurp(dir / "pal.y3d"), slurp(scene));
    }
}

TEST_F(SceneTool, ExportWritesTheSheetTheTexturesAndThePalette)
{
    const std::string scene = made_scene();
    ASSERT_EQ(run({"export", scene, dir / "ex"}), 0) << err;
    const std::vector<uint8_t> bytes = slurp(scene);

    const indexed_png sheet = png_read_indexed(dir / "ex/textures.png");
    ASSERT_TRUE(sheet.ok);
    ASSERT_EQ(sheet.width, 384);
    ASSERT_EQ(sheet.height, 64);
    ASSERT_EQ(sheet.palette.size(), 256u);
    for (int k = 1; k <= 6; k++) {
        const indexed_png one = png_read_indexed(dir /
                                                 ("ex/texture" + std::to_string(k) + ".png"));
        ASSERT_TRUE(one.ok) << k;
        ASSERT_EQ(one.width, 64);
        for (int v = 0; v < 64; v++)
            for (int u = 0; u < 64; u++) {
                // Textures lie one after another, 64 x 64 = 4096 bytes each, row by row. For k =
                // 2, u = 3, v = 1 the byte is 4096 + 64 + 3 = 4163 past textures_offset, and the
                // sheet shows it at column 67 of row 1.
                const uint8_t texel =
                    bytes[textures_offset + size_t((k - 1) * 4096 + v * 64 + u)];
                ASSERT_EQ(sheet.at((k - 1) * 64 + u, v), texel) << k << " " << u << " " << v;
                ASSERT_EQ(one.at(u, v), texel) << k << " " << u << " " << v;
            }
    }
    const auto paleta = bytes.begin() + long(level_offset + level_paleta_offset);
    EXPECT_EQ(slurp(dir / "ex/palette.raw"), std::vector<uint8_t>(paleta, paleta + 768));
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(sheet.palette[size_t(i)].red, std::lround(paleta[i * 3] * 255 / 63.0)) << i;
    std::ifstream gpl(dir / "ex/palette.gpl");
    std::string first;
    std::getline(gpl, first);
    EXPECT_EQ(first, "GIMP Palette");
}

// Every 6-bit level in each component: export shows it as y3d-demo's screenshot does (the
// nearest whole number to v × 255 / 63), and build, from the sheet's palette or from the
// GIMP palette's 8-bit values, takes each one back to the same scene file.
TEST_F(SceneTool, ExportShowsEveryLevelAsTheDemoAndBuildTakesItBack)
{
    std::vector<uint8_t> bytes = slurp(made_scene());
    const size_t paleta = level_offset + level_paleta_offset;
    for (int i = 0; i < 256; i++) {
        // The 64 levels occur in each component; i x 5 % 64 reaches them too, as 5 and 64 share no
        // factor. Entries 64 apart hold the same colour, so a build that found texels again by
        // colour could pick a wrong index. Entry 0 becomes (0, 63, 0), which is not black and must
        // still be kept.
        bytes[paleta + size_t(i) * 3] = uint8_t(i % 64);
        bytes[paleta + size_t(i) * 3 + 1] = uint8_t(63 - i % 64);
        bytes[paleta + size_t(i) * 3 + 2] = uint8_t(i * 5 % 64);
    }
    const fs::path run_dir = dir.path / "run";
    fs::create_directories(run_dir);
    const std::string scene = run_dir / "teste.y3d";
    spill(scene, bytes);
    ASSERT_EQ(run({"export", scene, dir / "ex"}), 0) << err;

    const indexed_png sheet = png_read_indexed(dir / "ex/textures.png");
    ASSERT_TRUE(sheet.ok);
    ASSERT_EQ(sheet.palette.size(), 256u);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) {
            const uint8_t v = bytes[paleta + size_t(i * 3 + c)];
            const png_color& p = sheet.palette[size_t(i)];
            // Level 20 gives 80.95 and must show as 81, where dropping the fraction would give 80.
            // A tie can't occur: v x 255 / 63 is v x 85 / 21, and 21 is odd.
            ASSERT_EQ((c == 0 ? p.red : c == 1 ? p.green : p.blue), std::lround(v * 255 / 63.0))
                << "level " << int(v);
        }

    // y3d-demo's screenshot of the spinning cube holds the level palette in its DAC.
    ASSERT_EQ(run({"bmp", dir / "ex/textures.png", "--scene", scene, "-o",
                   (run_dir / "fundo.bmp").string()}),
              0)
        << err;
    // Runs the demonstration as a process of its own. The single quotes are for the shell, so that
    // enter and ~2 reach --keys as one argument. A status of -1 would mean that it did not exit
    // normally.
    const run_result demo = run_command(std::string(Y3D_DEMO) + " --video none --dir " +
                                        run_dir.string() + " --keys 'enter ~2' --screenshot " +
                                        (dir / "shot.png"));
    ASSERT_EQ(demo.status, 0) << demo.err;
    const indexed_png shot = png_read_indexed(dir / "shot.png");
    ASSERT_TRUE(shot.ok);
    ASSERT_EQ(shot.palette.size(), 256u);
    for (size_t i = 0; i < 256; i++)
        ASSERT_TRUE(shot.palette[i].red == sheet.palette[i].red &&
                    shot.palette[i].green == sheet.palette[i].green &&
                    shot.palette[i].blue == sheet.palette[i].blue)
            << "entry " << i;

    for (const char* palette : {"", "ex/palette.gpl"}) {
        SCOPED_TRACE(palette);
        std::vector<std::string> args = {"build", "--textures", dir / "ex/textures.png",
                                         "--object", dir / "ex/object.txt",
                                         "-o", dir / "again.y3d"};
        // Without a file name the option is left out and build takes the sheet's palette; with one
        // it reads the GIMP file. Both ways back from 8-bit to 6-bit values are covered.
        if (*palette)
            args.insert(args.end(), {"--palette", dir / palette});
        ASSERT_EQ(run(args), 0) << err;
        EXPECT_EQ(slurp(dir / "again.y3d"), bytes) << "export then build, byte for byte";
    }
}

TEST_F(SceneTool, TrueColourSheetIsBroughtTo256ColoursThatFitIt)
{
    // six flat colours, one a texture, through ImageMagick as a user's paint program
    const std::string sheet = dir / "sheet.png";
    // +append sets the six squares side by side, 6 x 64 = 384 pixels wide, the size of a sheet.
    // PNG24 stores no palette, so there are no indices to take over and build has to choose them.
    ASSERT_EQ(run_command("convert -size 64x64 xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' "
                          "xc:'#ffff00' xc:'#808080' xc:'#ffffff' +append -depth 8 PNG24:" +
                          sheet)
                  .status,
              0);
    ASSERT_EQ(run({"build", "--textures", sheet, "-o", dir / "t.y3d"}), 0) << err;
    const ys::scene_data s = ys::decode_scene(slurp(dir / "t.y3d"));
    // The same colours in 6-bit levels: grey 0x80 is 128, and 128 x 63 / 255 = 31.6, so 32.
    const int want[6][3] = {{63, 0, 0},  {0, 63, 0},   {0, 0, 63},
                            {63, 63, 0}, {32, 32, 32}, {63, 63, 63}};
    for (int k = 0; k < 6; k++) {
        // Row 20, column 20 is well inside the square. The colour is looked up through the palette
        // because the index that stands for it is the tool's own choice.
        const ys::rgb c = s.paleta[s.textures[size_t(k)][64 * 20 + 20]];
        EXPECT_NEAR(c.r, want[k][0], 1) << "texture " << k + 1;
        EXPECT_NEAR(c.g, want[k][1], 1) << "texture " << k + 1;
        EXPECT_NEAR(c.b, want[k][2], 1) << "texture " << k + 1;
    }
}

// A case alters a copy of a good scene and names the line that info must print for it. A warning
// goes with status 1 and a note with status 0; the closing sentence and the JSON "ok" follow the
// status.
TEST_F(SceneTool, InfoWarnsOfWhatTheDemonstrationWouldNotShow)
{
    const std::vector<uint8_t> good = slurp(made_scene());
    struct info_case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> craft;
        // Null when neither a warning nor a note may appear. Otherwise the text must open a line
        // of the output, and what follows it on that line is left free.
        const char* expected;  // in the warning line
        int status;
    };
    // Messages count from 1 and records from 0, so face 3 starts two records in. Its fields are 16
    // bits wide; the cases write p1 at byte 2, p2 at 4, ty1 at 10, tx3 at 16 and txn at 20.
    const size_t face3 = faces_offset + 2 * face_record_size;
    const size_t vertex5 = vertices_offset + 4 * vertex_record_size;
    // Entry n has red, green and blue at 3n, 3n + 1 and 3n + 2 from here, so 3 x 17 + 1 is the
    // green of entry 17.
    const size_t paleta = level_offset + level_paleta_offset;
    const std::vector<info_case> cases = {
        {"as made", [](auto&) {}, nullptr, 0},
        {"vertex number", [&](auto& b) { put16(b, face3 + 4, 9); },
         "warning: face 3 p2: p2 = 9 is outside 1..8", 1},
        {"vertex number 0", [&](auto& b) { put16(b, face3 + 2, 0); },
         "warning: face 3 p1: p1 = 0 is outside 1..8", 1},
        {"texture number", [&](auto& b) { put16(b, face3 + 20, 7); },
         "warning: face 3 txn: txn = 7 is outside 1..6", 1},
        {"texel", [&](auto& b) { put16(b, face3 + 16, 64); },
         "warning: face 3 tx3: tx3 = 64 is outside 0..63", 1},
        {"negative texel", [&](auto& b) { put16(b, face3 + 10, -1); },
         "warning: face 3 ty1: ty1 = -1 is outside 0..63", 1},
        {"short", [](auto& b) { b.resize(21); },
         "warning: file: 21 bytes, a scene file has 25,989", 1},
        {"swapped mark", [](auto& b) { std::swap(b[0], b[1]); },
         "warning: conf: mark 0x6626 is 0x2666 with its bytes swapped", 1},
        {"wrong mark", [](auto& b) { b[0] = 0x12; }, "warning: conf: mark 0x2612 is not 0x2666",
         1},
        {"not finite", [&](auto& b) { put_float(b, vertex5 + 4, NAN); },
         "warning: vertex 5 y: y = nan is not a finite number", 1},
        {"infinite", [&](auto& b) { put_float(b, vertex5 + 8, -INFINITY); },
         "warning: vertex 5 z: z = -inf is not a finite number", 1},
        {"huge", [&](auto& b) { put_float(b, vertex5, 1e20f); },
         "warning: vertex 5 x: x = 1e+20 is huge", 1},
        {"palette", [&](auto& b) { b[paleta + 3 * 17 + 1] = 64; },
         "warning: palette 17 green: green = 64 is above 63", 1},
        {"colour 0", [&](auto& b) { b[paleta + 2] = 20; },
         "warning: palette 0: (0, 0, 20) is not black: the screen is cleared to colour 0", 1},
        {"past the end", [](auto& b) { b.resize(b.size() + 100, 0xEE); },
         "note: file: 100 bytes past offset 25,989, which the demonstration ignores", 0},
        {"trails",
         [&](auto& b) {
             // Puts the corners of a cube at plus and minus 45: bit 0 of v picks the sign of x,
             // bit 1 that of y, bit 2 that of z. v = 5, binary 101, becomes (45, -45, 45).
             for (int v = 0; v < 8; v++)
                 for (int axis = 0; axis < 3; axis++)
                     put_float(
                         b, vertices_offset + size_t(v) * vertex_record_size + 4 * size_t(axis),
                         v >> axis & 1 ? 45 : -45);
         },
         "warning: object: reaches outside the central block", 1},
    };
    for (const info_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = good;
        c.craft(b);
        spill(dir / "c.y3d", b);
        EXPECT_EQ(run({"info", dir / "c.y3d"}), c.status) << out;
        EXPECT_EQ(err, "");
        EXPECT_NE(out.find("header: conf"), std::string::npos) << "the fields come first";
        const bool warned = out.find("\nwarning: ") != std::string::npos ||
                            out.find("\nnote: ") != std::string::npos;
        if (c.expected) {
            EXPECT_NE(out.find(std::string("\n") + c.expected), std::string::npos) << out;
        } else {
            EXPECT_FALSE(warned) << out;
        }
        // The sentence depends on the status, not on the presence of a message: bytes past the end
        // earn a note, yet the scene still counts as intended.
        EXPECT_NE(out.find(c.status ? "would not show" : "shows this scene as intended"),
                  std::string::npos);

        ASSERT_EQ(run({"info", "--json", dir / "c.y3d"}), c.status);
        EXPECT_NE(out.find(c.status ? "\"ok\": false" : "\"ok\": true"), std::string::npos);
        // The JSON lists notes among the warnings, so for the file with extra bytes the list is
        // filled while "ok" stays true.
        EXPECT_EQ(out.find("\"warnings\": []") != std::string::npos, c.expected == nullptr)
            << out.substr(out.find("\"warnings\""));
    }
}

TEST_F(SceneTool, InfoCountsTheColoursOfEachTexture)
{
    std::vector<uint8_t> b = slurp(made_scene());
    const size_t texture_bytes = 64 * 64;
    uint8_t* t = b.data() + textures_offset;
    // Lowest and highest are index values and the count is of distinct ones: 3, 9 and 250 give
    // 3..250 but 3 colours. The 250 sits in the last texel, so a scan that stops short would miss
    // it.
    std::fill(t, t + texture_bytes, 9);  // 1: one colour, and one texel each of two more
    t[17] = 3;
    t[texture_bytes - 1] = 250;
    std::fill(t + texture_bytes, t + 2 * texture_bytes, 0);  // 2: black alone
    // 3: every colour
    for (size_t i = 0; i < texture_bytes; i++)
        t[2 * texture_bytes + i] = uint8_t(255 - i % 256);
    spill(dir / "c.y3d", b);
    run({"info", dir / "c.y3d"});
    EXPECT_NE(
        out.find("\n  1: 3..250, 3 colours\n  2: 0..0, 1 colours\n  3: 0..255, 256 colours\n"),
        std::string::npos)
        << out;
    run({"info", "--json", dir / "c.y3d"});
    EXPECT_NE(out.find("{\"number\": 1, \"lowest\": 3, \"highest\": 250, \"colours\": 3}, "
                       "{\"number\": 2, \"lowest\": 0, \"highest\": 0, \"colours\": 1}, "
                       "{\"number\": 3, \"lowest\": 0, \"highest\": 255, \"colours\": 256}"),
              std::string::npos)
        << out;
}

TEST_F(SceneTool, InfoShowsThePaletteInColumns)
{
    std::vector<uint8_t> b = slurp(made_scene());
    const uint8_t entries[] = {0, 7, 63, 10, 99, 100, 255, 5, 0};  // palette 8, 9 and 10
    std::copy(std::begin(entries), std::end(entries),
              b.begin() + std::ptrdiff_t(level_offset + 33 + 3 * 8));
    spill(dir / "c.y3d", b);
    run({"info", dir / "c.y3d"});
    // An entry is printed as two blanks and three numbers, padded to two places and set one blank
    // apart, so 7 gets a leading blank and 63 none. A number of three digits, such as 100 or 255,
    // widens its place.
    EXPECT_NE(out.find("\n    8:   0  7 63  10 99 100  255  5  0  "), std::string::npos) << out;
}

TEST_F(SceneTool, InfoJsonNamesEachWarning)
{
    std::vector<uint8_t> b = slurp(made_scene());
    put16(b, faces_offset + 11 * face_record_size + 6, 12);  // face 12, p3
    spill(dir / "c.y3d", b);
    ASSERT_EQ(run({"info", "--json", dir / "c.y3d"}), 1);
    EXPECT_NE(out.find("{\"where\": \"face 12\", \"field\": \"p3\", \"message\": \"p3 = 12 is "
                       "outside 1..8"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"vertices\": ["), std::string::npos);
    // a name escaped where JSON needs it, the rest as it is
    const char name[] = "a\"b\\c\x01\xe9 d";
    // sizeof counts the closing zero, so the copied name ends there and the rest of the old one is
    // cut off. In the literal, the blank after \xe9 ends the escape, which would otherwise take
    // the d as a further hex digit.
    std::copy(name, name + sizeof name, b.begin() + std::ptrdiff_t(level_offset));
    spill(dir / "c.y3d", b);
    run({"info", "--json", dir / "c.y3d"});
    EXPECT_NE(out.find("\"nome\": \"a\\\"b\\\\c\\u0001\\u00e9 d\","), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
    // the JSON is well formed: a reader of its own, python's, takes it
    if (run_command("command -v python3").status == 0) {
        EXPECT_EQ(run_command("python3 -m json.tool >/dev/null", out).status, 0) << out;
    }
}

TEST(ParseObject, ReadsBackWhatFormatWrites)
{
    ys::scene_data s = ys::make_scene();
    // Nine significant digits are enough to identify a float and fewer may land on a neighbour, so
    // these values show whether enough are written.
    s.vertex_list[0].x = 0.1f;
    s.vertex_list[3].y = -1.17549435e-38f;
    s.vertex_list[7].z = 12345.678f;
    const ys::scene_object obj = ys::object_of(s);
    ys::scene_object back;
    ys::object_error e;
    ASSERT_TRUE(ys::parse_object(ys::format_object(obj), back, e))
        << e.line << ": " << e.message;
    EXPECT_EQ(back.name, obj.name);
    EXPECT_EQ(back.vertices, obj.vertices);
    EXPECT_EQ(back.faces, obj.faces);

    // comments, blank lines, CR LF, any order of lines; no name line
    std::string text = "# a cube\r\n\r\n";
    // Texture (f - 1) / 2 + 1 gives faces 1 and 2 texture 1, and faces 11 and 12 texture 6. As the
    // faces come in falling order, the parser has to file them by the number in the line, not by
    // arrival.
    for (int f = 12; f >= 1; f--)
        text += "face " + std::to_string(f) + " 1 2 3 0 0 63 0 63 63 " +
                std::to_string((f - 1) / 2 + 1) + "   # side\r\n";
    for (int v = 1; v <= 8; v++)
        text += "\tvertex " + std::to_string(v) + " 1e1 -2.5 3\r\n";
    ASSERT_TRUE(ys::parse_object(text, back, e)) << e.line << ": " << e.message;
    // back still holds the first parse, so parse_object must not let an earlier name stand when
    // the text gives none.
    EXPECT_FALSE(back.name.has_value());
    EXPECT_EQ(back.faces[11].txn, 6);
    EXPECT_EQ(back.vertices[7].x, 10.0f);
}

TEST_F(SceneTool, BadObjectFileNamesItsLineAndWritesNothing)
{
    const std::string scene = made_scene();
    ASSERT_EQ(run({"export", scene, dir / "ex"}), 0) << err;
    std::vector<std::string> lines;
    {
        std::ifstream in(dir / "ex/object.txt");
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    // line 7 of the exported file is "vertex 3 ...", line 16 "face 2 ..."
    ASSERT_EQ(lines[6].rfind("vertex 3 ", 0), 0u) << lines[6];
    // The table below counts on these two places. If the exported layout changes, the test stops
    // here instead of comparing messages for the wrong lines.
    ASSERT_EQ(lines[15].rfind("face 2 ", 0), 0u) << lines[15];
    struct bad_case {
        int line;  // 1-based, replaced
        std::string text;
        std::string expected;
    };
    // An empty text blanks the line and keeps the numbering of the others. A missing vertex has no
    // line to blame, so that message names the file alone.
    const std::vector<bad_case> cases = {
        {7, "vertex 3 1 2", ":7: a vertex line is 'vertex N X Y Z', 4 words found"},
        {7, "vertex 3 1 2 zwei", ":7: vertex 3: z 'zwei' is not a finite number"},
        {7, "vertex 3 1 2 inf", ":7: vertex 3: z 'inf' is not a finite number"},
        {7, "vertex 9 1 2 3", ":7: vertex number '9' is not 1..8"},
        {7, "vertex 2 1 2 3", ":7: vertex 2 a second time"},
        {7, "", ": no line for vertex 3 (an object has 8 vertices)"},
        {16, "face 2 1 9 3 0 0 63 0 63 63 1", ":16: face 2: corner 2 '9' is not 1..8"},
        {16, "face 2 1 2 3 0 0 64 0 63 63 1", ":16: face 2: TX2 '64' is not 0..63"},
        {16, "face 2 1 2 3 0 0 63 0 63 63 0", ":16: face 2: texture '0' is not 1..6"},
        {16, "face 2 1 2 3 0 0 63 0 63 1", ":16: a face line is 'face N P1 P2 P3"},
        {16, "facet 2", ":16: 'facet' is not name, vertex or face"},
        {16, "name again", ":16: a second name line"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        for (size_t i = 0; i < lines.size(); i++)
            text += (int(i) + 1 == c.line ? c.text : lines[i]) + "\n";
        spill(dir / "OBJECT.txt", text);
        EXPECT_EQ(run({"build", "--textures", dir / "ex/textures.png", "--object",
                       dir / "OBJECT.txt", "-o", dir / "bad.y3d"}),
                  1);
        // rfind(x, 0) looks at position 0 alone, which makes this a test of how the message
        // begins. / binds tighter than +, so the path is put together first.
        EXPECT_EQ(err.rfind("y3d-scene: " + dir / "OBJECT.txt" + c.expected, 0), 0u) << err;
        EXPECT_FALSE(fs::exists(dir / "bad.y3d"));
        EXPECT_EQ(leftovers(dir.path), 0);
    }
}

// The background, read by the demonstration's own loader and by ImageMagick.
TEST_F(SceneTool, BackgroundFromAPictureFillsTheScreenInTheScenePalette)
{
    const std::string scene = made_scene();
    // 4:3, red above and blue below: scaled down, cut nowhere
    ASSERT_EQ(run_command("convert -size 640x480 xc:'#ff0000' -fill '#0000ff' -draw "
                          "'rectangle 0,240 639,479' PNG24:" +
                          dir / "pic.png")
                  .status,
              0);
    ASSERT_EQ(run({"bmp", dir / "pic.png", "--scene", scene, "-o", dir / "fundo.bmp"}), 0)
        << err;

    const run_result id = run_command("identify -format '%m %w %h %z %k %r' " +
                                      dir / "fundo.bmp");
    EXPECT_EQ(id.status, 0) << id.err;
    EXPECT_EQ(id.out.substr(0, 15), "BMP3 320 200 8 ") << id.out;
    EXPECT_NE(id.out.find("PseudoClass"), std::string::npos) << "a palette image: " << id.out;

    // loadbmp leaves the picture's palette in Pal_Array and its pixels in vga.memory; both are
    // read below.
    ASSERT_EQ(loadbmp((dir / "fundo.bmp").c_str()), 0);
    const ys::scene_data s = ys::decode_scene(slurp(scene));
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(Pal_Array[i][0], s.paleta[size_t(i)].r) << i;
        ASSERT_EQ(Pal_Array[i][1], s.paleta[size_t(i)].g) << i;
        ASSERT_EQ(Pal_Array[i][2], s.paleta[size_t(i)].b) << i;
    }
    // on the screen: reddish above the middle, bluish below, dithered
    long red_top = 0, blue_top = 0, red_bottom = 0, blue_bottom = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const ys::rgb c = s.paleta[vga.memory[y * 320 + x]];
            (y < 100 ? red_top : red_bottom) += c.r;
            (y < 100 ? blue_top : blue_bottom) += c.b;
        }
    // Dithering mixes in pixels of other colours, so the halves are judged by a ratio. The mean
    // checked last keeps a nearly black picture, whose ratio might still be right, from passing.
    EXPECT_GT(red_top, 4 * blue_top);
    EXPECT_GT(blue_bottom, 4 * red_bottom);
    EXPECT_GT(red_top / 32000, 40) << "the mean red of the top half";
}

TEST_F(SceneTool, FitLetterboxesAWidePictureAndFillCropsIt)
{
    const std::string scene = made_scene();
    // twice as wide as 4:3, white
    ASSERT_EQ(run_command("convert -size 800x300 xc:white PNG24:" + dir / "wide.png").status,
              0);
    const ys::scene_data s = ys::decode_scene(slurp(scene));
    // Samples column 160, the middle, in each of the 200 rows. A row of 320 bytes is a multiple of
    // 4 and needs no padding in a BMP, so row x 320 + 160 finds it. The order of the stored rows
    // makes no difference to a count.
    auto bright_rows = [&](const std::string& bmp) {
        const std::vector<uint8_t> b = slurp(bmp);
        int rows = 0;
        for (int row = 0; row < 200; row++) {
            const ys::rgb c = s.paleta[b[ys::bmp_pixel_offset + size_t(row) * 320 + 160]];
            // White adds up to 3 x 63 = 189 and black to 0, so 150 separates picture from bar.
            rows += c.r + c.g + c.b > 150;
        }
        return rows;
    };
    // Without --fit the picture fills the screen: 800 x 300 is 8:3, so half its width has to be
    // cut away to make it 4:3.
    ASSERT_EQ(run({"bmp", dir / "wide.png", "--scene", scene, "-o", dir / "fill.bmp"}), 0);
    EXPECT_EQ(bright_rows(dir / "fill.bmp"), 200);
    ASSERT_EQ(run({"bmp", dir / "wide.png", "--fit", "--scene", scene, "-o", dir / "fit.bmp"}),
              0);
    // 4:3 over 8:3 leaves half the height: 100 rows of picture between two bars of 50
    EXPECT_NEAR(bright_rows(dir / "fit.bmp"), 100, 1);
    const std::vector<uint8_t> fit = slurp(dir / "fit.bmp");
    // The first stored pixel is at a corner and so in a bar, whichever way the rows run. A little
    // slack is left for the black that the scene's palette offers.
    const ys::rgb corner = s.paleta[fit[ys::bmp_pixel_offset]];
    EXPECT_LE(corner.r + corner.g + corner.b, 6) << "the bars are black";
}

// Runs commands that must fail and checks after each one the status, the message of one line and
// that neither output nor temporary file stays. Status 1 goes with files or folders that can't be
// used, status 2 with a faulty command line.
TEST_F(SceneTool, FailuresNameTheFileAndLeaveNoOutput)
{
    const std::string scene = made_scene();
    ASSERT_EQ(run({"export", scene, dir / "ex"}), 0);
    const std::string sheet = dir / "ex/textures.png";
    spill(dir / "text.png", std::string("not a picture"));
    const std::vector<uint8_t> whole = slurp(sheet);
    // Long enough to keep the eight-byte PNG signature, so this file looks like a PNG at its
    // start, unlike text.png.
    spill(dir / "short.png", std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
    fs::create_directories(dir / "folder");
    struct fail_case {
        std::vector<std::string> args;
        std::string names;  // the file that the message must name
        std::string reason;
        int status;
    };
    const std::string target = dir / "out.y3d";
    const std::vector<fail_case> cases = {
        {{"build", "--textures", dir / "none.png", "-o", target},
         dir / "none.png",
         "no such file",
         1},
        {{"build", "--textures", dir / "ex/texture1.png", "-o", target},
         dir / "ex/texture1.png",
         "64 x 64 pixels; a texture sheet is 384 x 64",
         1},
        {{"build", "--textures", dir / "text.png", "-o", target},
         dir / "text.png",
         "not a PNG",
         1},
        {{"build", "--textures", dir / "short.png", "-o", target},
         dir / "short.png",
         "not a PNG",
         1},
        {{"build", "--textures", dir / "folder", "-o", target},
         dir / "folder",
         "is a folder",
         1},
        {{"build", "--textures", sheet, "--object", dir / "none.txt", "-o", target},
         dir / "none.txt",
         "no such file",
         1},
        {{"build", "--textures", sheet, "--palette", dir / "text.png", "-o", target},
         dir / "text.png",
         "neither a GIMP palette nor 768 bytes",
         1},
        {{"build", "--textures", sheet, "-o", dir / "missing/out.y3d"},
         dir / "missing/out.y3d",
         "no such folder",
         1},
        {{"build", "--textures", sheet, "-o", dir / "folder"},
         dir / "folder",
         "is a folder",
         1},
        {{"bmp", sheet, "--scene", dir / "none.y3d", "-o", dir / "out.bmp"},
         dir / "none.y3d",
         "no such file",
         1},
        {{"bmp", sheet, "--scene", sheet, "-o", dir / "out.bmp"}, sheet, "not a scene file", 1},
        {{"export", dir / "text.png", dir / "ex2"}, dir / "text.png", "not a scene file", 1},
        {{"info", dir / "folder"}, dir / "folder", "is a folder", 1},
        {{"info", dir / "none.y3d"}, dir / "none.y3d", "no such file", 1},
        {{"new", dir / "text.png/sub"}, dir / "text.png/sub", "", 1},
        {{"build", "--textures", sheet}, "-o is needed", "", 2},
        {{"build", "--textures"}, "--textures needs a value", "", 2},
        {{"bmp", "--scene", scene, "-o", dir / "out.bmp"}, "usage: y3d-scene bmp", "", 2},
        {{"info", "--colour", scene}, "unknown option '--colour'", "", 2},
        {{"draw"}, "unknown command 'draw'", "", 2},
        {{}, "a command is needed", "", 2},
    };
    for (const fail_case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += " " + a;
        SCOPED_TRACE("y3d-scene" + joined);
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_NE(err.find(c.names), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        if (c.status == 2) {
            EXPECT_NE(err.find("--help"), std::string::npos) << err;
        }
        // Both output names are looked for whichever command ran, so a file left by an earlier
        // case would show here as well.
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(dir / "out.bmp"));
        EXPECT_EQ(leftovers(dir.path), 0);
    }
}

TEST_F(SceneTool, EachCommandAnswersHelp)
{
    for (const char* command : {"new", "info", "export", "build", "bmp"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(run({command, "--help"}), 0);
        EXPECT_EQ(out.rfind(std::string("Usage: y3d-scene ") + command, 0), 0u) << out;
        EXPECT_EQ(err, "");
        // at is the start of a line and next its newline, so next - at is the length without the
        // newline. The walk goes on one past it.
        for (size_t at = 0, next; at < out.size(); at = next + 1) {
            next = out.find('\n', at);
            EXPECT_LE(next - at, 90u) << "a line for man pages: " << out.substr(at, next - at);
        }
    }
    ASSERT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out.rfind("y3d-scene ", 0), 0u);
}

}  // namespace
