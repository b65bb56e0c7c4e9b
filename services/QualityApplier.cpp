/*
 * Applies a graphics level to the engine and repeats it after scene loads. Awake claims the static
 * instance, records the full resolution and adds the scene listener; Install routes the root's
 * level changes to that instance. Both paths end in SetQualityValue, which stores the level first
 * and then drives streaming, resolution, terrain, camera and shadows from it.
 */
#include "services/QualityApplier.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "services/SetQuality.h"

namespace quorin {

QualityApplier* QualityApplier::Instance = nullptr;

namespace {
int ActiveScene() { return engine::SceneManager::ActiveScene().buildIndex(); }
}  // namespace

void QualityApplier::Awake() {
  if (Instance && Instance != this) {
    // Removes just this component, so the object and its other components stay.
    gameObject()->DestroyComponent(this);
    return;
  }
  Instance = this;
  // Read once, before any scaling here. Later sizes are computed from this pair, so repeated level
  // changes don't shrink the screen further each time.
  auto [w, h] = engine::QualitySettings::ScreenResolution();
  resolutionW = w;
  resolutionH = h;
  listener_ = engine::SceneManager::AddSceneLoadedListener([this](const engine::Scene& scene) {
    if (Instance != this) return;
    // Other scenes go back to the full size, undoing the factor of a ride world just left.
    if (scene.buildIndex() == targetScene || ActiveScene() == kRowerRoomScene) UpdateScreenResolution();
    else engine::QualitySettings::SetResolution(resolutionW, resolutionH, true);
    // Through the root's setting, so that both keep the same level.
    if (GameController::manager && GameController::manager->gameQualitySetting)
      GameController::manager->gameQualitySetting->SetQualityValue(qualityIndex, true);
    else
      SetQualityValue(qualityIndex, true);
  });
}

void QualityApplier::OnDestroy() {
  // A duplicate returned from Awake before adding a listener, so it has none to remove.
  if (Instance != this) return;
  Instance = nullptr;
  engine::SceneManager::RemoveSceneLoadedListener(listener_);
}

void QualityApplier::Install() {
  GameQualitySetting::apply = [](int32_t level, bool isUpdateScreen) {
    // Looked up at call time: with no live instance the level change does nothing here.
    if (Instance) Instance->SetQualityValue(level, isUpdateScreen);
  };
}

const QualityInfo& QualityApplier::GetQualityInfo() const {
  // qualityIndex is a public field, so it is clamped again before it indexes the array.
  return qualityInfos[static_cast<size_t>(std::clamp(qualityIndex, 0, 2))];
}

void QualityApplier::SetQualityValue(int32_t level, bool isUpdateScreen) {
  // A stored level from elsewhere (an older or edited settings file) is held to the table.
  if (level < 0 || level > 2) engine::Log::Warning("[Quality] level ", level, " outside 0..2");
  // Set before the steps below, since GetQualityInfo, the streaming budget and the resolution read
  // this field and not `level`.
  qualityIndex = std::clamp(level, 0, 2);
  engine::QualitySettings::SetQualityLevel(qualityIndex);
  engine::QualitySettings::SetFog(qualityIndex == 2);
  ToggleStreamingTextureSetting();
  int scene = ActiveScene();
  if (isUpdateScreen && (scene == targetScene || scene == kRowerRoomScene)) UpdateScreenResolution();
  for (SetQuality* terrain : SetQuality::All()) terrain->InitQualityData();
  engine::QualitySettings::SetMainCameraPostProcessing(GetQualityInfo().cameraEffect);
  float farClip = 700;
  // Levels 0 and 1 keep 700. Level 2 gives 900, or 2000 when scene 10 is active and the mode is
  // RowerRoomMatch; without currentMode it stays 900.
  if (qualityIndex == 2)
    farClip = scene == kRowerRoomScene && currentMode && currentMode() == MatchType::RowerRoomMatch ? 2000 : 900;
  engine::QualitySettings::SetMainCameraFarClip(farClip);
  if (initBlobShadows) initBlobShadows();
}

void QualityApplier::ToggleStreamingTextureSetting() {
  float budget = 0;
  if (engine::QualitySettings::SystemMemorySize() <= 2099) {
    budget = 128;
  } else {
    MatchType mode = currentMode ? currentMode() : MatchType::None;
    // Returning here makes no streaming call, so the engine's current streaming settings stay in
    // force.
    if (mode != MatchType::TeamWorkout && mode != MatchType::DateRidingWorkout) return;
    if (qualityIndex == 0) budget = 128;
    else if (qualityIndex == 1) budget = 256;
    else return;
  }
  engine::QualitySettings::TextureStreaming s;
  s.enabled = true;
  s.maxLevelReduction = 3;
  s.memoryBudgetMB = budget;
  s.maxFileIORequests = 1024;
  engine::QualitySettings::SetStreaming(s);
}

void QualityApplier::UpdateScreenResolution() {
  float f = GetQualityInfo().resolutionFactor;
  // The casts drop any fraction. A recorded 2000x1000 at factor 0.6 becomes 1200x600.
  engine::QualitySettings::SetResolution(static_cast<int>(static_cast<float>(resolutionW) * f),
                                         static_cast<int>(static_cast<float>(resolutionH) * f), true);
}

}  // namespace quorin
