// The in-ride pedal analysis and electric energy of the maker's energy-generating trainer:
// left/right balance and pedal smoothness from the ride's last power sample, and whether the
// trainer generates electricity (with the energy so far). Refreshes every half second; two
// pictures turn while the panel is on. Hidden for spectators.
//
//   auto* panel = VornaPowerDataUI::Build(rideLayer);
//   panel->rightBalanceText->text;    // "50%"
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/UserInfo.h"

namespace quorin {

class VornaPowerDataUI : public engine::Component {
 public:
  static inline VornaPowerDataUI* instance = nullptr;  // the ride display's one
  // What the panel reads of the ride (the app installs them from the ride driver).
  struct Hooks {
    std::function<bool()> inObserverMode;                          // the rider watches as a spectator
    std::function<const BLEBridge::PowerData*()> lastPowerData;    // the ride statistics' last sample, or nullptr
    std::function<double()> totalElectricEnergy;                   // generated energy of the ride
    std::function<double()> totalUnusedElectricEnergy;             // unused energy of the ride
    std::function<sync_messages::UserDressInfo*()> primaryDress;   // the own bike's rider dressing, or nullptr
  };
  static inline Hooks hooks;

  engine::GameObject* dataObj = nullptr;
  engine::ui::Text *leftBalanceText = nullptr, *rightBalanceText = nullptr, *leftCadenceSmoothText = nullptr,
                   *rightCadenceSmoothText = nullptr;
  engine::ui::Image* bg = nullptr;
  std::array<std::string, 3> sps{"vorna_bg_none", "vorna_bg_unused", "vorna_bg_generate"};
  engine::GameObject *electricObj = nullptr, *electricEnergyObj = nullptr, *UnusedelectricEnergyObj = nullptr;
  engine::ui::Text *electricEnergyText = nullptr, *unusedElectricEnergyText = nullptr;
  engine::ui::Image *animImage1 = nullptr, *animImage2 = nullptr;
  float rotationDuration = 2;
  float timer = 0;

  // The panel under `parent`.
  static VornaPowerDataUI* Build(engine::GameObject* parent);

  // The balance texts (left, right) of a balance byte (top bit: a flag).
  static std::pair<std::string, std::string> BalanceTexts(uint32_t balance);
  // The text of a pedal smoothness in half-percent units ("--" outside 1..200).
  static std::string SmoothText(uint32_t smoothness);

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void Update() override;
  // Plays the trainer's dressing effect while it generates electricity.
  void SetEquipEffect(bool show);

  // The animation's turn of `degrees` about the screen's normal (Quaternion::Euler(0, 0, degrees)).
  static engine::Quaternion TurnAboutZ(float degrees);

  float Angle1() const { return angle1_; }
  float Angle2() const { return angle2_; }

 private:
  // The half-second refresh; false when the analysis is not available (the frame ends).
  bool Refresh();
  float angle1_ = 0, angle2_ = 0;
};

}  // namespace quorin
