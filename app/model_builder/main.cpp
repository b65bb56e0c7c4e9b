// model_builder OUT_DIR [--text]: writes the riders' models as OUT_DIR/<name>.glb (or .gltf
// with --text), the files the 3D world loads. Exit status 0 when every file was written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/render/gl/RiderModels.h"

int main(int argc, char** argv) {
  using namespace quorin::engine::render;
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: model_builder OUT_DIR [--text]\n");
    return 2;
  }
  bool text = argc > 2 && std::strcmp(argv[2], "--text") == 0;
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "model_builder: cannot make %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  for (const std::string& name : gl::ModelNames()) {
    std::string why, path = std::string(argv[1]) + "/" + name + (text ? ".gltf" : ".glb");
    if (!gl::WriteModel(gl::BuildModel(name), path, &why)) {
      std::fprintf(stderr, "model_builder: %s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}
