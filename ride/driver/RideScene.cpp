/*
 * Assembles a ride scene from its setup and returns the driver, which the other parts hang on. The
 * setup's links go onto the driver first, the rider's data is then taken from the root state
 * object if there is one, and the gates come last because they need the driver pointer.
 */
#include "ride/driver/RideScene.h"

#include <optional>
#include <utility>

#include "devices/control/RoadTransMan.h"
#include "engine/GameObject.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"

namespace quorin {

BikeManager* BuildRideScene(const RideSceneSetup& setup) {
  auto root = engine::GameObject::Create("BikeManager");
  BikeManager* bm = root->AddComponent<BikeManager>();
  bm->routeNet = setup.routeNet;
  bm->sceneBuildIndex = setup.sceneBuildIndex;
  bm->session = setup.session;
  bm->record = setup.record;
  bm->devices = setup.devices;
  // Only build index 11 turns autoInit off; the setup's default index 5 leaves it on.
  bm->autoInit = setup.sceneBuildIndex != 11;
  if (GameController* gc = GameController::manager) {
    bm->matchType = gc->CurMatchType();
    bm->user = gc->userInfo;
    bm->predefinedLines = gc->predefinedLines;
    if (SceneFlow::connectMode) bm->connectMode = SceneFlow::connectMode();
    // Captures the controller as a raw pointer, so the lookup may run only while that controller
    // exists.
    bm->findUser = [gc](uint32_t id) -> std::optional<sync_messages::UserInfo> {
      // Filled where it is returned: the record is not moved into the answer.
      std::optional<sync_messages::UserInfo> found(std::in_place);
      if (!gc->TryGetUser(id, *found)) found.reset();
      return found;
    };
  }
  // The main world's road feel for page-protocol trainers.
  if (setup.sceneBuildIndex == RoadTransMan::kMainWorldScene) root->AddComponent<RoadTransMan>();
  // An empty function tests false, so rides without a course get no gate objects.
  if (setup.raceCourse) {
    auto gates = engine::GameObject::Create("Gates", root.get());
    auto* start = gates->AddComponent<OriginPoint>();
    auto* finish = gates->AddComponent<FinalPoint>();
    start->driver = finish->driver = bm;
    start->course = finish->course = setup.raceCourse;
  }
  return bm;
}

}  // namespace quorin
