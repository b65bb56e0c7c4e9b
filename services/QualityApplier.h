// What a graphics level (0 low, 1 middle, 2 high) does to the engine: quality preset, fog,
// texture streaming budget, screen resolution in the ride worlds (scenes 7 and 10), terrain
// detail, the main camera's post-processing and view distance, blob shadows; applied whenever the root's GameQualitySetting
// applies a level, and again after every scene load.
//
//   QualityApplier::Install();   // the root's level changes now reach the engine
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/GameObject.h"
#include "shell/RideTypes.h"

namespace quorin {

// What one graphics level sets.
struct QualityInfo {
  float terrainPE = 5;
  float grassDes = 1;
  float resolutionFactor = 1;
  bool cameraEffect = true;
  bool lowShadow = false;
  int32_t Dis = 0;
};

class QualityApplier : public engine::Component {
 public:
  static constexpr int kRowerRoomScene = 10;
  static QualityApplier* Instance;
  // One entry per level.
  std::array<QualityInfo, 3> qualityInfos = {
      QualityInfo{20, 0.2f, 0.6f, false, true, 0},
      QualityInfo{10, 0.5f, 0.8f, false, true, 0},
      QualityInfo{5, 1.0f, 1.0f, true, false, 0},
  };
  int32_t qualityIndex = 0;
  int32_t resolutionW = 0, resolutionH = 0;
  int32_t targetScene = 7;
  // The ride mode now (the root's); the shell services install it.
  static inline std::function<MatchType()> currentMode;
  // Re-reads the level in the blob shadows of the loaded scenes (their owner installs it).
  static inline std::function<void()> initBlobShadows;

  // Routes the root's level changes (GameQualitySetting::apply) to the instance.
  static void Install();
  // Applies `level` (held to 0..2).
  void SetQualityValue(int32_t level, bool isUpdateScreen);
  // The applied level's values.
  const QualityInfo& GetQualityInfo() const;
  // Texture streaming on a small budget for small devices and the group workouts.
  void ToggleStreamingTextureSetting();
  // The screen at the level's resolution factor.
  void UpdateScreenResolution();

  void Awake() override;
  void OnDestroy() override;

 private:
  int listener_ = -1;
};

}  // namespace quorin
