// route_builder WORLD_JSON OUT_DIR [--dumps] [--quiet]
//
// Builds the route asset of every road of a world description and writes the assets (resource
// and catalogue layouts), the route configuration and the junction files under OUT_DIR; with
// --dumps also the grade, height and detail text dumps and a JSON copy of each record.
#include <cstring>
#include <iostream>
#include <string>

#include "engine/Log.h"
#include "home/previews/PreviewAssets.h"
#include "ride/routes/RouteBuilder.h"

int main(int argc, char** argv) {
  std::string world, out;
  bool dumps = false, quiet = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dumps") == 0) dumps = true;
    else if (std::strcmp(argv[i], "--quiet") == 0) quiet = true;
    else if (world.empty()) world = argv[i];
    else if (out.empty()) out = argv[i];
    else {
      std::cerr << "route_builder: unexpected argument " << argv[i] << "\n";
      return 2;
    }
  }
  if (world.empty() || out.empty()) {
    std::cerr << "usage: route_builder WORLD_JSON OUT_DIR [--dumps] [--quiet]\n";
    return 2;
  }
  if (quiet) quorin::engine::Log::SetEcho(false);
  std::string error;
  if (!quorin::RouteBuilder::BuildWorld(world, out, &error, dumps)) {
    std::cerr << "route_builder: " << error << "\n";
    return 1;
  }
  // The minimap and the elevation pictures of the world's route previews.
  if (!quorin::PreviewAssets::BuildWorldPreviews(world, out, &error)) {
    std::cerr << "route_builder: " << error << "\n";
    return 1;
  }
  return 0;
}
