/*
 * Turns colour texts and power fractions into engine colours, formats numbers, and builds child
 * widgets placed from the top left. MakeText and MakeImage both go through MakeRect, so the
 * placement rule lives in one spot, and FtpColor fills its band table through Hex.
 */
#include "workouts/page/PageStyle.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/RectTransform.h"
#include "ride/hud/HudUtil.h"

namespace quorin::page {

engine::Color Hex(const std::string& hex) {
  // The length is tested first, so an empty text is turned away before its first character
  // matters.
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return engine::Color::White();
  // Reads two digits starting at `at`: for "#2F8CFF", byte(1) is 2 * 16 + 15 = 47, giving about
  // 0.18. A character that is no hex digit counts as 0 and does not turn the colour white.
  auto byte = [&](size_t at) -> float {
    unsigned v = 0;
    for (size_t i = at; i < at + 2; ++i) {
      char c = hex[i];
      v = v * 16 + static_cast<unsigned>(c >= '0' && c <= '9'   ? c - '0'
                                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                : 0);
    }
    return static_cast<float>(v) / 255.0f;
  };
  return {byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.0f};
}

engine::Color FtpColor(float fraction) {
  // Grey, blue, green, yellow, orange, red, purple: the bands of the ride's power colours.
  static const engine::Color bands[] = {Hex("#9E9E9E"), Hex("#2F8CFF"), Hex("#35C85A"), Hex("#FFD502"),
                                        Hex("#FF8A00"), Hex("#F03C3C"), Hex("#A24BFF"), Hex("#A24BFF"),
                                        Hex("#A24BFF")};
  // The bicycle bands are used whatever machine is connected. The clamp below keeps the index
  // inside the nine table entries, of which the last three share one colour.
  int idx = Util::GetFTPColorIdx(fraction, ConnectMode::Bicycle);
  if (idx < 0) idx = 0;
  if (idx > 8) idx = 8;
  return bands[idx];
}

std::string FormatNumber(float v) {
  char buf[32];
  // A value within 0.0001 of a whole number counts as whole, which hides float noise: 249.99998
  // becomes "250", while 62.5 is first written as "62.50".
  if (std::fabs(v - std::round(v)) < 1e-4f) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // Only texts with a decimal point are trimmed; without this test "250" would shrink to "25".
  // "62.50" becomes "62.5", and "0.00" goes through "0." to "0".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->SetTopLeft();
  rt->sizeDelta = size;
  // Callers give y as growing downwards from the top edge, while the anchored position grows
  // upwards, hence the sign change.
  rt->SetAnchoredPosition({pos.x, -pos.y});
  return go.get();
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, int fontSize) {
  auto* t = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->color = engine::Color::White();
  return t;
}

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color) {
  auto* i = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Image>();
  i->color = color;
  return i;
}

}  // namespace quorin::page
