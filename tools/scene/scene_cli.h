// scene_cli.h -- the command line of y3d-scene, apart from main() so that tests drive it
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "scene_info.h"

namespace y3d::scene {

// args excludes the program name. The exit status: 0 done (for info: the demonstration
// shows the scene as intended), 1 failure (for info: a warning says it would not), 2 bad
// usage. `escape_of` is how info tries the object's rotations (see check_scene).
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            escape_finder escape_of = leaves_block);

}  // namespace y3d::scene
