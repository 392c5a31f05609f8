// y3d_scene.cpp -- entry point of y3d-scene, the maker of the default scene and background.
#include <iostream>
#include <string>
#include <vector>

#include "scene_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return y3d::scene::run_cli(args, std::cout, std::cerr);
}
