/*
 * Terrains join a shared list on construction and leave it on destruction; All() filters that
 * list.
 */
#include "engine/render/Terrain.h"

#include <algorithm>

namespace quorin::engine::render {
namespace {
std::vector<Terrain*>& Registry() {
  static std::vector<Terrain*> all;
  return all;
}
}  // namespace

Terrain::Terrain() { Registry().push_back(this); }

Terrain::~Terrain() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<Terrain*> Terrain::All() {
  // A separate copy: terrains destroyed later stay in it as dangling pointers, so fetch it afresh.
  std::vector<Terrain*> out;
  for (Terrain* t : Registry())
    if (t->gameObject() && t->IsActiveAndEnabled()) out.push_back(t);
  return out;
}

}  // namespace quorin::engine::render
