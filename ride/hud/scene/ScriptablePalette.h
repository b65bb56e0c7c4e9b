// A palette asset of the scenery: a few colours drawn around a key colour, each within the
// asset's hue, saturation and value ranges, with optional fixed base and detail colours.
//
//   ScriptablePalette p;
//   p.m_keyColor = {0.2f, 0.5f, 0.9f, 1};  p.m_hueRange = 0.05f;
//   p.GeneratePalette();                    // p.m_colors: m_numColors colours
//
// Main thread only.
#pragma once

#include <random>
#include <vector>

#include "engine/Math.h"

namespace quorin {

class ScriptablePalette {
 public:
  int m_numColors = 3;
  engine::Color m_keyColor = engine::Color::White();
  std::vector<engine::Color> m_colors;
  float m_hueRange = 0, m_saturationRange = 0, m_valueRange = 0;  // hue in turns (0..1)
  bool m_setBaseColor_Override = false, m_setDetailColor1_Override = false, m_setDetailColor2_Override = false;
  engine::Color m_baseColor_Override = engine::Color::White();
  engine::Color m_detailColor1_Override = engine::Color::White();
  engine::Color m_detailColor2_Override = engine::Color::White();

  // Draws `m_numColors` colours about the key colour into `m_colors`.
  void GeneratePalette(std::mt19937& random);
  void GeneratePalette();

  // Hue, saturation and value (each 0..1) of a colour, and back.
  static void ToHSV(engine::Color c, float* h, float* s, float* v);
  static engine::Color FromHSV(float h, float s, float v);
};

}  // namespace quorin
