/*
 * Answers how large an object wants to be by asking its enabled components, and drives layout over
 * a subtree in two walks: sizes from the leaves up, then placement from the root down. Fitters and
 * groups report through MarkChanged while those walks run, and the shared counter it raises
 * decides whether a second pass follows.
 */
#include "engine/ui/LayoutElement.h"

#include <algorithm>
#include <vector>

namespace quorin::engine::ui {
namespace LayoutUtility {
namespace {
// Two sources of priority 1 offering 80 and 100 give 100, but one of priority 2 offering 60 beats
// both. A negative value is skipped before its priority counts.
float Get(const GameObject* go, float (ILayoutElement::*fn)() const) {
  if (!go) return 0;
  float best = -1;
  int bestPriority = -1000000;
  for (auto& c : go->components()) {
    auto* e = dynamic_cast<const ILayoutElement*>(c.get());
    if (!e || !c->enabled()) continue;
    float v = (e->*fn)();
    if (v < 0) continue;
    int p = e->layoutPriority();
    if (p > bestPriority || (p == bestPriority && v > best)) {
      bestPriority = p;
      best = v;
    }
  }
  return best < 0 ? 0 : best;
}
}  // namespace

float GetMinWidth(const GameObject* go) { return Get(go, &ILayoutElement::minWidth); }
float GetPreferredWidth(const GameObject* go) {
  return std::max(GetMinWidth(go), Get(go, &ILayoutElement::preferredWidth));
}
float GetFlexibleWidth(const GameObject* go) { return Get(go, &ILayoutElement::flexibleWidth); }
float GetMinHeight(const GameObject* go) { return Get(go, &ILayoutElement::minHeight); }
float GetPreferredHeight(const GameObject* go) {
  return std::max(GetMinHeight(go), Get(go, &ILayoutElement::preferredHeight));
}
float GetFlexibleHeight(const GameObject* go) { return Get(go, &ILayoutElement::flexibleHeight); }

bool HasLayoutElement(const GameObject* go) {
  if (!go) return false;
  for (auto& c : go->components())
    if (dynamic_cast<const ILayoutElement*>(c.get()) && c->enabled()) return true;
  return false;
}

// Tests the object's own active flag, so children still count while an ancestor is hidden.
bool TakesPartInLayout(const GameObject* go) {
  if (!go || !go->activeSelf()) return false;
  auto* le = go->GetComponent<LayoutElement>();
  return !(le && le->enabled() && le->ignoreLayout);
}
}  // namespace LayoutUtility

namespace LayoutRebuilder {
namespace {
int changes = 0;
void Fit(GameObject* go) {
  if (!go->activeInHierarchy()) return;
  auto children = go->children();
  for (auto& ch : children) Fit(ch.get());
  std::vector<ILayoutSelfController*> fitters;
  for (auto& c : go->components())
    if (auto* f = dynamic_cast<ILayoutSelfController*>(c.get()); f && c->IsActiveAndEnabled()) fitters.push_back(f);
  // Fitters are collected before any runs, so the component list isn't being walked while they
  // work.
  for (auto* f : fitters) f->SetLayoutSelf();
}
void Place(GameObject* go) {
  if (!go->activeInHierarchy()) return;
  std::vector<ILayoutController*> controllers;
  for (auto& c : go->components())
    if (auto* l = dynamic_cast<ILayoutController*>(c.get()); l && c->IsActiveAndEnabled()) controllers.push_back(l);
  for (auto* l : controllers) l->SetLayoutHorizontal();
  for (auto* l : controllers) l->SetLayoutVertical();
  auto children = go->children();
  for (auto& ch : children) Place(ch.get());
}
}  // namespace

void MarkChanged() { ++changes; }

void ForceRebuildLayoutImmediate(GameObject* root) {
  if (!root) return;
  // The limit of two passes keeps sizes that go on changing each other from looping forever.
  for (int pass = 0; pass < 2; ++pass) {
    int before = changes;
    Fit(root);
    Place(root);
    if (changes == before) break;  // nothing moved: settled
  }
}
}  // namespace LayoutRebuilder

}  // namespace quorin::engine::ui
