// toolkit.cpp -- fuzz target: the y3d-toolkit interpreter on a script, with --video none
//
// Checks: the status is 0, 1 (a file that bmp cannot show, said on standard error) or 2
// (one line naming a line of the script, the last thing said); standard error holds no
// control character but line ends, whatever the script's bytes; a second run of the same
// script says, returns and shows exactly the same, so that nothing is carried over.
#include <algorithm>
#include <filesystem>

#include "fuzz.h"
#include "platform/host/png_encode.h"
#include "platform/vga.h"

int y3d_toolkit_run(int argc, char** argv);

namespace {

struct outcome {
    int status;
    std::string out, err;
    bool operator==(const outcome&) const = default;
};

// What the first run left on the screen and in the DAC. One buffer for the whole run (a new
// megabyte at each input costs its page faults), and memcpy, half again as fast as the
// sanitizers' memmove that a vector's copy takes.
uint8_t first_memory[vga_memory_size];
uint8_t first_dac[sizeof vga.dac];

outcome run_toolkit()
{
    std::string args[] = {"y3d-toolkit", "--video", "none", "--keys", "", "script.txt"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    fuzz_capture capture;
    capture.begin();
    int status = y3d_toolkit_run(6, argv);
    capture.end();
    return {status, capture.out, capture.err};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    // A shot of the screen that an earlier run shot too takes the stream deflated then.
    png_keep_deflates(true);
    std::string script(reinterpret_cast<const char*>(data), size);
    // Files named by the script stay in the scratch folder.
    if (script.find('/') != std::string::npos || size > 4096)
        return 0;
    fuzz_write_file("script.txt", data, size);
    outcome first = run_toolkit();
    long script_lines = std::count(script.begin(), script.end(), '\n') + 1;
    FUZZ_CHECK(first.status == 0 || first.status == 1 || first.status == 2, "status %d",
               first.status);
    // Whatever bytes the script holds, standard error gets whole lines of text.
    auto control = [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; };
    FUZZ_CHECK(std::none_of(first.err.begin(), first.err.end(), control),
               "a control character in '%s'", first.err.c_str());
    if (first.status == 2) {
        size_t last = first.err.rfind('\n', first.err.size() - 2);
        std::string line = first.err.substr(last == std::string::npos ? 0 : last + 1);
        long n = 0;
        FUZZ_CHECK(std::sscanf(line.c_str(), "y3d-toolkit: line %ld: ", &n) == 1 && n >= 1 &&
                       n <= script_lines, "'%s'", line.c_str());
    } else if (first.status == 1) {
        FUZZ_CHECK(first.err.rfind("y3d-toolkit: ", 0) == 0, "'%s'", first.err.c_str());
    } else {
        FUZZ_CHECK(first.err.empty(), "'%s'", first.err.c_str());
    }
    if (fuzz_thorough(data, size, 4)) {
        std::memcpy(first_memory, vga.memory, sizeof first_memory);
        std::memcpy(first_dac, vga.dac, sizeof first_dac);
        outcome second = run_toolkit();
        FUZZ_CHECK(first == second, "a second run differs (status %d, %d)", first.status,
                   second.status);
        FUZZ_CHECK(std::memcmp(first_memory, vga.memory, sizeof first_memory) == 0 &&
                       std::memcmp(first_dac, vga.dac, sizeof first_dac) == 0,
                   "a second run shows otherwise");
    }

    // What the script wrote goes; the script stays, to be written over by the next.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec))
        if (e.path().filename() != "script.txt")
            std::filesystem::remove_all(e.path(), ec);
    return 0;
}
