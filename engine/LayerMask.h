// The project's named object layers: a scene object's `layer` is a number 0..31, cameras draw
// the layers set in their culling mask. The table is the app's own.
//
//   int layer = engine::LayerMask::NameToLayer("MinMap");   // -1 when no layer has the name
//   camera->cullingMask = 1 << layer;
//
// Any thread (the table is fixed).
#pragma once

#include <string>

namespace quorin::engine {

struct LayerMask {
  // The number of the named layer, or -1.
  static int NameToLayer(const std::string& name);
  // The name of layer `layer`, or "" when it has none.
  static std::string LayerToName(int layer);
  // The mask with the bits of the named layers set (unknown names add nothing).
  static int GetMask(std::initializer_list<const char*> names);
};

}  // namespace quorin::engine
