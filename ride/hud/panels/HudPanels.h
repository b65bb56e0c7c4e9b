// Puts the in-ride panels on the display root once its mode displays exist: the live-data strip
// on the open riding modes' displays, the workout strip, the watched rider's figures, the power
// chart, the nearby list, the drafting bar, the status bar (network and clock) and the in-ride
// menu with the ride's data. The display root's object becomes a canvas so that the renderer
// draws them.
//
//   auto* ui = rideRoot->AddComponent<GameUIControl>();
//   rideRoot->AddComponent<HudPanels>();      // builds after the display's InitUI
//   loop.RunFrames(1);
//   HudPanels::instance->nearBy->rankTopText->text;   // "NEARBY(1)"
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "ride/hud/KeptComponent.h"

namespace quorin {

class CommonDataUI;
class FreeRideGameUI;
class GameMapUI;
class GameUIControl;
class NearByUI;
class NearbyAnim;
class NetBatteryUI;
class NetCtrl;
class OtherDataUI;
class PositionAlertInvoker;
class ScrollAlert;
class RealTimePowerChart;
class TeamWorkoutBottomData;
class TrainingDataUI;
class WindBreakUI;

class HudPanels : public engine::Component {
 public:
  static HudPanels* instance;
  std::vector<FreeRideGameUI*> freeRideStrips;  // free ride, explore, event race, date riding
  FreeRideGameUI* freeRide = nullptr;           // the free ride's own strip
  CommonDataUI* workoutStrip = nullptr;
  TeamWorkoutBottomData* teamBar = nullptr;
  OtherDataUI* otherData = nullptr;
  RealTimePowerChart* powerChart = nullptr;
  NearByUI* nearBy = nullptr;
  NearbyAnim* nearbyAnim = nullptr;  // the nearby panel's slide in music classes
  WindBreakUI* windBreak = nullptr;
  NetCtrl* netCtrl = nullptr;
  NetBatteryUI* battery = nullptr;
  TrainingDataUI* trainingDataUI = nullptr;
  ScrollAlert* scrollAlert = nullptr;                // the tip banner
  PositionAlertInvoker* positionAlerts = nullptr;    // the map's landmarks (none on maps without)
  engine::GameObject* menuButton = nullptr;
  bool built = false;
  // Where the data button stands: under the clock at the top-right corner, or, while the
  // ride's map panel has that corner, left of the clock (none yet: -1).
  int menuBesideMap = -1;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Builds the panels on `ui`'s displays (once).
  void Build(GameUIControl& ui);
  // Keeps the data button clear of the map panel, which takes the top-right corner when shown.
  void PlaceMenuButton(GameUIControl& ui);

 private:
  // The display and its map panel, looked up again only when the kept ones are gone.
  KeptComponent<GameUIControl> display_;
  std::weak_ptr<engine::GameObject> mapObject_;
  engine::GameObject* mapRaw_ = nullptr;  // mapObject_'s object while it lives
  KeptComponent<GameMapUI> map_;
  GameMapUI* MapPanel(GameUIControl& ui);
};

}  // namespace quorin
