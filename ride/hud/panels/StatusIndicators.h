// Small pieces of the ride display that panels embed: the status bar's clock and battery
// (`NetBatteryUI`), the network indicator with link type and lag (`NetCtrl`), and the cadence
// or power hint arrow with its tip (`ArrowUI`) and nudge (`ArrowAnimationAct`).
//
//   auto* net = bar->AddComponent<NetCtrl>();
//   loop.RunFor(2);
//   net->lagText->text;               // "42ms", green
//   arrow->SetContent(84, 90);        // up arrow, "More Cadence"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace quorin {

class NetBatteryUI : public engine::Component {
 public:
  engine::ui::Text* timeText = nullptr;
  engine::ui::Slider* batterySlider = nullptr;
  float timer = 30;
  // The device's battery level 0..1 (none: full).
  static inline std::function<float()> batteryLevel;
  void Awake() override;
  void Update() override;
  void UpdateData();
};

class NetCtrl : public engine::Component {
 public:
  engine::ui::Image* img = nullptr;
  engine::ui::Text* lagText = nullptr;
  std::string sprites[3] = {"Icon/MobileData", "Icon/Wifi", "Icon/Offline"};
  float timer = 2;
  // How the device reaches the internet: 0 not at all, 1 mobile data, 2 local network (none: 2).
  static inline std::function<int()> reachability;
  void Awake() override;
  void Update() override;
  void Ping();
  static engine::Color GetColorByLag(float time);
};

class ArrowUI : public engine::Component {
 public:
  engine::GameObject* rect = nullptr;  // the arrow (rotated for down)
  engine::GameObject* TipObject = nullptr;
  std::vector<engine::ui::Image*> images;
  engine::ui::Text* tipText = nullptr;
  std::string arrowColors[2] = {"#2AE575", "#E2505B"};
  float rotation = 0;  // degrees about the screen axis: 0 up, 180 down
  bool isUp = true;

  void Awake() override;
  void SetContent(float curNum, float targetNum);
  void SetUpOrDown(bool up);
  void SetNormalTrainTip(float curNum, float targetNum);

 private:
  void Point(bool up);
};

// Nudges its object sideways twice each time it becomes active (after 1 s, four 0.12 s moves).
class ArrowAnimationAct : public engine::Component {
 public:
  bool revert = false;
  float elapsed = -1;  // seconds since activation (-1: done)
  engine::Vector2 home{0, 0};
  void OnEnable() override;
  void Update() override;
};

}  // namespace quorin
