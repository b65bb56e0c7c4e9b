// FreeRowerGameUI: the in-ride display of free rowing: live power, heart rate, stroke rate and
// count, distance, speed, calories and elapsed time of the followed boat ("--" for a value of
// 0), the menu and camera buttons of the in-ride settings bar, and a gate over the lane placed
// ahead of the boat before every 500 m mark, which glows with a sound as the boat passes it.
// It is also the base of the rowing class screen (RowerTrainingUI).
//
//   auto* screen = FreeRowerGameUI::Build(displayObject);   // on "GameUI/FreeRowerGameUI"
//   screen->driver = BikeManager::manager;
//   // shown in free rowing: the set-up runs on the first frame, then each frame the values,
//   // the gate placement and the gate passing.
//
// Main thread only; the delayed glow-off and gate removal hold handles of the gate and do
// nothing once it is gone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {

class BikeManager;
class MBike;

// The glow of a gate's mesh (its material's "_EMISSION" keyword).
class GateGlow : public engine::Component {
 public:
  bool emission = false;
  int glowCount = 0;  // times the glow was switched on
};

class FreeRowerGameUI : public engine::Component {
 public:
  // Builds the screen's widgets on `go` and adds the screen.
  static FreeRowerGameUI* Build(engine::GameObject* go);
  // Builds the live figures (each under its caption, on a dark plate across the top), the
  // elapsed time and the menu and camera buttons of `s` on `go`; the class screen builds them too.
  static void BuildFigures(FreeRowerGameUI* s, engine::GameObject* go);

  engine::ui::Text *powerText = nullptr, *heartRateText = nullptr, *strokeRateText = nullptr,
                   *distanceText = nullptr, *speedText = nullptr, *kcalText = nullptr,
                   *strokeCountText = nullptr, *timeText = nullptr;
  std::weak_ptr<engine::GameObject> gongmen;  // the gate placed last
  std::shared_ptr<engine::AudioClip> diffusionAudio;
  engine::ui::Button *menuButton = nullptr, *cameraButton = nullptr;
  int creatDiffusionIndex = 0;
  int createDoorIndex = 0;
  int deltaDis = 500;
  int createDoorDeltaDis = 400;
  int createDiffusionDeltaDis = 8;
  float delayDelteTime = 0.4f;
  float delayDisableEmissionTime = 0.2f;
  engine::Vector3 offsetPosition{0, 2.6f, 0};
  engine::Vector3 gongmenScale{2, 2, 2};

  // What the screen reads and drives of the ride (the app links them).
  BikeManager* driver = nullptr;
  std::function<MatchType()> matchType;
  std::function<void()> hideRidePanels;      // the in-ride settings bar and the nearby panel
  std::function<void()> setFocusCamera;      // the map panel's rowing view (free rowing)
  std::function<void()> clickMenu, clickCamera;  // the settings bar's menu and camera buttons
  std::function<double()> lastRacingTime;    // s carried over from a restored ride
  engine::AudioSource* commonSource = nullptr;  // the global prompt source (own one when none)
  engine::GameObject* gateParent = nullptr;     // where gates are placed (the scene root when none)
  int gatesPlaced = 0, diffusionPlays = 0;      // counts, for the record of the ride

  // A gate's distance along its road for a boat at `c` metres on a road of `length`, moving
  // forwards or not, and the mark `d` metres ahead of it; past an end the course goes on from
  // the other end of the road.
  static float GateTargetDistance(float c, float length, float d, bool forward);
  // Both counters from the distance already rowed (whole metres ÷ 500).
  void RestoreIndex();
  void SetDoor();
  // The world point and facing of a gate `diffDistance` metres ahead of the followed boat.
  bool GetDoorPoint(float diffDistance, engine::Vector3* point, engine::Quaternion* facing) const;
  engine::GameObject* CreateDoor(engine::Vector3 position, engine::Quaternion rotation);
  void SetDiffuse();
  void SetDoorColor(bool isEnable);
  void PlayDiffusionAudio();
  // The live values of `player`.
  void UpdateDataUI(MBike& player);
  bool setUp() const { return setUp_; }

  void Awake() override;
  void Update() override;

 protected:
  // The set-up when first shown (the class screen runs it first in its own).
  virtual void SetUp();
  // The per-frame step (the class screen runs it first in its own).
  virtual void Tick();
  MatchType Mode() const;
  MBike* FocusBike() const;
  MBike* OwnBike() const;

 private:
  bool setUp_ = false;
  std::shared_ptr<engine::GameObject> ownSource_;
};

}  // namespace quorin
