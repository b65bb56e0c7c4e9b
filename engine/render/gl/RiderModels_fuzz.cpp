// Outside model files (art replacing the shipped models): any bytes, read as a binary and as a
// text glTF, give a model or a reason, never a crash or a read beyond a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/gl/RiderModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorin::engine::render::gl;
  for (bool binary : {true, false}) {
    Model m;
    std::string why;
    if (ReadModel(data, size, binary, &m, &why)) {
      size_t vertices = 0;
      for (const ModelPart& p : m.parts)
        for (const ModelPiece& piece : p.pieces) {
          for (uint32_t i : piece.mesh.indices)
            if (i >= piece.mesh.vertices.size()) __builtin_trap();  // every index names a vertex
          vertices += piece.mesh.vertices.size();
        }
      (void)vertices;
    }
  }
  return 0;
}
