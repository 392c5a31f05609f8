// run_demo.h -- running a built program as a user would, for end-to-end tests
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Runs a shell command with its three standard streams tied to files in the temporary folder, then
// hands back the exit status and both outputs as strings. File names carry the process id and a
// serial number, so repeated calls and test programs running side by side don't share them. The
// scratch folder is named the same way, emptied when made and deleted with its object.
struct run_result {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `command` through the shell with `input` on standard input.
inline run_result run_command(const std::string& command, const std::string& input = "")
{
    namespace fs = std::filesystem;
    static int serial = 0;
    fs::path base = fs::temp_directory_path() /
                    ("y3d-run-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // The temporary stream closes at the semicolon, so the input is on disk before the shell opens
    // it.
    std::ofstream(base.string() + ".in", std::ios::binary) << input;
    std::string full = command + " <" + base.string() + ".in >" + base.string() + ".out 2>" +
                       base.string() + ".err";
    int raw = std::system(full.c_str());
    run_result r;
    // A command ended by a signal has no exit code and gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    r.out = slurp(base.string() + ".out");
    r.err = slurp(base.string() + ".err");
    for (const char* ext : {".in", ".out", ".err"})
        fs::remove(base.string() + ext);
    return r;
}

// A scratch folder that removes itself.
struct scratch_dir {
    std::filesystem::path path;
    explicit scratch_dir(const std::string& name)
    {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("y3d-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~scratch_dir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};
