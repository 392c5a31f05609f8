// scene_info.cpp -- fuzz target: y3d-scene info on the bytes
//
// Checks: info answers with a summary or one line; it never passes a file that the
// demonstration's own loader refuses; the same bytes give the same summary twice.
#include <algorithm>
#include <sstream>

#include "app/scene.h"
#include "fuzz.h"
#include "scene_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    fuzz_write_file("teste.y3d", data, size);
    std::ostringstream out, err;
    int status = y3d::scene::run_cli({"info", "teste.y3d"}, out, err);
    FUZZ_CHECK(status == 0 || status == 1, "status %d", status);
    if (status == 1) {
        std::string e = err.str();
        FUZZ_CHECK(out.str().empty(), "no summary with a failure");
        FUZZ_CHECK(std::count(e.begin(), e.end(), '\n') == 1 && e.rfind("y3d-scene: ", 0) == 0,
                   "one line: '%s'", e.c_str());
        return 0;
    }
    FUZZ_CHECK(err.str().empty() && !out.str().empty(), "a summary and nothing else");

    Y3D_Header y3d;
    Ylevel_Header lvl;
    Yobject_Header obj;
    Yface_H face[face_count + 1];
    Yvertex_H vertex[vertex_count + 1];
    fuzz_capture capture;
    capture.begin();
    int loaded = loadscene(y3d, lvl, obj, face, vertex);
    capture.end();
    FUZZ_CHECK(loaded == 0, "info passes a file that the loader refuses: %s",
               capture.out.c_str());

    std::ostringstream again, err_again;
    y3d::scene::run_cli({"info", "teste.y3d"}, again, err_again);
    FUZZ_CHECK(again.str() == out.str(), "a second summary differs");
    return 0;
}
