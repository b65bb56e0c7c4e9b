#include "app/AppRowBanks.h"

#include "app/AppRide.h"
#include "engine/Log.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/race/UnlimitRowingLoad.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "shell/SceneFlow.h"

namespace quorin::app {
namespace {

// The banks of the race scene's course: the left bank beside lane 1, the right bank in the
// course's right-bank group (it moves with the lanes).
void OnRideBuilt(RideComposition& ride) {
  if (!ride.driver || ride.driver->matchType != MatchType::RowerRoomMatch) return;
  if (ride.sceneBuildIndex != SceneFlow::kRowerRoomScene) return;
  engine::GameObject* course = ride.gameObject()->Find("UnlimitRowerScene");
  auto* scene = course ? course->GetComponent<UnlimitRowerScene>() : nullptr;
  if (!scene) {
    engine::Log::Warning("[RowRace] no course for the bank tiles");
    return;
  }
  engine::GameObject* left = engine::GameObject::Create("LeftUnlimitMesh", course).get();
  left->transform().SetLocalPosition({-20, 0, 0});
  UnlimitRowingLoad::BuildModel(course, left, scene->rightUnlimitMesh);
}

RidingSetting* RideMenu() {
  GameUIControl* ui = GameUIControl::instance;
  return ui && ui->ridingSetting ? ui->ridingSetting->GetComponentInChildren<RidingSetting>(true) : nullptr;
}

// The race screen's buttons handed through to the ride's own (hidden) menu.
void JoinRaceScreen(UnlimitSceneGameUI& screen) {
  screen.controlHooks.hideRideMenu = [] {
    if (GameUIControl* ui = GameUIControl::instance; ui && ui->ridingSetting) ui->ridingSetting->SetActive(false);
  };
  screen.controlHooks.menuClick = [] {
    if (RidingSetting* menu = RideMenu()) menu->OnClickMenuButton();
  };
  screen.controlHooks.cameraClick = [] {
    if (RidingSetting* menu = RideMenu()) menu->OnClickCameraButton();
  };
}

}  // namespace

void InstallAppRowBanks() {
  static bool joined = false;
  if (!joined || !RideComposition::onBuilt) {
    joined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  // The race screen as the rowing race makes it, then its lanes and controls.
  auto made = GameUIControl::templates["GameUI/UnlimitRowerGameUI"];
  GameUIControl::templates["GameUI/UnlimitRowerGameUI"] = [made](engine::GameObject* go) {
    if (made) made(go);
    if (auto* screen = go->GetComponent<UnlimitSceneGameUI>()) JoinRaceScreen(*screen);
  };
}

}  // namespace quorin::app
