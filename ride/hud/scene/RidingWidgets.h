// Three small in-ride widgets: the slide of the menu panel (`RidingSettingAnim`), the ERG switch
// (`ToggleSwitchErg`) and the dual-power panel that shows a trainer's drivetrain efficiency
// against a power meter (`DoublingPieceRatio`).
//
//   auto* erg = ToggleSwitchErg::Build(parent);   // follows GameController::ErgOn both ways
//   float r = DoublingPieceRatio::CalculateSafeRatio(180, 200);   // 0.9
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tween.h"
#include "shell/MessageHub.h"

namespace quorin {

class RidingSettingAnim : public engine::Component {
 public:
  engine::ui::Button *menuBtn = nullptr, *packUpBtn = nullptr;
  engine::GameObject* ridingSettingUI = nullptr;
  float animTime = 0.2f;
  float panelWidth = 400;  // the panel's own width
  engine::Vector3 ridingSettingStartPos, ridingSettingEndPos;
  void Start() override;
  void PlaySlipIntoAnim();
  void PlaySlipOffAnim();

 private:
  engine::ui::TweenPtr slide_;
};

class ToggleSwitchErg : public engine::Component {
 public:
  engine::ui::Toggle* ergToggle = nullptr;
  engine::GameObject* dot = nullptr;
  engine::ui::Image* fillColor = nullptr;
  engine::ui::Image* toggleImage = nullptr;
  SubscriptionToken ergToken;
  std::string lastKey;  // the text key of the last change
  int toasts = 0;
  // False while the ride has no trainer of the rider's own to steer (a spectator watching a
  // race): the switch is not drawn then. None: always offered.
  std::function<bool()> offered;
  // Makes the switch with its knob and fill under `parent`.
  static ToggleSwitchErg* Build(engine::GameObject* parent);
  void Awake() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnChanged(bool on);
};

class DoublingPieceRatio : public engine::Component {
 public:
  enum class Shown { None, Trainer, PowerMeter };
  engine::GameObject* bg = nullptr;
  engine::GameObject *powerIcon = nullptr, *FecIcon = nullptr;
  engine::ui::Text *powerText = nullptr, *ratioText = nullptr;
  float timer = 0.6f;
  // The two devices as the panel reads them (each may be missing).
  struct Device {
    bool present = false, connected = false;
    float power = 0;
  };
  struct Inputs {
    bool dualPowerOn = false, ownUser = true;
    int defaultSlot = 0;  // 0 trainer, 1 power meter, others not valid
    Device trainer, meter;
  };
  std::function<Inputs()> inputs;

  static DoublingPieceRatio* Build(engine::GameObject* parent);
  void Update() override;
  static float CalculateSafeRatio(float numerator, float denominator);
  static bool IsValidPowerDeviceType(int slot) { return slot == 0 || slot == 1; }
  static bool ValidateBaseConditions(const Inputs& in);
  // The device whose power is shown and the ratio (trainer / meter).
  static std::pair<Shown, float> CalculatePowerRatio(const Inputs& in);
  void UpdateDisplay(const Inputs& in, Shown shown, float ratio);
  bool UpdateRatioDisplay();
};

}  // namespace quorin
