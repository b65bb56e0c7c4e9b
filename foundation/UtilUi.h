// UI helpers of the Util family: selection and difficulty colours on images, canvas-group
// states, clearing and filling lists of child rows, safe list access, and the extension
// helpers that switch a state only when it changes.
//
//   Util::RenderItemList<RankItem, RankEntry>(content, ranks,
//       [](engine::GameObject* parent) { return RankItem::Create(parent); },
//       [](RankItem* row, const RankEntry& e, int i) { row->Fill(e, i); });
//   Util::SetCanvasGroupState(false, group);          // invisible and lets taps through
//   SceneObjectExtension::SetActiveFast(badge, hasNew);
//
// Main thread only.
#pragma once

#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin::Util {

// White at alpha 0.05 when selected, alpha 0 otherwise (highlight of selectable rows).
void SetColor(engine::ui::Image* image, bool selected);
// Mark i takes the colour of `diffculty` when i < diffculty, else the unlit "#989DA3".
void SetDifficultIcon(const std::vector<engine::ui::Image*>& diffImages, int diffculty);
// Shown: alpha 1, interactable, blocking taps; hidden: alpha 0, neither.
void SetCanvasGroupState(bool show, engine::ui::CanvasGroup* group);
// Detaches every child of `t` from `startIndex` on (the count drops at once) and destroys it at
// the end of the frame.
void DeleteChildren(engine::GameObject* t, int startIndex = 0);
// The same with immediate destruction.
void DeleteChildrenInEditor(engine::GameObject* t, int startIndex = 0);
// A routine for the caller to host: after 1 s of game time the button, if it still exists,
// becomes interactable and its text turns black.
engine::Task<void> RefreshButtonInteractable(engine::ui::Button* startButton, engine::ui::Text* startText);

// The element at `index`, or the warning "Error Index" and T{} outside the list.
template <typename T>
T GetItemFromList(const std::vector<T>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    engine::Log::Warning("Error Index");
    return T{};
  }
  return list[static_cast<size_t>(index)];
}

// Makes `parent` show exactly one active row per element of `data`: child i is reused (its
// component P) while there is one, else `makeRow` builds a row under `parent`; each row is
// activated and filled by `render`; surplus children are deactivated and removed at once
// (destroyed at the end of the frame).
template <typename P, typename T>
void RenderItemList(engine::GameObject* parent, const std::vector<T>& data,
                    const std::function<P*(engine::GameObject* parent)>& makeRow,
                    const RenderItemListCallback<P*, const T&>& render) {
  if (!parent) return;
  const int n = parent->ChildCount();
  const int m = static_cast<int>(data.size());
  for (int i = 0; i < m; ++i) {
    P* row = i < n ? parent->Child(i)->GetComponent<P>() : makeRow(parent);
    if (!row) continue;
    engine::SetActiveFast(row->gameObject(), true);
    if (render) render(row, data[static_cast<size_t>(i)], i);
  }
  for (int i = m; i < n; ++i) engine::SetActiveFast(parent->Child(i), false);
  DeleteChildren(parent, m);
}

}  // namespace quorin::Util

namespace quorin {

// State switches that act only on a change.
struct SceneObjectExtension {
  // Compares the object's own active flag (not its parents').
  static void SetActiveFast(engine::GameObject* go, bool active) { engine::SetActiveFast(go, active); }
};
struct BehaviourExtension {
  static void SetEnableFast(engine::Component* c, bool enable) {
    if (c && c->enabled() != enable) c->SetEnabled(enable);
  }
};
struct SelectableExtension {
  static void SetInteractable(engine::ui::Selectable* s, bool interactable) {
    if (s && s->interactable() != interactable) s->SetInteractable(interactable);
  }
};
struct IEnumerableExtension {
  // A new list with the elements of `sequence` in enumeration order.
  template <typename Range>
  static auto ToList(const Range& sequence) {
    using T = std::decay_t<decltype(*std::begin(sequence))>;
    return std::vector<T>(std::begin(sequence), std::end(sequence));
  }
};
struct SceneObjectExtensions {
  // Destroys the object at the end of the frame (there is no editor mode here, so
  // `deleteAsset` changes nothing).
  static void Destroy(engine::GameObject* go, bool deleteAsset = false) {
    if (go) engine::GameObject::Destroy(go);
  }
};

}  // namespace quorin
