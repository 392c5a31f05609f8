// host_main.cpp -- y3d-demo: the stand-in PC's options, then the demonstration
#include "app/main.h"
#include "platform/host/host.h"

// Hands the command line to host_parse_options, turns away leftover operands with status 2, then
// passes the demonstration's y3d::main to host_run, whose result becomes the exit status.
int main(int argc, char** argv)
{
    static const host_program program = {
        "y3d-demo", "[OPTION]...",
        "Spins a textured cube over a background, as the DOS demonstration did.\n"
        "Reads teste.y3d and fundo.bmp in the current folder (or --dir).",
        "Keys in the demonstration: + and - move the eye, a/d, w/x and q/s change the spin\n"
        "about the three axes, Esc ends. At the prompt, T shows the textures.\n"};
    host_options options;
    std::vector<std::string> operands;
    // Zero or above ends the program here with that status; only a negative result goes on to the
    // run.
    if (int status = host_parse_options(argc, argv, program, options, operands); status >= 0)
        return status;
    if (!operands.empty()) {
        std::fprintf(stderr, "y3d-demo: unexpected argument '%s' (try --help)\n",
                     operands[0].c_str());
        return 2;
    }
    return host_run(program, options, y3d::main);
}
