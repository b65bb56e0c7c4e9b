/*
 * Walks from an object up through its parents and folds the enabled groups it meets into one alpha
 * or one yes/no answer. The three queries share one visitor, whose callback returns false to end
 * the walk early.
 */
#include "engine/ui/CanvasGroup.h"

namespace quorin::engine::ui {
namespace {
// Visits the enabled groups from `go` upwards, stopping after one that ignores its parents.
template <typename F>
void ForGroups(const GameObject* go, F&& fn) {
  for (const GameObject* g = go; g; g = g->parent()) {
    for (auto& c : g->components()) {
      auto* group = dynamic_cast<const CanvasGroup*>(c.get());
      if (!group || !group->enabled()) continue;
      if (!fn(*group)) return;
      // Tested after the visit, so such a group still counts itself.
      if (group->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
  float a = 1;
  ForGroups(go, [&](const CanvasGroup& g) {
    // Half over half gives 0.25; with no group the result stays 1.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) {
    ok = ok && g.interactable;
    return ok;
  });
  return ok;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) {
    ok = ok && g.blocksRaycasts;
    return ok;
  });
  return ok;
}

}  // namespace quorin::engine::ui
