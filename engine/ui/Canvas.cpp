/*
 * Canvases enter a shared list on construction and leave it on destruction, so the list holds
 * plain pointers to live objects without owning them. Root and sorting questions are answered by
 * walking up the parents at each call, so nothing cached can go stale when the tree changes.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <typeinfo>

#include "engine/ui/ExactType.h"

namespace quorin::engine::ui {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
Rect screen{0, 0, 1920, 1080};
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }

Canvas::~Canvas() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

namespace {
bool HasCanvas(const GameObject* go) {
  for (auto& c : go->components()) {
    if (detail::IsExactly<Canvas>(*c)) return true;  // Canvas is final
  }
  return false;
}
}  // namespace

bool Canvas::isRootCanvas() const {
  for (GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (HasCanvas(p)) return false;
  return true;
}

// Asks the nearest canvas above, which asks in turn, until one overrides sorting or has no canvas
// above it. With A over B over C and B overriding, C gets B.
const Canvas* Canvas::SortingCanvas() const {
  if (overrideSorting) return this;
  for (GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) return c->SortingCanvas();
  return this;
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

void Canvas::SetScreenSize(float width, float height) { screen = {0, 0, width, height}; }

Rect Canvas::ScreenRect() { return screen; }

}  // namespace quorin::engine::ui
