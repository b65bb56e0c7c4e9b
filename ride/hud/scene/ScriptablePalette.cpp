/*
 * Draws palette colours around a key colour: the key is split into hue, saturation and value, each
 * is varied within its own range, and the three are joined into a colour again.
 */
#include "ride/hud/scene/ScriptablePalette.h"

#include <algorithm>
#include <cmath>

#include "ride/hud/scene/SceneryMotion.h"

namespace quorin {

void ScriptablePalette::ToHSV(engine::Color c, float* h, float* s, float* v) {
  float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
  *v = hi;
  *s = hi > 0 ? d / hi : 0;
  if (d <= 0) {
    *h = 0;
    return;
  }
  float x;
  if (hi == c.r) x = std::fmod((c.g - c.b) / d, 6.0f);
  else if (hi == c.g) x = (c.b - c.r) / d + 2;
  else x = (c.r - c.g) / d + 4;
  // With red the largest and blue above green the hue is negative here: {1, 0, 0.5} gives -0.5 / 6
  // = -0.083, wrapped to 0.917.
  x /= 6;
  *h = x < 0 ? x + 1 : x;
}

engine::Color ScriptablePalette::FromHSV(float h, float s, float v) {
  // A hue of 1 wraps to 0, the same red.
  h = h - std::floor(h);
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h * 6) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}

void ScriptablePalette::GeneratePalette() { GeneratePalette(SceneryRandom()); }

void ScriptablePalette::GeneratePalette(std::mt19937& random) {
  float h, s, v;
  ToHSV(m_keyColor, &h, &s, &v);
  auto within = [&random](float mid, float range) {
    float lo = std::clamp(mid - range, 0.0f, 1.0f), hi = std::clamp(mid + range, 0.0f, 1.0f);
    // A range of 0 returns the key's own figure without drawing from the generator.
    return lo >= hi ? lo : std::uniform_real_distribution<float>(lo, hi)(random);
  };
  m_colors.clear();
  for (int i = 0; i < std::max(m_numColors, 0); ++i)
    m_colors.push_back(FromHSV(within(h, m_hueRange), within(s, m_saturationRange), within(v, m_valueRange)));
}

}  // namespace quorin
