// y3d_demo.cpp -- y3d-demo: the stand-in PC's options, then the demonstration
#include <filesystem>
#include <string>
#include <system_error>

#include "app/main.h"
#include "platform/host/host.h"
#include "platform/stdout_check.h"

namespace {

namespace fs = std::filesystem;

// The scene installed with this program: in the share folder of the prefix that it was
// built for, or of the prefix where it now lies (a copy staged with DESTDIR, or moved).
fs::path installed_scene_dir()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path beside = (self.parent_path() / Y3D_DATA_FROM_BIN).lexically_normal();
        if (fs::exists(beside / "teste.y3d", error))
            return beside;
    }
    return Y3D_DATADIR;
}

int run(int argc, char** argv)
{
    // The manual page is this text, made once at build time for every copy: the folder is
    // named from the program's own, which holds wherever the copy was installed or moved.
    const char* about =
        "Spins a textured cube over a background, as the DOS demonstration did.\n"
        "Reads teste.y3d and fundo.bmp in the current folder, or in --dir DIR. Without\n"
        "--dir, when the current folder has no teste.y3d, it reads those installed with\n"
        "it, in the folder " Y3D_DATA_FROM_BIN " from the one that holds y3d-demo\n"
        "(" Y3D_DATADIR " for a copy in " Y3D_BINDIR ").";
    const host_program program = {
        "y3d-demo", "[OPTION]...", about,
        "Keys in the demonstration: + and - move the eye, a/d, w/x and q/s change the\n"
        "spin about the three axes, Esc ends. At the prompt, T shows the textures.\n"};
    host_options options;
    std::vector<std::string> operands;
    if (int status = host_parse_options(argc, argv, program, options, operands); status >= 0)
        return host_refused(program, status);
    if (!operands.empty()) {
        std::fprintf(stderr, "y3d-demo: unexpected argument '%s' (try --help)\n",
                     operands[0].c_str());
        return host_refused(program, 2);
    }
    const fs::path installed = installed_scene_dir();
    std::error_code error;
    if (options.dir.empty() && !fs::exists("teste.y3d", error) &&
        fs::exists(installed / "teste.y3d", error))
        options.dir = installed.string();
    return host_run(program, options, y3d::main);
}

}  // namespace

// Success only when standard output, the program's console text, was written whole.
int main(int argc, char** argv)
{
    stdout_hold();
    return stdout_close("y3d-demo", run(argc, argv), 3);
}
