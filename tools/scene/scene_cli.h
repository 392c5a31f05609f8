// scene_cli.h -- the command line of y3d-scene, apart from main() so that tests drive it
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace y3d::scene {

// args excludes the program name. The exit status: 0 done (for info: the demonstration
// shows the scene as intended), 1 failure (for info: a warning says it would not), 2 bad
// usage.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace y3d::scene
