/*
 * Looks layer names up in a fixed table whose index is the layer number, by linear search one way
 * and a range-checked index the other.
 */
#include "engine/LayerMask.h"

#include <array>

namespace quorin::engine {
namespace {
// Layers 0-5 are the engine's; the rest are the app's.
constexpr std::array<const char*, 32> kLayers{
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "Bike", "MapIcon", "MinMap", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "MatchVideo", "", ""};
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  // Slots without a name would compare equal to an empty one, so it is turned away before the
  // search.
  if (name.empty()) return -1;
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (name == kLayers[i]) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kLayers.size())) return "";
  return kLayers[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<const char*> names) {
  int mask = 0;
  // {"Bike", "MapIcon"} gives 1 << 8 | 1 << 9 = 768.
  for (const char* n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

}  // namespace quorin::engine
