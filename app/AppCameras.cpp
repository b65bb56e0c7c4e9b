#include "app/AppCameras.h"

#include "app/AppRide.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "ride/hud/scene/RoadSlopeManager.h"
#include "ride/hud/scene/SceneRiders.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"

namespace quorin::app {

void InstallRideCameras(RideComposition& ride) {
  BikeManager* driver = ride.driver;
  if (!driver) return;
  CameraRigSetup setup;
  setup.driver = driver;
  CameraGroupInit* rig = CameraGroupInit::Build(ride.gameObject(), setup);
  driver->cameraGroup = rig;
  driver->cameraSwitcher = rig->cameraSwitch;
  driver->onFocusChanged = [rig](MBike* bike) { rig->AssignCameraTarget(bike); };
  CameraSwitch* views = rig->cameraSwitch;
  driver->cameraView = [views] { return views->curCamera; };
  auto* slopes = rig->gameObject()->AddComponent<RoadSlopeManager>();
  slopes->chase = rig->iCrig;
  slopes->views = views;
  slopes->driver = driver;
  slopes->fitRoute = [] { return GameController::manager && GameController::manager->CurMatchType() == MatchType::FitRoute; };
  // Name tags and rider levels of detail for every bike of the ride.
  auto* riders = rig->gameObject()->AddComponent<SceneRiders>();
  riders->driver = driver;
  riders->rig = rig;
  // The floating origin moves the bikes' holder: bikes ride in map terms under it.
  if (!driver->bikeColl) {
    driver->bikeCollHolder = engine::GameObject::Create("Bikes", driver->gameObject());
    driver->bikeColl = driver->bikeCollHolder.get();
  }
  auto* shift = ride.gameObject()->AddComponent<SceneShift>();
  shift->mapBase = &driver->bikeColl->transform();
  shift->driver = driver;
  // The settings bar over the 3D view.
  if (ride.display && ride.display->ridingSetting) {
    RidingSetting* bar = RidingSetting::Build(ride.display->ridingSetting);
    bar->driver = driver;
    bar->cameraSwitch = views;
    RideComposition* comp = &ride;
    bar->hooks.activityFinish = [comp] { return comp->uploads.man.activityFinish; };
    bar->hooks.storeSkipInManifest = [comp] { comp->record.man.StoreManiFest(); };
  }
}

}  // namespace quorin::app
