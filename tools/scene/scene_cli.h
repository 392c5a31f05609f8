// scene_cli.h -- command line of y3d-scene, kept apart from main() so tests can drive it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace y3d::scene {

// args excludes the program name. Returns the exit status: 0 ok, 1 failure, 2 bad usage.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace y3d::scene
