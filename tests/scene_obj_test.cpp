// scene_obj_test.cpp -- objects from 3D tools: y3d-scene export writes an OBJ that such a
// tool shows the right way out, build reads it back to the same file and reads what a tool
// writes (quads, normals, materials), and refuses what cannot be an object with its line;
// and a palette chosen for a picture keeps the cleared screen black
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "default_art.h"
#include "object_obj.h"
#include "run_demo.h"
#include "scene_cli.h"
#include "scene_file.h"

namespace {

namespace ys = y3d::scene;
namespace fs = std::filesystem;

// Takes objects through the OBJ form and back, in memory with format_obj and parse_obj and on disk
// by running export and build. The scene has y down and z away from the eye, an OBJ has y up and z
// toward the viewer, so both coordinates change sign between them; fronts also run clockwise in
// the one and counter-clockwise in the other. The winding helpers check that order on both sides.
// One fixture holds the scratch folder and the latest output, and a second adds the sheet and
// materials for a cube from a modelling tool.
std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const std::string& path)
{
    const std::vector<uint8_t> b = slurp(path);
    return {b.begin(), b.end()};
}

void spill(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Element i is line i + 1 of the text. getline drops the newlines and accepts a last line without
// one.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Ends each element with a newline. An element that itself contains one becomes two lines of the
// result, which the refusal cases use to add a line.
std::string joined(const std::vector<std::string>& lines)
{
    std::string t;
    for (const std::string& l : lines)
        t += l + "\n";
    return t;
}

// The default cube with values that the text forms must carry exactly: floats that need
// nine digits, a subnormal, a float near the largest, minus zero; every texel column and
// row.
ys::scene_data stress_scene(int round)
{
    ys::scene_data s = ys::make_scene();
    const float odd[] = {0.1f,     -0.0f,       1e-45f,   1e38f,
                         -FLT_MIN, 16777216.0f, 1.0f / 3, -29.999998f};
    for (int k = 0; k < 8; k++) {
        ys::vertex& v = s.vertex_list[size_t(k)];
        // Round 1 moves the values on by one: vertex 1 has x = 0.1 in round 0 and -0.0 in round 1.
        // y takes the value three places on, negated for odd k, so k = 3 gets -1/3.
        v.x = odd[size_t(k + round) % 8];
        v.y = odd[size_t(k + 3) % 8] * (k % 2 ? -1 : 1);
        v.z = 123456.789f * float(k - 4) / 7;
    }
    for (int f = 0; f < 12; f++) {
        ys::face& fc = s.face_list[size_t(f)];
        int16_t* texel[6] = {&fc.tx1, &fc.ty1, &fc.tx2, &fc.ty2, &fc.tx3, &fc.ty3};
        for (int c = 0; c < 3; c++) {
            // f x 3 + c runs over 0..35, so round 0 has columns 0..35 and round 1 has 36..71,
            // which wraps to 36..63 and 0..7. The row, (col x 5 + 7) % 64, differs for different
            // columns because 5 and 64 share no factor, so the rows are covered as well.
            const int col = (round * 36 + f * 3 + c) % 64;  // two rounds reach 0..63
            *texel[2 * c] = int16_t(col);
            *texel[2 * c + 1] = int16_t((col * 5 + 7) % 64);
        }
        // Neighbouring faces get different textures, 1, 6, 5 and so on in round 0, so the material
        // has to change from face to face in the OBJ.
        fc.txn = int16_t((f * 5 + round) % 6 + 1);
    }
    ys::set_level_defaults(s, round ? "a name of 32 characters, at most" : "");
    ys::set_radii(s);
    return s;
}

// A reader that finds no library. Texts that use texture1 to texture6 can be parsed with it, since
// these names need no definition.
const ys::read_library no_library = [](const std::string&, std::string&, std::string& why) {
    why = "no libraries here";
    return false;
};

TEST(ObjForm, ReadsBackWhatFormatWritesForEveryTexel)
{
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        const ys::scene_object obj = ys::object_of(stress_scene(round));
        ys::scene_object back;
        ys::object_error e;
        const std::string text = ys::format_obj(obj, "object.mtl");
        ASSERT_TRUE(ys::parse_obj(text, no_library, back, e)) << e.line << ": " << e.message;
        EXPECT_EQ(back.name, obj.name);
        // -0.0 == 0.0 holds, so the comparison of the vertices below can't see a lost sign. y and
        // z are negated on the way out and again on the way in, and a negation written as 0 - v
        // would lose it.
        for (int k = 0; k < 8; k++)
            for (float ys::vertex::*axis : {&ys::vertex::x, &ys::vertex::y, &ys::vertex::z})
                EXPECT_EQ(std::signbit(back.vertices[size_t(k)].*axis),
                          std::signbit(obj.vertices[size_t(k)].*axis))
                    << "vertex " << k + 1;
        EXPECT_EQ(back.vertices, obj.vertices);
        EXPECT_EQ(back.faces, obj.faces);
    }
}

// The corners' normal by the right-hand rule against the way out of the object: the
// front of an OBJ face runs counter-clockwise, so a 3D tool lights the outside.
bool turns_outward(const std::array<float, 3> (&p)[3], const std::array<double, 3>& centre)
{
    std::array<double, 3> a{}, b{}, n{}, out{};
    for (int i = 0; i < 3; i++) {
        // a and b are the edges from the first corner; out points from the object's centre to the
        // middle of the triangle.
        a[size_t(i)] = double(p[1][size_t(i)]) - p[0][size_t(i)];
        b[size_t(i)] = double(p[2][size_t(i)]) - p[0][size_t(i)];
        out[size_t(i)] = (double(p[0][size_t(i)]) + p[1][size_t(i)] + p[2][size_t(i)]) / 3 -
                         centre[size_t(i)];
    }
    n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // The sign of the dot product tells the side. (0,0,1), (1,0,1), (0,1,1) about the origin give
    // n = (0,0,1) and out = (1/3, 1/3, 1), so 1 > 0 and the triangle faces out. One without area
    // gives 0 and does not count. The test suits a convex object around its centre, such as a
    // cube.
    return n[0] * out[0] + n[1] * out[1] + n[2] * out[2] > 0;
}

// In the scene's frame (y down, z away from the eye) a front face runs clockwise on the
// screen: the scene's corners 1, 3, 2 turn outward as an OBJ face's 1, 2, 3 do.
int scene_faces_turned_outward(const ys::scene_data& s)
{
    std::array<double, 3> centre{};
    for (const ys::vertex& v : s.vertex_list)
        for (int i = 0; i < 3; i++)
            centre[size_t(i)] += double(i == 0 ? v.x : i == 1 ? v.y : v.z) / 8;
    int n = 0;
    for (const ys::face& f : s.face_list) {
        std::array<float, 3> p[3];
        // Negating y and z together is a half turn about the x axis and keeps the sense of
        // rotation, so the order of the corners is what differs between scene and OBJ. The corners
        // are vertex numbers from 1, hence the - 1 below.
        const int16_t corner[3] = {f.p1, f.p3, f.p2};
        for (int c = 0; c < 3; c++) {
            const ys::vertex& v = s.vertex_list[size_t(corner[c] - 1)];
            p[c] = {v.x, v.y, v.z};
        }
        n += turns_outward(p, centre);
    }
    return n;
}

// Holds the scratch folder and the output of the latest command. GoogleTest makes a new object for
// each test, so the tests share no files.
class ObjTool : public ::testing::Test {
protected:
    scratch_dir dir{"scene-obj"};
    std::string out, err;

    int run(const std::vector<std::string>& args)
    {
        std::ostringstream o, e;
        const int status = ys::run_cli(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
    // export FILE, then build from its sheet and OBJECT (a name in the export's folder)
    std::vector<uint8_t> rebuilt(const std::string& scene, const std::string& object)
    {
        // Exports anew on each call into the same folder; a file that a test put there under
        // another name, such as back.obj, has to be still there for the build. EXPECT is used
        // because ASSERT needs a function that returns void.
        EXPECT_EQ(run({"export", scene, dir / "ex"}), 0) << err;
        EXPECT_EQ(run({"build", "--textures", dir / "ex/textures.png", "--object",
                       dir / ("ex/" + object), "-o", dir / "again.y3d"}),
                  0)
            << err;
        EXPECT_EQ(err, "");
        return slurp(dir / "again.y3d");
    }
};

TEST_F(ObjTool, ExportThenBuildFromTheObjGivesBackTheSameFile)
{
    ASSERT_EQ(run({"new", dir / "new"}), 0) << err;
    std::vector<std::string> scenes = {dir / "new/teste.y3d"};
    for (int round = 0; round < 2; round++) {
        scenes.push_back(dir / ("stress" + std::to_string(round) + ".y3d"));
        const std::vector<uint8_t> b = ys::encode_scene(stress_scene(round));
        std::ofstream(scenes.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(rebuilt(scene, "object.obj"), slurp(scene)) << "byte for byte";

        // the same OBJ with every index counted back from the last v and vt
        std::vector<std::string> lines = lines_of(text_of(dir / "ex/object.obj"));
        int vts = 0;
        for (const std::string& l : lines)
            vts += l.rfind("vt ", 0) == 0;
        for (std::string& l : lines) {
            if (l.rfind("f ", 0) != 0)
                continue;
            std::istringstream words(l.substr(2));
            l = "f";
            int v, t;
            char slash;
            // A negative index counts back from the last line read, which is -1. With 8 vertices,
            // v - 9 turns 8 into -1 and 1 into -8; with 24 vt lines, t - 24 - 1 turns 24 into -1.
            // This holds while the v and vt lines stand before the first face.
            while (words >> v >> slash >> t)
                l += " " + std::to_string(v - 9) + "/" + std::to_string(t - vts - 1);
        }
        spill(dir / "ex/back.obj", joined(lines));
        EXPECT_EQ(rebuilt(scene, "back.obj"), slurp(scene)) << "negative indices";
    }
}

TEST_F(ObjTool, TheExportedObjShowsEachTextureOnItsSideFacingOut)
{
    ASSERT_EQ(run({"new", dir / "new"}), 0) << err;
    ASSERT_EQ(run({"export", dir / "new/teste.y3d", dir / "ex"}), 0) << err;
    const ys::scene_data s = ys::decode_scene(slurp(dir / "new/teste.y3d"));
    // Checked first on the scene itself, so that a wrong count in the OBJ below can be put down to
    // the export.
    ASSERT_EQ(scene_faces_turned_outward(s), 12) << "the bundled cube, whose fronts face out";

    // read as a 3D tool reads it: positions, texture coordinates, materials
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<double, 2>> vt;
    // usemtl holds for the faces after it until the next one, so the name is kept across lines.
    std::string material;
    std::vector<std::string> face_material;
    int outward = 0;
    std::istringstream in(text_of(dir / "ex/object.obj"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "v") {
            std::array<float, 3> p;
            w >> p[0] >> p[1] >> p[2];
            v.push_back(p);
        } else if (kind == "vt") {
            std::array<double, 2> t;
            w >> t[0] >> t[1];
            vt.push_back(t);
        } else if (kind == "usemtl") {
            w >> material;
        } else if (kind == "mtllib") {
            std::string lib;
            w >> lib;
            EXPECT_EQ(lib, "object.mtl");
        } else if (kind == "f") {
            std::array<float, 3> p[3];
            int i, t;
            char slash;
            for (auto& corner : p) {
                ASSERT_TRUE(w >> i >> slash >> t) << line;
                // OBJ indices count from 1. at() throws if a face names a vertex that has not been
                // read yet.
                corner = v.at(size_t(i - 1));
            }
            outward += turns_outward(p, {0, 0, 0});
            face_material.push_back(material);
        }
    }
    EXPECT_EQ(v.size(), 8u);
    EXPECT_EQ(outward, 12) << "every face's front is outside";
    ASSERT_EQ(face_material.size(), 12u);
    for (int f = 0; f < 12; f++)
        EXPECT_EQ(face_material[size_t(f)],
                  "texture" + std::to_string(s.face_list[size_t(f)].txn));
    // the texture that starts toward the eye (scene z -30) faces the tool's front view
    EXPECT_EQ(s.face_list[0].txn, 1);
    // The OBJ keeps the scene's vertex numbers and negates z: -30 there is 30 here, toward the
    // viewer.
    EXPECT_EQ(v[size_t(s.face_list[0].p1 - 1)][2], 30.0f);
    // texel row 0, the top of a texture, at V = 1
    for (const auto& t : vt)
        EXPECT_TRUE((t[0] == 0 || t[0] == 1) && (t[1] == 0 || t[1] == 1));

    // each material shows the PNG beside it
    const std::string mtl = text_of(dir / "ex/object.mtl");
    for (int k = 1; k <= 6; k++) {
        const std::string n = std::to_string(k);
        const size_t at = mtl.find("newmtl texture" + n + "\n");
        ASSERT_NE(at, std::string::npos) << mtl;
        EXPECT_EQ(mtl.find("map_Kd texture" + n + ".png\n", at), mtl.find("map_Kd ", at))
            << mtl;
        EXPECT_TRUE(fs::exists(dir / ("ex/texture" + n + ".png")));
    }
}

// Blender's default cube as its OBJ exporter writes it, with two materials that show
// exported textures, one by a full path and one with an option before the file.
const char* const tool_cube = "# Blender 4.2.0\n"
                              "# www.blender.org\n"
                              "mtllib cube.mtl\n"
                              "o Cube\n"
                              "v 1.000000 1.000000 -1.000000\n"
                              "v 1.000000 -1.000000 -1.000000\n"
                              "v 1.000000 1.000000 1.000000\n"
                              "v 1.000000 -1.000000 1.000000\n"
                              "v -1.000000 1.000000 -1.000000\n"
                              "v -1.000000 -1.000000 -1.000000\n"
                              "v -1.000000 1.000000 1.000000\n"
                              "v -1.000000 -1.000000 1.000000\n"
                              "vn -0.0000 1.0000 -0.0000\n"
                              "vn -0.0000 -0.0000 1.0000\n"
                              "vn -1.0000 -0.0000 -0.0000\n"
                              "vn -0.0000 -1.0000 -0.0000\n"
                              "vn 1.0000 -0.0000 -0.0000\n"
                              "vn -0.0000 -0.0000 -1.0000\n"
                              "vt 0.625000 0.500000\n"
                              "vt 0.375000 0.500000\n"
                              "vt 0.625000 0.750000\n"
                              "vt 0.375000 0.750000\n"
                              "vt 0.875000 0.500000\n"
                              "vt 0.625000 0.250000\n"
                              "vt 0.125000 0.500000\n"
                              "vt 0.375000 0.250000\n"
                              "vt 0.875000 0.750000\n"
                              "vt 0.625000 1.000000\n"
                              "vt 0.625000 0.000000\n"
                              "vt 0.375000 1.000000\n"
                              "vt 0.375000 0.000000\n"
                              "vt 0.125000 0.750000\n"
                              "s off\n"
                              "usemtl Material\n"
                              "f 1/1/1 5/5/1 7/9/1 3/3/1\n"
                              "f 4/4/2 3/3/2 7/10/2 8/12/2\n"
                              "f 8/13/3 7/11/3 5/6/3 6/8/3\n"
                              "f 6/7/4 2/2/4 4/4/4 8/14/4\n"
                              "usemtl Side.001\n"
                              "f 2/2/5 1/1/5 3/3/5 4/4/5\n"
                              "f 6/8/6 5/6/6 1/1/6 2/2/6\n";

// The sheet supplies the pixels, so map_Kd serves for its file name: texture2.png selects texture
// 2 whatever folders stand before it, and the three numbers of -s have to be passed over to reach
// texture5.png. The text is 17 lines long, on which line numbers in the refusal messages rest.
const char* const tool_mtl = "# Blender 4.2.0 MTL File: 'None'\n"
                             "# www.blender.org\n"
                             "\n"
                             "newmtl Material\n"
                             "Ns 250.000000\n"
                             "Ka 1.000000 1.000000 1.000000\n"
                             "Kd 0.800000 0.800000 0.800000\n"
                             "Ks 0.500000 0.500000 0.500000\n"
                             "Ke 0.000000 0.000000 0.000000\n"
                             "Ni 1.500000\n"
                             "d 1.000000\n"
                             "illum 2\n"
                             "map_Kd /home/ana/cube/parts/texture2.png\n"
                             "\n"
                             "newmtl Side.001\n"
                             "Kd 0.800000 0.800000 0.800000\n"
                             "map_Kd -s 1.000000 1.000000 1.000000 texture5.png\n";

// Adds what a build from a tool's OBJ needs: an exported sheet, and cube.mtl in the folder where
// build puts cube.obj, since the mtllib line names it without a path. A failed ASSERT in SetUp
// keeps the test body from running.
class ToolCube : public ObjTool {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run({"new", dir / "new"}), 0) << err;
        ASSERT_EQ(run({"export", dir / "new/teste.y3d", dir / "ex"}), 0) << err;
        spill(dir / "cube.mtl", tool_mtl);
    }
    // Writes the text as cube.obj and returns the status of building cube.y3d from it. An earlier
    // cube.y3d is not deleted first.
    int build(const std::string& obj)
    {
        spill(dir / "cube.obj", obj);
        return run({"build", "--textures", dir / "ex/textures.png", "--object",
                    dir / "cube.obj", "-o", dir / "cube.y3d"});
    }
};

TEST_F(ToolCube, BuildsASceneThatInfoAccepts)
{
    ASSERT_EQ(build(tool_cube), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(run({"info", dir / "cube.y3d"}), 0) << out;
    const ys::scene_data s = ys::decode_scene(slurp(dir / "cube.y3d"));
    EXPECT_EQ(std::string(s.nome.data()), "Cube");
    // OBJ's y up and z toward the viewer are the scene's y down and z away
    EXPECT_EQ(s.vertex_list[0].x, 1.0f);
    // OBJ vertex 1 is (1, 1, -1); with y and z negated it is (1, -1, 1).
    EXPECT_EQ(s.vertex_list[0].y, -1.0f);
    EXPECT_EQ(s.vertex_list[0].z, 1.0f);
    // the first quad, 1 5 7 3, split along 1-7 and turned: 1 7 5 and 1 3 7; U 0.625 is
    // column 39.375 -> 39, V 0.5 row 31.5 -> 32 (halves up), V 0.75 row 15.75 -> 16
    const ys::face want0 = {0, 1, 7, 5, 39, 32, 55, 16, 55, 32, 2, 0, 0};
    const ys::face want1 = {0, 1, 3, 7, 39, 32, 39, 16, 55, 16, 2, 0, 0};
    EXPECT_EQ(s.face_list[0], want0);
    EXPECT_EQ(s.face_list[1], want1);
    // Four quads under Material make eight triangles with texture 2, and two under Side.001 make
    // four with texture 5.
    for (int f = 0; f < 12; f++)
        EXPECT_EQ(s.face_list[size_t(f)].txn, f < 8 ? 2 : 5) << "face " << f + 1;
    EXPECT_EQ(scene_faces_turned_outward(s), 12) << "fronts out, as the bundled cube's";

    // and it goes round again: export, then build from the exported OBJ
    EXPECT_EQ(rebuilt(dir / "cube.y3d", "object.obj"), slurp(dir / "cube.y3d"));
}

TEST_F(ToolCube, WhatCannotBeAnObjectIsRefusedWithItsLine)
{
    const std::vector<std::string> lines = lines_of(tool_cube);
    // Gives the number of the first line that begins with start, or 0 if there is none. The four
    // results kept below are asserted before they serve as an index.
    auto line_no = [&](const std::string& start) {
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].rfind(start, 0) == 0)
                return int(i) + 1;
        return 0;
    };
    // Vertex 3 is looked up by its whole text, because vertex 1 begins the same way and differs at
    // the sign of z.
    const int v3 = line_no("v 1.000000 1.000000 1.000000"), f1 = line_no("f 1/1/1");
    const int vt1 = line_no("vt 0.625000 0.500000"), use = line_no("usemtl Material");
    ASSERT_TRUE(v3 && f1 && vt1 && use);
    struct bad_case {
        int line;           // replaced by `text`, or 0 to add `text` at the end
        std::string text;   // several lines may stand in for one
        // Can differ from the replaced line: a vt out of range is reported at the face that uses
        // it, and a library that can't be read at the usemtl that needs it.
        std::string where;  // ":LINE" or "" for the file as a whole
        std::string expected;
    };
    auto at = [](int n) { return ":" + std::to_string(n); };
    // Some places are worked out. With two vertices in place of vertex 3, the 4th is at v3 + 1 and
    // the 9th at v3 + 6. With a triangle added after the first quad, the count is 3 at f1 + 1 and
    // 9 at f1 + 4; usemtl takes f1 + 5, and the last two quads reach 11 at f1 + 6 and 13 at f1 +
    // 7.
    const std::vector<bad_case> cases = {
        {v3, "v 1 2", at(v3), ": a vertex line is 'v X Y Z', 2 numbers found"},
        {v3, "v 1 2 nan", at(v3), ": vertex 3: z 'nan' is not a finite number"},
        {v3, "v 1 1 1\nv 2 2 2", at(v3 + 6), ": a 9th vertex: an object has 8"},
        {f1, "f 1/1/1 5/5/1 9/9/1", at(f1),
         ": corner 3 '9/9/1': vertex '9' is not one of the 8 read so far"},
        {f1, "f -9/1 5/5 7/9", at(f1), ": corner 1 '-9/1': vertex '-9' is not one of the 8"},
        {f1, "f 1/15 5/5 7/9", at(f1), ": corner 1 '1/15': vt '15' is not one of the 14"},
        {f1, "f 1 5 7", at(f1), ": corner 1 '1' has no texture coordinate"},
        {f1, "f 1//1 5//1 7//1", at(f1), ": corner 1 '1//1' has no texture coordinate"},
        {f1, "f 1/1/1 5/5/1 7/9/1 3/3/1 2/2/1", at(f1), ": a face of 5 corners"},
        {f1, "f 1/1 5/5 7/9 3/3\nf 1/1 5/5 7/9", at(f1 + 7),
         ": a 13th triangle (a quad counts as two): an object has 12"},
        {f1, "", "", ": 10 triangles (a quad counts as two); an object has 12"},
        {vt1, "vt 1.2 0.5", at(f1), ": corner 1 '1/1/1': vt 1 has U 1.200000, outside"},
        {vt1, "vt 0.625 -0.01", at(f1), ": corner 1 '1/1/1': vt 1 has V -0.010000, outside"},
        {use, "usemtl texture7", at(use),
         ": material 'texture7' is not texture1 .. texture6, and no library defines it"},
        {use, "usemtl Wood", at(use),
         ": material 'Wood' (cube.mtl:19) shows 'wood.jpg', not "
         "one of the exported textures"},
        {use, "usemtl Plain", at(use), ": material 'Plain' (cube.mtl:22) has no map_Kd"},
        {use, "", at(f1), ": a face before any usemtl line"},
        {line_no("mtllib"), "mtllib gone.mtl", at(use),
         ": material 'Material': mtllib 'gone.mtl' (line 3): " + dir / "gone.mtl" +
             ": no such file"},
        {0, "l 1 2", at(int(lines.size()) + 1), ": 'l' is not read here"},
        {0, "o Plane", at(int(lines.size()) + 1), ": a second object 'Plane'"},
    };
    spill(dir / "cube.mtl", std::string(tool_mtl) + "\nnewmtl Wood\nmap_Kd wood.jpg\n\n" +
                                "newmtl Plain\nKd 1 0 0\n");
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> edited = lines;
        if (c.line)
            edited[size_t(c.line - 1)] = c.text;
        else
            edited.push_back(c.text);
        EXPECT_EQ(build(joined(edited)), 1);
        EXPECT_EQ(err.rfind("y3d-scene: " + dir / "cube.obj" + c.where + c.expected, 0), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(dir / "cube.y3d"));
    }
    // a removed face leaves ten triangles; the case above removed the first quad
    ASSERT_EQ(lines[size_t(f1 - 1)].rfind("f ", 0), 0u);
}

// ---- palette index 0 ------------------------------------------------------

TEST_F(ObjTool, AChosenPaletteKeepsIndexZeroBlackAndAGivenOneIsWarnedOf)
{
    // a white picture with a little colour: left to itself, the quantiser may well put
    // white first
    const std::string sheet = dir / "sheet.png", photo = dir / "photo.png";
    // PNG24 stores no palette, so build has to pick the colours itself. The second picture is 320
    // x 200: one given for its colours need not have the size of a sheet.
    ASSERT_EQ(run_command("convert -size 384x64 xc:white -fill '#ff8000' -draw 'rectangle "
                          "0,0 20,20' PNG24:" +
                          sheet +
                          " && convert -size 320x200 "
                          "xc:white -fill '#2040ff' -draw 'circle 160,100 170,110' PNG24:" +
                          photo)
                  .status,
              0);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--palette", photo}}) {
        SCOPED_TRACE(extra.empty() ? "the sheet's colours" : "--palette photo.png");
        std::vector<std::string> args = {"build", "--textures", sheet, "-o", dir / "w.y3d"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(run(args), 0) << err;
        // Index 0 comes out black, so neither build here nor info below has a palette to warn of.
        EXPECT_EQ(err, "");
        const ys::scene_data s = ys::decode_scene(slurp(dir / "w.y3d"));
        EXPECT_EQ(s.paleta[0], ys::rgb{}) << "black at index 0";
        int white = 0;
        for (const ys::rgb& c : s.paleta)
            white += c.r == 63 && c.g == 63 && c.b == 63;
        EXPECT_GE(white, 1) << "and the picture's own colours beside it";
        EXPECT_EQ(run({"info", dir / "w.y3d"}), 0) << out;
    }

    // a palette given as it is stays so, with one line of warning
    std::string gpl = "GIMP Palette\nName: white first\n255 255 255\n";
    for (int i = 1; i < 256; i++)
        gpl += std::to_string(i) + " 0 0\n";
    spill(dir / "white.gpl", gpl);
    ASSERT_EQ(run({"build", "--textures", sheet, "--palette", dir / "white.gpl", "-o",
                   dir / "w.y3d"}),
              0);
    // The whole text is compared, so a second line would fail. The colour is given in the scene's
    // levels: 255 in the file is 63 here. The build still returns 0, and the entry is stored as
    // given.
    EXPECT_EQ(err, "y3d-scene: warning: " + dir / "white.gpl" +
                       ": palette index 0 (63, 63, 63) is not black: the screen is cleared "
                       "to colour 0, around the texture preview and behind the text in mode "
                       "13h\n");
    const ys::scene_data s = ys::decode_scene(slurp(dir / "w.y3d"));
    EXPECT_EQ(s.paleta[0], (ys::rgb{63, 63, 63}));
}

}  // namespace
