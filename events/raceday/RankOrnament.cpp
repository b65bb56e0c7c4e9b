#include "events/raceday/RankOrnament.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace quorin {

namespace {

// A leaf of `length` along `angle` (degrees, 0 to the right, y down) from `base`.
std::vector<engine::Vector2> Leaf(engine::Vector2 base, float angle, float length) {
  const float a = angle * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
  std::vector<engine::Vector2> out;
  constexpr int kSteps = 10;
  const float width = length * 0.22f;
  // Along the leaf and back, its width a sine bulge.
  for (int side : {1, -1})
    for (int i = 0; i <= kSteps; ++i) {
      const float t = side > 0 ? static_cast<float>(i) / kSteps : 1 - static_cast<float>(i) / kSteps;
      const float along = t * length, across = side * width * std::sin(t * 3.14159265f);
      out.push_back({base.x + ca * along - sa * across, base.y + sa * along + ca * across});
    }
  return out;
}

// A laurel branch in `box`: a stem curving round the side away from the digits from the
// bottom to the top, with leaves pointing outwards and up; `right` for the right-hand one.
void Branch(engine::render::Painter& p, engine::Rect box, bool right, engine::Color colour) {
  const float h = box.height, r = h * 0.46f;
  const engine::Vector2 c{right ? box.x : box.x + box.width, box.y + h / 2};
  const float side = right ? 1.0f : -1.0f;
  constexpr int kLeaves = 5;
  std::vector<engine::Vector2> stem;
  for (int i = 0; i <= kLeaves; ++i) {
    const float phi = (20 + 140.0f * i / kLeaves) * 3.14159265f / 180;  // 0 below the centre, 180 above
    stem.push_back({c.x + side * r * std::sin(phi), c.y + r * std::cos(phi)});
  }
  p.Polyline(stem, colour, std::max(1.0f, h * 0.05f));
  for (size_t i = 1; i < stem.size(); ++i) {
    const engine::Vector2 up{stem[i].x - stem[i - 1].x, stem[i].y - stem[i - 1].y};
    const engine::Vector2 out{(stem[i].x - c.x) / r, (stem[i].y - c.y) / r};
    const float len = std::sqrt(up.x * up.x + up.y * up.y);
    const engine::Vector2 d{up.x / len * 0.6f + out.x * 0.8f, up.y / len * 0.6f + out.y * 0.8f};
    p.FillPolygon(Leaf(stem[i], std::atan2(d.y, d.x) * 180 / 3.14159265f, h * 0.3f), colour);
  }
}

}  // namespace

RankOrnament::Parts RankOrnament::Split(const std::string& text) {
  Parts parts;
  parts.middle = text;
  if (!parts.middle.empty() && parts.middle.front() == 'A') parts.left = true, parts.middle.erase(0, 1);
  if (!parts.middle.empty() && parts.middle.back() == 'B') parts.right = true, parts.middle.pop_back();
  return parts;
}

void RankOrnament::Awake() {
  // The text stays what it was given; only its drawing is this component's.
  if (auto* t = gameObject()->GetComponent<engine::ui::Text>()) t->color.a = 0;
}

void RankOrnament::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  auto* t = gameObject()->GetComponent<engine::ui::Text>();
  if (!t) return;
  const Parts parts = Split(t->text);
  const float size = static_cast<float>(t->fontSize);
  const float digits = engine::ui::Font::Default().MeasureWidth(parts.middle, size, true);
  const float branch = box.height * 0.45f, gap = size * 0.2f;
  const float middle = box.x + box.width / 2;
  engine::render::TextStyle style;
  style.size = size;
  style.bold = true;
  style.color = {1, 1, 1, 1};
  style.alignment = engine::ui::TextAnchor::MiddleCenter;
  style.wrap = false;
  painter.Text(parts.middle, box, style);
  const float top = box.y + box.height * 0.08f, h = box.height * 0.84f;
  if (parts.left) Branch(painter, {middle - digits / 2 - gap - branch, top, branch, h}, false, branchColour);
  if (parts.right) Branch(painter, {middle + digits / 2 + gap, top, branch, h}, true, branchColour);
}

}  // namespace quorin
