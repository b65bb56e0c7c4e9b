// MusicBottomData: the bottom data panel of the music class modes: step markers on the class
// progress bar, the rider's power, cadence and heart rate against the step's targets, the
// class steps advanced by riding time with the music switched at each step end, the scheduled
// coach tips (one a frame, passed over while the class video plays), the heart-rate and
// cadence warnings, and the device checks (a device absent for 10 s hides its widget).
//
//   auto* panel = MusicBottomData::Create(page);
//   panel->driver = bikeManager; panel->tipUI = tips;   // music: MusicManager::Current()
//   panel->InitGame();               // markers, step and tip placed at the riding time
//   loop.RunFor(20);                 // the first step ends: next step, next track
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/media/AudioClip.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {

class ArrowUI;

class BikeManager;
class MBike;
class MusicManager;
class ScrollAlert;
class ShowTipUI;

class MusicBottomData : public engine::Component {
 public:
  enum class CadenceWarningType { None = 0, NoCadence = 1, Low = 2, High = 3 };

  static MusicBottomData* Create(engine::GameObject* parent);
  // Places the strip's parts (called by Create).
  void Layout();

  engine::GameObject* longTipGO = nullptr;
  engine::GameObject *powerGO = nullptr, *powerDataGO = nullptr;
  engine::ui::Text *targetPowerText = nullptr, *curPowerText = nullptr, *powerTipText = nullptr;
  engine::GameObject *cadenceGO = nullptr, *cadenceDataGO = nullptr;
  engine::ui::Text *targetCadenceText = nullptr, *curCadenceText = nullptr,
                   *cadenceTipText = nullptr;
  engine::GameObject *heartRateGO = nullptr, *heartRateDataGO = nullptr;
  engine::ui::Text *targetHeartRateText = nullptr, *curHeartRateText = nullptr,
                   *heartRateTipText = nullptr;
  engine::ui::Text* curCalorieText = nullptr;
  engine::ui::Slider* workoutProgressSlider = nullptr;
  engine::GameObject* bgParent = nullptr;  // the step markers (its first three children stay)
  // The hint arrows beside the rider's power, cadence and heart rate (hidden until a value
  // comes near its target).
  ArrowUI *powerArrow = nullptr, *cadenceArrow = nullptr, *heartRateArrow = nullptr;
  float sliderWidth = 600;
  float cadenceLowerTimer = 0, cadenceHigherTimer = 0, noCadenceTimer = 0;
  int curTipIdx = -1;  // the last tip shown
  float ridingTime = 0;
  bool isInGuide = false;
  float powerTimer = 0, cadenceTimer = 0, heartRateTimer = 0;
  bool powerConnect = true, cadenceConnect = true, heartRateConnect = true;
  std::string tipText[2] = {"Device Disconnected", "Device no signal"};
  bool isSelf = true;
  CadenceWarningType cadWarnType = CadenceWarningType::None;

  // Links the page gives.
  BikeManager* driver = nullptr;
  ShowTipUI* tipUI = nullptr;
  ScrollAlert* banner = nullptr;
  std::function<bool()> videoPlaying;      // the in-ride class video plays (none: never)
  std::function<bool()> guideOpen;         // the new-rider guide page is open (none: never)
  std::function<bool()> newUserGuide;      // the new-user guide runs (none: never)
  std::function<bool()> goalClassRunning;  // the music free ride runs a goal class
  std::function<void()> storeManifest;     // the crash-restore manifest
  std::function<void()> playMusic;         // starts the music manager's current track
  std::function<void(std::shared_ptr<engine::AudioClip>)> playTip;  // plays a tip clip
  // Texts shown on the banner, in order (what the rider read).
  std::vector<std::string> shownTips;

  void InitGame();
  void InitStepSlider();
  // The step index at the riding time.
  void ResetIndex();
  void UpdateUI();
  void CheckStepEndAndFinish();
  void ShowTipOffset();
  void ShowWarningTip(float dt);
  void CheckCadence(const MBike& player, float dt);
  bool CheckPowerDevice(float dt);
  bool CheckCadenceDevice(float dt);
  bool CheckHeartDevice(float dt);
  // The riding time of the mode: the class clock of music classes and of a free-ride goal
  // class (cadence riding time plus the time skipped), the session clock of live classes.
  float RidingTimeOfMode() const;
  MatchType Mode() const;

  void Update() override;

 private:
  std::vector<engine::GameObject*> markers_;
  int pendingTip_ = -1;  // a tip shown whose audio waits for its clip
  int heartLevel_ = 0;
};

}  // namespace quorin
