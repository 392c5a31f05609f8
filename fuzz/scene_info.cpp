// scene_info.cpp -- fuzz target: y3d-scene info on the bytes
//
// Checks: info answers with a summary or one line; it never passes a file that the
// demonstration's own loader refuses; the same bytes give the same summary twice.
#include <algorithm>
#include <sstream>

#include "fuzz.h"
#include "loaded_scene.h"
#include "scene_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    fuzz_write_file("teste.y3d", data, size);
    std::ostringstream out, err;
    int status = y3d::scene::run_cli({"info", "teste.y3d"}, out, err);
    FUZZ_CHECK(status == 0 || status == 1, "status %d", status);
    std::string e = err.str();
    FUZZ_CHECK(e.empty() || (std::count(e.begin(), e.end(), '\n') == 1 &&
                             e.rfind("y3d-scene: ", 0) == 0), "one line: '%s'", e.c_str());
    FUZZ_CHECK(!out.str().empty() || status == 1, "a summary, or a failure");

    static loaded_scene scene;
    scene.load();
    int loaded = scene.result;
    // Passed by info: the demonstration shows it as intended, so its loader takes it.
    if (status == 0)
        FUZZ_CHECK(loaded == 0, "info passes a file that the loader refuses: %s",
                   scene.report.c_str());
    // Refused by the loader: info must warn.
    if (loaded != 0)
        FUZZ_CHECK(status == 1, "info passes a file that the loader refuses");

    if (fuzz_thorough(data, size, 4)) {
        std::ostringstream again, err_again;
        int status_again = y3d::scene::run_cli({"info", "teste.y3d"}, again, err_again);
        FUZZ_CHECK(status_again == status && again.str() == out.str() && err_again.str() == e,
                   "a second summary differs");
    }
    std::ostringstream json, err_json;
    int status_json = y3d::scene::run_cli({"info", "--json", "teste.y3d"}, json, err_json);
    FUZZ_CHECK(status_json == status, "--json answers otherwise: %d, %d", status_json, status);
    return 0;
}
