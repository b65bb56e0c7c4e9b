/*
 * Tests each click on the background against the hole and hands it to a button beneath or stops
 * it. The hole is copied from the image's material every frame and again at each click, so the
 * test uses current values. A click raises exactly one of the two counters.
 */
#include "home/EventPermeate.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace quorin {

bool EventPermeate::InsideHole(engine::Vector2 screen, engine::Vector2 p, const Hole& h) {
  // The smaller ratio wins: 1920 x 1080 gives min(2.36, 2.88) = 2.36.
  float s = std::min(screen.x / 812.0f, screen.y / 375.0f);
  float dx = p.x - screen.x / 2 - s * h.center.x;
  float dy = p.y - screen.y / 2 - s * h.center.y;
  // A point exactly on the circle's rim is outside, while one on a rectangle's edge is inside.
  if (h.isCircle) return std::sqrt(dx * dx + dy * dy) < s * h.radius;
  return std::fabs(dx) <= s * h.width / 2 && std::fabs(dy) <= s * h.height / 2;
}

void EventPermeate::ReadMaterial() {
  auto* img = gameObject()->GetComponent<engine::ui::Image>();
  auto m = img ? img->SharedMaterial() : nullptr;
  // Without an image or material the last hole read stays in force.
  if (!m) return;
  hole.center = {m->GetFloat("_Center_x"), m->GetFloat("_Center_y")};
  hole.radius = m->GetFloat("_Radius");
  hole.height = m->GetFloat("_Height");
  hole.width = m->GetFloat("_Width");
  hole.isCircle = static_cast<int>(m->GetFloat("_IsCircle")) == 1;
}

void EventPermeate::Update() { ReadMaterial(); }

void EventPermeate::OnPointerClick(engine::ui::PointerEventData& e) {
  ReadMaterial();
  engine::Rect r = engine::ui::Canvas::ScreenRect();
  engine::Vector2 screen{r.width, r.height};
  if (!InsideHole(screen, e.position, hole)) {
    ++swallowed;
    return;
  }
  for (const auto& hit : engine::ui::EventSystem::RaycastAll(e.position)) {
    engine::GameObject* go = hit.gameObject;
    // The background can be among its own hits, and its picture would stop the click below.
    if (!go || go == gameObject()) continue;
    // Tested before the picture, so a button whose own image catches clicks still receives them.
    if (auto* button = go->GetComponent<engine::ui::Button>()) {
      ++passedOn;
      button->OnPointerClick(e);
      return;
    }
    if (auto* img = go->GetComponent<engine::ui::Image>(); img && img->raycastTarget) {
      ++swallowed;
      return;
    }
  }
  ++swallowed;
}

}  // namespace quorin
