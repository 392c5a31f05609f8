// y3d_scene.cpp -- y3d-scene: makes, checks and takes apart scene files and backgrounds
#include <iostream>
#include <string>
#include <vector>

#include "platform/stdout_check.h"
#include "scene_cli.h"

int main(int argc, char** argv)
{
    stdout_hold();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return stdout_close("y3d-scene", y3d::scene::run_cli(args, std::cout, std::cerr), 1);
}
