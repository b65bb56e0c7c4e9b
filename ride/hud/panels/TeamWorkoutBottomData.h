// The bottom bar of team workouts: power with the step's target, heart rate and cadence with
// the step's target cadence, the power arrow, and device tips that wait for a lost source: a
// power source lost after it was seen shows its tip for 10 s and then the all-devices prompt;
// one never seen shows the prompt at once.
//
//   auto* bar = display->teamWorkoutUI->AddComponent<TeamWorkoutBottomData>();
//   loop.RunFor(11);                        // the power meter went 11 s ago
//   bar->allTipObject->activeSelf();        // true
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class ArrowUI;
class MBike;

class TeamWorkoutBottomData : public engine::Component {
 public:
  engine::ui::Text *powerText = nullptr, *targetPowerText = nullptr, *heartRateText = nullptr, *cadenceText = nullptr,
                   *targetCadenceText = nullptr;
  engine::GameObject *powerObject = nullptr, *heartObject = nullptr, *cadenceObject = nullptr;
  engine::GameObject *powerTipObject = nullptr, *heartTipObject = nullptr, *cadenceTipObject = nullptr;
  engine::GameObject* allTipObject = nullptr;
  engine::ui::Button* deviceConnectBtn = nullptr;
  ArrowUI* arrowUI = nullptr;
  float targetPowerTipTimer = 0, powerTimer = 0, heartTimer = 0, cadenceTimer = 0;
  bool powerConnect = false, heartConnect = false, cadenceConnect = false;
  bool isSelf = true;
  // The current step's targets (none: the ride driver's step targets).
  std::function<float()> targetPower, stepTargetCadence;

  void Awake() override;
  void Start() override;
  void Update() override;
  bool IsDisconnect() const;

 private:
  bool CheckPower();
  bool CheckHeart(bool hasPower);
  bool CheckCadence(bool hasPower);
};

}  // namespace quorin
