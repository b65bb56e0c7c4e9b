// The pictures and colour competition pages take from the real-route competition scene. It
// holds assets only and has no behaviour.
//
//   auto* res = scene->AddComponent<CompetionRes>();
//   res->surfaceSp = "Competition/surface";
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin {

class CompetionRes final : public engine::Component {
 public:
  std::string surfaceSp, medalSp, titleSp, rewardSurfaceSp, loadingSprite;
  std::vector<std::string> routeSps, rewardSps;
  std::string detailSp, logoTexture;
  engine::Color titleColor = engine::Color::White();
};

}  // namespace quorin
