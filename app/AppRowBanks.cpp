#include "app/AppRowBanks.h"

#include "app/AppRide.h"
#include "engine/Log.h"
#include "ride/driver/BikeManager.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/race/UnlimitRowingLoad.h"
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
  left->transform().localPosition = {-20, 0, 0};
  UnlimitRowingLoad::BuildModel(course, left, scene->rightUnlimitMesh);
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
}

}  // namespace quorin::app
