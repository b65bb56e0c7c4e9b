// The live-data strip of structured workouts and classes: power with the step's target, heart
// rate, cadence with the target cadence, device tips, and the power arrow that asks the own
// rider to come back to the target after 3 s more than 20 W off it.
//
//   auto* strip = display->normalTrainingUI->AddComponent<CommonDataUI>();
//   loop.RunFor(3.1);                 // 175 W against 200 W
//   strip->arrowUI->gameObject()->activeSelf();   // true, pointing up
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class ArrowUI;
class MBike;

class CommonDataUI : public engine::Component {
 public:
  engine::ui::Text *powerText = nullptr, *targetPowerText = nullptr, *powerUnit = nullptr, *heartRateText = nullptr,
                   *heartRateUnit = nullptr, *cadenceText = nullptr, *targetCadenceText = nullptr;
  engine::ui::Image *powerImage = nullptr, *heartImage = nullptr;
  engine::GameObject *powerObject = nullptr, *heartObject = nullptr, *cadenceObject = nullptr;
  engine::GameObject *powerObjectGo = nullptr, *heartObjectGo = nullptr, *cadenceObjectGo = nullptr;
  engine::GameObject *powerTipObject = nullptr, *heartTipObject = nullptr, *cadenceTipObject = nullptr;
  engine::ui::Text *powerTip = nullptr, *heartTip = nullptr, *cadenceTip = nullptr;
  engine::GameObject* allTipObject = nullptr;
  engine::ui::Button* deviceConnectBtn = nullptr;
  ArrowUI* arrowUI = nullptr;
  engine::GameObject* arrowTip = nullptr;
  float targetPowerTipTimer = 0, heartTimer = 0, cadenceTimer = 0;
  bool isSelf = true;
  // The step's targets (none: the ride driver's current step targets).
  std::function<float()> targetPower, targetCadence;
  // A workout with at least one step is selected (none: the mode is a workout).
  std::function<bool()> workoutSelected;

  void Awake() override;
  void Start() override;
  void Update() override;
  bool IsDisconnect() const;

 private:
  void UpdateFor(MBike& bike);
  bool CheckPower();
  bool CheckHeart();
  bool CheckCadence();
};

}  // namespace quorin
