// The graphics test panel of the test scene: a drop-down of the quality presets, switches for
// the camera's post-processing and its effects, trees, grass and shadows, the render
// resolution in steps of a tenth, and a walker going round the scene's way points.
//
//   auto* panel = go->AddComponent<Manager>();   // builds its own controls when given none
//   panel->rightBut->Click();                    // 110 % of the screen
//
// Main thread only.
#pragma once

#include "engine/render/PostProcessor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/ModifiQualitySetting.h"

namespace quorin {

class Manager : public WaypointWalker {
 public:
  static Manager* instance;

  engine::ui::Dropdown* dorp = nullptr;
  int32_t quliatyValue = 4;
  engine::ui::Toggle *cameraEffectTog = nullptr, *treeTog = nullptr, *shandowTog = nullptr,
                     *vignetteSettingTog = nullptr, *blurSettingTog = nullptr, *colorEffectTog = nullptr,
                     *LUTTog = nullptr, *cASToggle = nullptr, *grassTog = nullptr;
  bool isOn = true;  // not read
  engine::ui::Text* screenResText = nullptr;
  engine::render::PostProcessor* cameraPost = nullptr;
  engine::ui::Button *leftBut = nullptr, *rightBut = nullptr;
  float factor = 1;
  float screenW = 0, screenH = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowResolution();
};

}  // namespace quorin
