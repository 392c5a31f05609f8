// scene_test.cpp -- loadscene: the records at their offsets, the report's bytes, rejections
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/scene.h"
#include "pc_fixture.h"
#include "raster/buffers.h"
#include "scene_bytes.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test an empty working directory, since loadscene gets no path and looks
// for teste.y3d in the current one. A test writes its bytes there, calls load(), then checks the
// members, the global textable and the captured report.
class LoadScene : public PcTest {
protected:
    fs::path old_dir, dir;
    Y3D_Header y3d{};
    Ylevel_Header lvl{};
    Yobject_Header obj{};
    // One slot more than there are records: the first record lands in face[1] and vertex[1], as
    // the faces name vertices from 1.
    Yface_H face[face_count + 1]{};
    Yvertex_H vertex[vertex_count + 1]{};
    std::string out;

    void SetUp() override
    {
        PcTest::SetUp();
        old_dir = fs::current_path();
        // The process id keeps parallel test processes apart. Tests within one process reuse the
        // name, so TearDown has to empty it.
        dir = fs::temp_directory_path() / ("y3d-scene-" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override
    {
        // Step out before deleting; otherwise the next SetUp would ask for the path of a directory
        // that is gone.
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    int load()
    {
        // Each call replaces out, so a test can load repeatedly in a loop and compare only the
        // latest report.
        testing::internal::CaptureStdout();
        int result = loadscene(y3d, lvl, obj, face, vertex);
        std::fflush(stdout);
        out = testing::internal::GetCapturedStdout();
        return result;
    }
};

constexpr char report[] =
    "Lendo dados de teste.y3d:\nConf: OK.  Vers\xC6o: 1\n"
    "Texturas: 6  Objetos: 1  Levels: 1  Jogadores: 1\n";

TEST_F(LoadScene, ReadsEveryFieldAtItsOffset)
{
    scene_bytes s;
    s.b[textures_offset] = 11;
    // Six textures of 4096 bytes make 24576, so 24575 is the last texel; checking both ends
    // catches a shifted or short read.
    s.b[textures_offset + 24575] = 66;
    std::memcpy(&s.b[level_offset], "nivel", 5);
    s.b[level_offset + level_paleta_offset] = 1;            // paleta[0].red
    // 767 = 255 * 3 + 2, the last byte of the palette.
    s.b[level_offset + level_paleta_offset + 767] = 63;     // paleta[255].blue
    s.int16(level_offset + 801, -7);       // objs, at an odd offset
    s.int16(level_offset + 805, 3);        // lights
    s.float32(level_offset + level_inipos_offset + 8, 2.5f);  // inipos.z
    s.int16(level_offset + level_inipos_offset + 26, -2);  // inipos.py
    s.int16(level_offset + level_inidir_offset + 4, 9);        // inidir.z
    s.int16(object_offset + 2, 12);
    s.float32(object_offset + 10, 0.75f);  // mid_raio
    // Every field gets its own number, from 100 for the first to 1212 for the last, so a swapped
    // field or shifted record names itself.
    for (int f = 0; f < 12; f++)
        for (int field = 0; field < 13; field++)
            s.int16(faces_offset + f * face_record_size + field * 2, (f + 1) * 100 + field);
    // Eighths are exact in a float (the first vertex's rz is 1.625), which lets the check below
    // use plain equality.
    for (int v = 0; v < 8; v++) {
        for (int field = 0; field < 6; field++)
            s.float32(vertices_offset + v * vertex_record_size + field * 4, float(v + 1) + field / 8.0f);
        s.int16(vertices_offset + v * vertex_record_size + 24, -(v + 1));
        s.int16(vertices_offset + v * vertex_record_size + 26, v + 10);
    }
    s.write("teste.y3d");

    ASSERT_EQ(load(), 0);
    EXPECT_EQ(out, report);
    EXPECT_EQ(textable[0], 11);
    EXPECT_EQ(textable[24575], 66);
    EXPECT_STREQ(lvl.nome, "nivel");
    EXPECT_EQ(lvl.paleta[0][0], 1);
    EXPECT_EQ(lvl.paleta[255][2], 63);
    EXPECT_EQ(lvl.objs, -7);
    EXPECT_EQ(lvl.lights, 3);
    EXPECT_EQ(lvl.inipos.z, 2.5f);
    EXPECT_EQ(lvl.inipos.py, -2);
    EXPECT_EQ(lvl.inidir.z, 9);
    EXPECT_EQ(obj.faces, 12);
    EXPECT_EQ(obj.mid_raio, 0.75f);
    for (int f = 1; f <= 12; f++) {
        // The loop counts from 1 here, so face[1] must hold the record written with f = 0.
        const Yface_H& r = face[f];
        int16_t fields[13] = {r.cor, r.p1,  r.p2,  r.p3,  r.tx1,  r.ty1,   r.tx2,
                              r.ty2, r.tx3, r.ty3, r.txn, r.midz, r.culled};
        for (int field = 0; field < 13; field++)
            ASSERT_EQ(fields[field], f * 100 + field) << "face " << f << " field " << field;
    }
    for (int v = 1; v <= 8; v++) {
        const Yvertex_H& r = vertex[v];
        float fields[6] = {r.x, r.y, r.z, r.rx, r.ry, r.rz};
        for (int field = 0; field < 6; field++)
            ASSERT_EQ(fields[field], float(v) + field / 8.0f) << "vertex " << v;
        EXPECT_EQ(r.px, -v);
        // Written as v + 10 with v from 0, hence v + 9 here: vertex[1].py is 10.
        EXPECT_EQ(r.py, v + 9);
    }
}

TEST_F(LoadScene, ReportPrintsHeaderFieldsAsSignedNumbers)
{
    // The load still succeeds with -32768 textures and -1 players: these counts are printed but do
    // not decide how much is read.
    scene_bytes s;
    s.int16(4, 0xFFFF);
    s.int16(14, 0x8000);
    s.int16(16, 2);
    s.int16(18, 0x7FFF);
    s.int16(20, 0xFFFF);
    s.write("teste.y3d");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(out, "Lendo dados de teste.y3d:\nConf: OK.  Vers\xC6o: -1\n"
                   "Texturas: -32768  Objetos: 2  Levels: 32767  Jogadores: -1\n");
}

TEST_F(LoadScene, WrongMarkStopsAfterTheHeader)
{
    // Swapped bytes, no mark at all, and the right mark with one bit changed.
    for (int mark : {0x6626, 0x0000, 0x2667}) {
        scene_bytes s;
        s.int16(0, mark);
        s.b[textures_offset] = 99;
        s.write("teste.y3d");
        // Markers that differ from the file's 99, set again on each pass, so a read past the
        // header would show.
        textable[0] = 5;
        face[1].p1 = 4;
        ASSERT_EQ(load(), 1) << std::hex << mark;
        EXPECT_EQ(out, "Lendo dados de teste.y3d:\nConf: Erro.");
        EXPECT_EQ(textable[0], 5) << "nothing behind the header is read";
        EXPECT_EQ(face[1].p1, 4);
    }
}

TEST_F(LoadScene, BytesBehindTheLastVertexAreIgnored)
{
    scene_bytes s;
    // The z of the last vertex, to show that the extra bytes do not shift the final record.
    s.float32(vertices_offset + 7 * vertex_record_size + 8, -50.0f);
    s.b.resize(s.b.size() + 1000, 0xEE);
    s.write("teste.y3d");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(out, report);
    EXPECT_EQ(vertex[8].z, -50.0f);
}

TEST_F(LoadScene, MissingFileIsNamedAndRejected)
{
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(out, "Lendo dados de teste.y3d:\n"
                   "N\xC6o foi poss\xA1vel abrir o arquivo teste.y3d.\n");
}

TEST_F(LoadScene, ShortFileIsRejectedAfterTheReport)
{
    // 5000 ends inside the second texture (4118 to 8213), 22 is exactly the header, and 10 keeps
    // the mark and version but cuts off the counts, which start at 14.
    for (size_t length : {size_t(25988), size_t(5000), size_t(22), size_t(10)}) {
        scene_bytes s;
        s.b.resize(length);
        s.write("teste.y3d");
        vertex[8].x = 123.0f;
        ASSERT_EQ(load(), 1) << length;
        // What the header does not hold reads as 0.
        std::string expected = length >= 22 ? std::string(report)
                                             : "Lendo dados de teste.y3d:\nConf: OK.  Vers\xC6o: 1\n"
                                               "Texturas: 0  Objetos: 0  Levels: 0  Jogadores: 0\n";
        EXPECT_EQ(out, expected + "O arquivo teste.y3d est\xA0 incompleto.\n") << length;
        EXPECT_EQ(vertex[8].x, 123.0f) << "records are left as they were";
    }
}

}  // namespace
