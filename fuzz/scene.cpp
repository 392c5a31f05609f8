// scene.cpp -- fuzz target: loadscene on the bytes, then frames of transform, sortfaces and
// drawfaces at angles and eye positions taken from the bytes behind the scene
//
// Checks: the report is the one the bytes call for and the result matches it; odp is a
// permutation ordered by key; both forms of drawfaces, with every form of Tpoly, leave the
// same Virtual (the uncovered form where it does not make the plain form's calls of Tpoly);
// nothing but Virtual (and the working fields) changes.
#include <cmath>

#include "fuzz.h"
#include "loaded_scene.h"
#include "raster/buffers.h"
#include "raster/tpoly.h"
#include "render3d/faces.h"
#include "render3d/transform.h"

namespace {

constexpr int frames_per_input = 1;

std::string expected_report(const uint8_t* data, size_t size)
{
    std::string report = "Lendo dados de teste.y3d:\n";
    if (size < 2 || data[0] != 0x66 || data[1] != 0x26)
        return report + "Conf: Erro.";
    uint8_t h[22] = {};
    std::memcpy(h, data, std::min<size_t>(size, 22));
    auto field = [&](int at) { return int(int16_t(h[at] | h[at + 1] << 8)); };
    char text[200];
    std::snprintf(text, sizeof text,
                  "Conf: OK.  Vers\xC6o: %d\nTexturas: %d  Objetos: %d  Levels: %d  Jogadores: %d\n",
                  field(4), field(14), field(16), field(18), field(20));
    report += text;
    if (size < size_t(scene_file_size))
        report += "O arquivo teste.y3d est\xA0 incompleto.\n";
    return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    fuzz_write_file("teste.y3d", data, size);
    static bool seno_ready = false;
    if (!seno_ready) {
        initseno();
        seno_ready = true;
    }

    static loaded_scene scene;
    scene.load();
    auto& face = scene.face;
    auto& vertex = scene.vertex;
    int result = scene.result;
    FUZZ_CHECK(scene.report == expected_report(data, size), "report '%s'", scene.report.c_str());
    bool whole = size >= size_t(scene_file_size) && data[0] == 0x66 && data[1] == 0x26;
    FUZZ_CHECK(result == (whole ? 0 : 1), "result %d for %zu bytes", result, size);
    if (result != 0)
        return 0;
    FUZZ_CHECK(std::memcmp(textable, data + 22, sizeof textable) == 0, "textures as stored");
    FUZZ_CHECK(std::memcmp(scene.lvl.paleta, data + 24598 + 33, 768) == 0, "palette as stored");

    // Whatever a frame may change: Virtual, the working fields, the scratch of Tpoly.
    static uint8_t back[sizeof VrtBack], tex[sizeof textable], want[sizeof Virtual];
    std::memcpy(back, VrtBack, sizeof back);
    std::memcpy(tex, textable, sizeof tex);
    Yvertex_H model[vertex_count + 1];
    std::memcpy(model, vertex, sizeof vertex);
    Yface_H faces[face_count + 1];
    std::memcpy(faces, face, sizeof face);

    fuzz_reader in{data + scene_file_size, size - size_t(scene_file_size)};
    // Each frame starts from the model and the same tables: a second frame of one input
    // would check nothing that a second input cannot, at the cost of a whole input.
    for (int frame = 0; frame < frames_per_input && in.left > 0; frame++) {
        int16_t ax = int16_t(in.u16() % 360), ay = int16_t(in.u16() % 360),
                az = int16_t(in.u16() % 360);
        uint32_t z = in.u32();
        olho_H olho{0, 0, -240};
        // mostly where the keys can put the eye; now and then anywhere at all
        if (z & 1)
            std::memcpy(&olho.z, &z, sizeof z);
        else
            olho.z = float(-1000 + 10 * int(z % 111));
        std::memset(Virtual, frame, sizeof Virtual);

        transform(vertex, ax, ay, az, olho, 160, 80, 100, 50);
        sortfaces(face, vertex);
        bool seen[face_count + 1] = {};
        for (int k = 1; k <= face_count; k++) {
            FUZZ_CHECK(odp[k] >= 1 && odp[k] <= face_count && !seen[odp[k]], "odp[%d] = %d", k,
                       odp[k]);
            seen[odp[k]] = true;
            if (k > 1)
                FUZZ_CHECK(face[k - 1].midz <= face[k].midz, "keys ascend at slot %d", k);
        }
        // the plain drawfaces with plain Tpoly is the picture that every pairing must give
        const tpoly_form tpoly_was = tpoly_current_form();
        const drawfaces_form faces_was = drawfaces_current_form();
        bool drawn = false;
        // Where the uncovered form takes no route of its own, it makes the plain form's
        // calls of Tpoly, with the same arguments in the same order (what Tpoly draws does
        // not hang on what its edge tables held, which the raster target holds every form
        // to): its four drawings would repeat the plain form's. One input in eight, and
        // every input of a replay, draws them all the same.
        const bool uncovered_own = drawfaces_uncovered_own_route(face, vertex) ||
                                   fuzz_thorough(data, size, 8);
        for (drawfaces_form how : {drawfaces_form::plain, drawfaces_form::uncovered})
            for (tpoly_form form : tpoly_forms) {
                if (how == drawfaces_form::uncovered && !uncovered_own)
                    break;
                if (!tpoly_use_form(form))
                    continue;
                drawfaces_use_form(how);
                std::memset(Virtual, frame, sizeof Virtual);
                drawfaces(face, vertex);
                if (!drawn)
                    std::memcpy(want, Virtual, sizeof want);
                else
                    FUZZ_CHECK(std::memcmp(want, Virtual, sizeof Virtual) == 0,
                               "drawfaces %s with the %s Tpoly draws otherwise",
                               how == drawfaces_form::plain ? "plain" : "uncovered",
                               tpoly_form_name(form));
                drawn = true;
            }
        tpoly_use_form(tpoly_was);
        drawfaces_use_form(faces_was);

        for (int v = 1; v <= vertex_count; v++) {
            FUZZ_CHECK(std::memcmp(&vertex[v], &model[v], 12) == 0, "model of vertex %d", v);
            if (projected[v])
                FUZZ_CHECK(vertex[v].rz > 0 && std::isfinite(vertex[v].rz), "vertex %d", v);
        }
        for (int f = 1; f <= face_count; f++) {
            Yface_H a = face[f], b = faces[f];
            a.midz = b.midz = 0;
            FUZZ_CHECK(std::memcmp(&a, &b, sizeof a) == 0, "face %d beyond midz", f);
        }
        FUZZ_CHECK(std::memcmp(VrtBack, back, sizeof back) == 0, "VrtBack untouched");
        FUZZ_CHECK(std::memcmp(textable, tex, sizeof tex) == 0, "textable untouched");
    }
    return 0;
}
