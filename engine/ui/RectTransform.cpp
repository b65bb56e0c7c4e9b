#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace quorin::engine::ui {

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

Rect RectTransform::WorldRectOf(const GameObject* go) {
  if (!go) return Canvas::ScreenRect();
  auto* canvas = go->GetComponent<Canvas>();
  if (canvas && canvas->isRootCanvas()) return Canvas::ScreenRect();
  Rect parent = go->parent() ? WorldRectOf(go->parent()) : Canvas::ScreenRect();
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return parent;
  float aminX = parent.x + parent.width * rt->anchorMin.x;
  float aminY = parent.y + parent.height * rt->anchorMin.y;
  float amaxX = parent.x + parent.width * rt->anchorMax.x;
  float amaxY = parent.y + parent.height * rt->anchorMax.y;
  float w = amaxX - aminX + rt->sizeDelta.x;
  float h = amaxY - aminY + rt->sizeDelta.y;
  Vector2 ap = rt->anchoredPosition();
  float px = Lerp(aminX, amaxX, rt->pivot.x) + ap.x;
  float py = Lerp(aminY, amaxY, rt->pivot.y) + ap.y;
  return {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
}

Vector2 RectTransform::anchoredPosition() const {
  const auto& p = gameObject()->transform().localPosition;
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  auto& lp = gameObject()->transform().localPosition;
  lp.x = p.x;
  lp.y = p.y;
}

Vector2 RectTransform::ParentSize() const {
  Rect pr = gameObject()->parent() ? WorldRectOf(gameObject()->parent()) : Canvas::ScreenRect();
  return {pr.width, pr.height};
}

Rect RectTransform::rect() const {
  Vector2 ps = ParentSize();
  float w = ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-w * pivot.x, -h * pivot.y, w, h};
}

void RectTransform::SetWidth(float width) {
  sizeDelta.x = width - ParentSize().x * (anchorMax.x - anchorMin.x);
}

void RectTransform::SetHeight(float height) {
  sizeDelta.y = height - ParentSize().y * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetStretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  SetAnchoredPosition({0, 0});
}

void RectTransform::SetTopLeft() {
  anchorMin = anchorMax = pivot = {0, 1};
}

}  // namespace quorin::engine::ui
