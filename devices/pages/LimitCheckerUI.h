// The in-ride indicator of the fair-play power limit: the icon blinks for the first 10 s of a
// limit, the warning tip follows from 11 s to 20 s, and while the power is locked the lock tip
// says for how many minutes. The tip's button opens the rider-level page.
//
//   auto* ui = LimitCheckerUI::Build(rideLayer);
//   LimitCheckerUI::hooks.limitChecker = [&] { return &ride.limits; };
//   ui->powerTip->text;     // the warning or lock text with the rider level
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class LimitChecker;

class LimitCheckerUI : public engine::Component {
 public:
  static inline LimitCheckerUI* instance = nullptr;  // the ride display's one
  struct Hooks {
    std::function<LimitChecker*()> limitChecker;  // the ride's checker (nullptr: none)
    std::function<std::string()> riderAbility;    // the rider's level name (default: the signed-in rider's)
    std::function<void()> openRiderLevels;        // the rider-level page
  };
  static inline Hooks hooks;

  engine::ui::Image* limitCheckImage = nullptr;
  engine::GameObject* limitCheck = nullptr;
  engine::ui::Image* iconTip = nullptr;
  engine::ui::Text* powerTip = nullptr;
  engine::ui::Button* improveLevel = nullptr;
  engine::GameObject* tipArrow = nullptr;
  std::array<std::string, 2> limitCheckImageSprite{"limit_warning", "limit_locked"};
  std::array<std::string, 2> iconTipSprite{"limit_tip_warning", "limit_tip_locked"};
  engine::Vector3 tipArrowVector;
  bool isShowLimitCheck = true;

  // The indicator under `parent`.
  static LimitCheckerUI* Build(engine::GameObject* parent);

  // The level number of a rider level name: "normal" 1, "pro2" 2, "pro1" 3, "pro" 4, else 0.
  static int GetRiderLevel(const std::string& level);
  // Minutes of lock left for `lockPowerTime` seconds: min(10, s / 60 + 1).
  static int CalculateRemainLockTime(int lockPowerTime);
  // How far right of the icon the tip's arrow is placed: half of 150/812 of the screen width.
  static float ArrowOffset();
  void SetShowState(bool show) { isShowLimitCheck = show; }

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void Update() override;

 private:
  void ShowWarning(int level);
  void ShowLock(int level, int lockPowerTime);
  void PlaceArrow();
};

}  // namespace quorin
