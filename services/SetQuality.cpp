/*
 * Instances enrol in a shared list when constructed and leave it when destroyed, so a caller can
 * find the active ones and have them copy the current level's values to the parent's terrain.
 */
#include "services/SetQuality.h"

#include <algorithm>

#include "engine/render/Terrain.h"
#include "services/QualityApplier.h"

namespace quorin {
namespace {
std::vector<SetQuality*>& Registry() {
  static std::vector<SetQuality*> all;
  return all;
}
}  // namespace

SetQuality::SetQuality() { Registry().push_back(this); }

SetQuality::~SetQuality() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<SetQuality*> SetQuality::All() {
  std::vector<SetQuality*> out;
  for (SetQuality* s : Registry())
    if (s->gameObject() && s->IsActiveAndEnabled()) out.push_back(s);
  return out;
}

void SetQuality::Start() { InitQualityData(); }

void SetQuality::InitQualityData() {
  engine::GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
  auto* terrain = parent ? parent->GetComponent<engine::render::Terrain>() : nullptr;
  // With no parent terrain or no applier yet, the terrain keeps the values it has.
  if (!terrain || !QualityApplier::Instance) return;
  const QualityInfo& info = QualityApplier::Instance->GetQualityInfo();
  terrain->detailObjectDensity = info.grassDes;
  terrain->heightmapPixelError = info.terrainPE;
}

}  // namespace quorin
