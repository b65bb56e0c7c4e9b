/*
 * Start collects the way points and sends the agent off; Update then watches for its arrival and
 * sends it on, using the list and the agent only while walking_ is set.
 */
#include "services/ModifiQualitySetting.h"

#include "engine/Log.h"
#include "engine/QualitySettings.h"

namespace quorin {

void WaypointWalker::Start() { StartWalking(); }

bool WaypointWalker::StartWalking() {
  targetVecs.clear();
  if (targetTrans)
    for (const auto& child : targetTrans->children()) targetVecs.push_back(child->transform().Position());
  if (targetVecs.empty() || !agent) {
    engine::Log::Info("设置目标点有问题");
    walking_ = false;
    return false;
  }
  // An index set beforehand is kept if it fits the list; otherwise the walk begins at 0.
  if (targetIndex < 0 || targetIndex >= static_cast<int32_t>(targetVecs.size())) targetIndex = 0;
  agent->SetDestination(targetVecs[static_cast<size_t>(targetIndex)]);
  walking_ = true;
  return true;
}

void WaypointWalker::Update() {
  if (!walking_ || ++frames_ % 20 != 0) return;
  engine::Vector3 at = agent->transform().Position(), to = targetVecs[static_cast<size_t>(targetIndex)];
  float dx = at.x - to.x, dz = at.z - to.z;
  // Squared distance against 1 squared, so no root is needed. Height is left out, so a raised
  // marker can still be reached.
  if (dx * dx + dz * dz > 1) return;
  targetIndex = (targetIndex + 1) % static_cast<int32_t>(targetVecs.size());
  engine::Log::Info(targetIndex);
  agent->SetDestination(targetVecs[static_cast<size_t>(targetIndex)]);
}

void ModifiQualitySetting::Start() {
  if (dropdown) {
    dropdown->ClearOptions();
    dropdown->AddOptions(engine::QualitySettings::Names());
    // Shows the level already in force; with no notification and the listener attached afterwards,
    // this sets nothing.
    dropdown->SetValueWithoutNotify(engine::QualitySettings::QualityLevel());
    // Only the preset: nothing else of the graphics level is applied.
    dropdown->onValueChanged.AddListener([](int level) { engine::QualitySettings::SetQualityLevel(level); });
  }
  WaypointWalker::Start();
}

}  // namespace quorin
