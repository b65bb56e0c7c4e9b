// The live-data strip at the bottom of the open riding modes (free ride, races, rooms, explore)
// and the block with the figures of another rider while the camera follows one. The strip shows
// speed, power, heart rate and cadence of the bike in focus, the power and heart-rate shares of
// the rider's own references in zone colours, and tips when a device is missing or silent.
//
//   auto* strip = display->freeRideGameUI->AddComponent<FreeRideGameUI>();
//   loop.RunFrames(1);
//   strip->powerText->text;      // "215"
//
// Main thread only.
#pragma once

#include <optional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ride/hud/KeptActive.h"
#include "ride/hud/panels/PanelDevices.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/MessageHub.h"

namespace quorin {

class MBike;

// The drafting animation tells screens with their own power figure to hide it (Close) or show
// it again (Show).
enum class WindBreakUIStatus { Show = 0, Close = 1 };
struct WindBreakUIMessage : HubMessage {
  WindBreakUIStatus curStatus = WindBreakUIStatus::Show;
  WindBreakUIMessage() = default;
  explicit WindBreakUIMessage(WindBreakUIStatus s) : curStatus(s) {}
};

class FreeRideGameUI : public engine::Component {
 public:
  engine::GameObject* bottomObj = nullptr;
  engine::ui::Text *speedText = nullptr, *powerText = nullptr, *targetPowerText = nullptr, *percentPower = nullptr,
                   *powerUnit = nullptr, *heartRateText = nullptr, *heartRateUnit = nullptr,
                   *targetHeartRateText = nullptr, *percentHeartRate = nullptr, *cadenceText = nullptr,
                   *cadenceUnit = nullptr, *speedUnit = nullptr;
  engine::ui::Image *powerImage = nullptr, *heartImage = nullptr;
  engine::GameObject* allTipObject = nullptr;
  engine::GameObject *powerTipObject = nullptr, *heartTipObject = nullptr, *cadenceTipObject = nullptr;
  engine::ui::Text *powerTipText = nullptr, *heartTipText = nullptr, *cadenceTipText = nullptr;
  engine::GameObject *powerObjectGo = nullptr, *heartObjectGo = nullptr, *cadenceObjectGo = nullptr;
  engine::GameObject *powerObject = nullptr, *heartObject = nullptr, *cadenceObject = nullptr;
  engine::GameObject* powerGo = nullptr;  // the power display the drafting view replaces
  engine::ui::Button* deviceConnectBtn = nullptr;
  // The power sprites: [0] normal, [1] dual-sided power on the trainer.
  std::string powerSprites[2] = {"Icon/Power", "Icon/PowerDual"};

  float powerTimer = 0, cadenceTimer = 0, heartTimer = 0;
  bool powerConnect = false, cadenceConnect = false, heartConnect = false;
  bool isSelf = true;
  const char* tipText[2] = {"Device Disconnected", "Device no signal"};
  // The fair-play limit view's switch (FreeRide: the power check's answer).
  bool isShowLimitCheck = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The figures of `bike` (own or watched).
  void UpdateDataUI(MBike& bike);
  bool CheckPowerDevice(const panels::DeviceView& devices);
  bool CheckHeartDevice(const panels::DeviceView& devices);
  bool CheckCadenceDevice(const panels::DeviceView& devices);
  // The same for the machine `machine` (read once for the whole strip).
  bool CheckCadenceDevice(const panels::DeviceView& devices, ConnectMode machine);

 private:
  void BuildLayout();
  std::optional<SubscriptionToken> token_;
  // The figures' labels' last texts: power, speed, power share, heart-rate share, heart rate,
  // cadence.
  panels::FixedMemo shown_[6];
  // The strip's show/hide calls of every frame, one for each object: the bottom bar; the power,
  // heart-rate and cadence figures, their slots and their tips; the tip over all.
  KeptActive keptBottom_, keptPowerGo_, keptPowerTip_, keptPower_, keptAllTip_, keptHeartGo_, keptHeartTip_,
      keptHeart_, keptCadenceGo_, keptCadenceTip_, keptCadence_;
  // The own bike's power and heart-rate zone colours last read.
  panels::ZoneMemo zones_[2];
};

// The figures of the watched rider (not the own one), in the block of that rider's mode.
class OtherDataUI : public engine::Component {
 public:
  engine::GameObject *normalTraingObj = nullptr, *freeRideObj = nullptr, *musicObj = nullptr;
  engine::ui::Text *trainPowerText = nullptr, *trainHeartRateText = nullptr, *trainCadenceText = nullptr,
                   *targetPowerText = nullptr, *targetCadenceText = nullptr;
  engine::ui::Text *speedText = nullptr, *freeRidePowerText = nullptr, *freeRideHeartRateText = nullptr,
                   *freeRideCadenceText = nullptr, *powerPercentText = nullptr, *heartRatePercentText = nullptr;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace quorin
