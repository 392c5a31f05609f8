// y3d_web.cpp -- y3d-demo in the web page: the stand-in PC's options as the page passes
// them (--dir, --fps, --keys), then the demonstration on the page's host (web/host_web.cpp)
#include <cstdio>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/host/host.h"

int main(int argc, char** argv)
{
    static const host_program program = {"y3d-demo", "[OPTION]...",
                                         "Spins a textured cube over a background.", nullptr};
    host_options options;
    std::vector<std::string> operands;
    if (int status = host_parse_options(argc, argv, program, options, operands); status >= 0)
        return host_refused(program, status);
    if (!operands.empty()) {
        std::fprintf(stderr, "y3d-demo: unexpected argument '%s'\n", operands[0].c_str());
        return host_refused(program, 2);
    }
    return host_run(program, options, y3d::main);
}
