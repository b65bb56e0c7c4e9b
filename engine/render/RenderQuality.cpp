/*
 * Turns the engine's quality settings into drawing values and blends colours into the fog.
 * FromSettings starts from a preset and then sets fog and post-processing, which the presets leave
 * at their defaults.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>

#include "engine/QualitySettings.h"

namespace quorin::engine::render {

RenderQuality RenderQuality::OfPreset(int preset) {
  RenderQuality q;
  // Out-of-range levels take the nearest preset: -1 becomes 0 and 7 becomes 2.
  q.preset = std::clamp(preset, 0, 2);
  switch (q.preset) {
    case 0:
      q.smoothEdges = false;
      q.skyBands = 8;
      q.pointSpacingPx = 6;
      q.kerbs = false;
      q.grassShare = 0.25f;
      q.nearDetail = 15, q.farDetail = 120;
      q.shadowBlobs = false;
      q.sceneryDensity = 0.35f;
      break;
    case 1:
      q.skyBands = 16;
      q.pointSpacingPx = 3;
      q.grassShare = 0.5f;
      q.nearDetail = 25, q.farDetail = 180;
      q.sceneryDensity = 0.65f;
      break;
    // Preset 2 is the member defaults themselves, so changing a default also changes the lower
    // presets wherever they don't set that field.
    default:
      break;
  }
  return q;
}

RenderQuality RenderQuality::FromSettings() {
  RenderQuality q = OfPreset(QualitySettings::QualityLevel());
  q.fog = QualitySettings::Fog();
  q.postProcessing = QualitySettings::MainCameraPostProcessing();
  return q;
}

float RenderQuality::FogAmount(float depth, float farClip) const {
  if (!fog || farClip <= 0) return 0;
  // With farClip 150 and fogStart 0.15 fog starts at 22.5, so depth 105 gives 82.5 / 127.5, about
  // 0.65.
  float start = farClip * fogStart;
  if (depth <= start) return 0;
  // Linear from the start to the far plane, where nothing but haze is left to see.
  return std::min(1.0f, (depth - start) / (farClip - start));
}

Color RenderQuality::Fogged(Color c, float depth, float farClip) const {
  float k = FogAmount(depth, farClip);
  if (k <= 0) return c;
  // Alpha is kept, so fog changes the tint but not the transparency.
  return {Lerp(c.r, fogColor.r, k), Lerp(c.g, fogColor.g, k), Lerp(c.b, fogColor.b, k), c.a};
}

}  // namespace quorin::engine::render
