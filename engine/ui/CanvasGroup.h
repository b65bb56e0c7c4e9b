// Alpha, interactability and raycast blocking for a whole subtree: the effective values of an
// object multiply (alpha) or combine (and) every group above it, up to a group that ignores
// its parents.
//
//   auto* group = panel->AddComponent<ui::CanvasGroup>();
//   group->interactable = false;               // every button below ignores clicks
//   float a = ui::CanvasGroup::EffectiveAlpha(label);
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"

namespace quorin::engine::ui {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Product of the alphas of the enabled groups on `go` and above it.
  static float EffectiveAlpha(const GameObject* go);
  // False when an enabled group on `go` or above it is not interactable.
  static bool EffectiveInteractable(const GameObject* go);
  // False when an enabled group on `go` or above it does not block raycasts.
  static bool EffectiveBlocksRaycasts(const GameObject* go);
};

}  // namespace quorin::engine::ui
