/*
 * Changes the look and state of UI objects and clears child lists; null widgets are skipped. Both
 * delete functions first detach the children through one helper and differ only in when the
 * objects are destroyed.
 */
#include "foundation/UtilUi.h"

#include <memory>

#include "foundation/UtilColor.h"

namespace quorin::Util {
namespace {

// Children are collected before any is detached, because detaching shrinks the child list and
// shifts the indices. The returned objects have no parent any more, so the caller must destroy
// them. A start past the end gives an empty list.
std::vector<engine::GameObject*> Detach(engine::GameObject* t, int startIndex) {
  std::vector<engine::GameObject*> out;
  if (!t) return out;
  if (startIndex < 0) startIndex = 0;
  for (int i = startIndex; i < t->ChildCount(); ++i) out.push_back(t->Child(i));
  for (auto* child : out) child->SetParent(nullptr);
  return out;
}

}  // namespace

void SetColor(engine::ui::Image* image, bool selected) {
  if (image) image->color = {1, 1, 1, selected ? 0.05f : 0.0f};
}

void SetDifficultIcon(const std::vector<engine::ui::Image*>& diffImages, int diffculty) {
  for (size_t i = 0; i < diffImages.size(); ++i) {
    // A null entry keeps its place in the count.
    if (!diffImages[i]) continue;
    bool lit = static_cast<int>(i) < diffculty;
    diffImages[i]->color = GetColorFromString(DifficultyColorText(lit ? diffculty : 0));
  }
}

void SetCanvasGroupState(bool show, engine::ui::CanvasGroup* group) {
  if (!group) return;
  group->alpha = show ? 1.0f : 0.0f;
  group->interactable = show;
  group->blocksRaycasts = show;
}

void DeleteChildren(engine::GameObject* t, int startIndex) {
  for (auto* child : Detach(t, startIndex)) engine::GameObject::Destroy(child);
}

void DeleteChildrenInEditor(engine::GameObject* t, int startIndex) {
  for (auto* child : Detach(t, startIndex)) engine::GameObject::DestroyImmediate(child);
}

engine::Task<void> RefreshButtonInteractable(engine::ui::Button* startButton, engine::ui::Text* startText) {
  // Weak handles are taken before the wait, since the raw pointers may dangle after it.
  std::weak_ptr<engine::GameObject> button = startButton ? startButton->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{};
  std::weak_ptr<engine::GameObject> text = startText ? startText->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{};
  co_await engine::WaitSeconds(1.0);
  auto b = button.lock();
  // A handle can still lock an object already marked destroyed, so both are checked.
  if (!b || b->destroyed()) co_return;
  startButton->SetInteractable(true);
  if (auto t = text.lock(); t && !t->destroyed()) startText->color = GetColorFromString("#000000");
}

}  // namespace quorin::Util
