#include "app/AppCameras.h"

#include "engine/render/ImageEffect.h"
#include "engine/render/WorldView.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/hud/scene/SceneryScripts.h"

#include "net/api/ApiCall.h"

#include "app/AppRide.h"
#include "engine/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "rooms/RoomManager.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "series/SeriesManager.h"
#include "devices/bridge/BLEBridge.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "settings/SettingsEntry.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/scene/RideChecks.h"
#include "ride/hud/scene/RidingSetting.h"
#include "settings/SettingsEntry.h"
#include "ride/hud/scene/RidingWidgets.h"
#include "shell/SystemSettingsInfo.h"
#include "ride/hud/scene/RoadSlopeManager.h"
#include "ride/hud/scene/SceneRiders.h"
#include "spectator/ObserverManager.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin::app {

namespace {

// Riders further than this along the ride camera's view are not drawn (metres).
constexpr float kRiderCullDistance = 1200;
// The ball round the ride camera that meets the bikes in its way (metres).
constexpr float kCameraZoneRadius = 1.2f;

// Keeps the camera's blur on exactly while the ride's finish page shows.
class BlurBehindResult : public engine::Component {
 public:
  GaussianBlurCtrl* blur = nullptr;
  RideComposition* ride = nullptr;
  void Update() override {
    const bool on = ride && ride->display && ride->display->isShowGameResult;
    if (blur && blur->enabled() != on) blur->SetEnabled(on);
  }
};

// The ride camera's check for bikes in its way is on while the camera rides the chase rig (the
// views behind, beside and in front of the rider, and the finish's oblique view); from the high
// view and the rider's eyes there is nothing to keep out of.
class ChaseViewsCheck : public engine::Component {
 public:
  engine::SphereCollider* zone = nullptr;
  engine::GameObject* rig = nullptr;
  void LateUpdate() override {
    const bool on = gameObject()->parent() == rig;
    if (zone && zone->enabled() != on) zone->SetEnabled(on);
  }
};

// The display's watches of the machine, the race rules and the room, on the device hub, the
// session's eligibility question and the ride's record.
void InstallRideChecks(RideComposition& ride) {
  if (!ride.display) return;
  auto* checks = ride.display->gameObject()->AddComponent<RideChecks>();
  checks->display = ride.display;
  RideComposition* comp = &ride;
  checks->hooks.storeManifest = [comp] { comp->record.man.StoreManiFest(); };
  checks->hooks.replaceEquipment = [] {
    if (TrainingDataUI::instance) TrainingDataUI::instance->Open(TrainingDataUIType::EquipmentUI);
  };
  checks->hooks.powerSourceClass = [] {
    int code = BLEBridge::manager ? BLEBridge::manager->GetDeviceType() : 0;
    return code == 3 || code == 4 ? code : code == 0 ? 0 : 1;  // trainers, meters, spinning bikes, rowers: 1
  };
  checks->hooks.spinningP372 = [] {
    BLEBridge* hub = BLEBridge::manager;
    if (!hub || hub->connectMode() != ConnectMode::SpinningBike) return false;
    auto d = hub->bleDevs[ToInt(BLEType::SpinningBike)];
    return d && d->ModelId() == 9;
  };
  checks->hooks.defaultPowerDevice = []() -> std::optional<RideChecks::PowerDevice> {
    BLEBridge* hub = BLEBridge::manager;
    if (!hub || hub->defaulPowerDeviceUUID.empty()) return std::nullopt;
    auto d = hub->GetDeviceInfoByUUID(hub->defaulPowerDeviceUUID);
    if (!d) return std::nullopt;
    return RideChecks::PowerDevice{hub->defaultPowerDevice, d->isNetDevice};
  };
  checks->hooks.checkBlankDevice = []() -> engine::Task<RideChecks::Eligibility> {
    if (!NetworkController::manager) return []() -> engine::Task<RideChecks::Eligibility> { co_return true; }();
    return NetworkController::manager->CheckBlankDeviceReply();
  };
  // The race's rules come from its record: the selected event, the room or the series leg.
  checks->hooks.speedDevicesAllowed = [] {
    auto* gc = GameController::manager;
    switch (gc ? gc->CurMatchType() : MatchType::None) {
      case MatchType::Match: {
        EventManager* em = EventManager::Instance();
        return !em || !em->selectedInfo || em->selectedInfo->allowSpeedDevice;
      }
      case MatchType::DateRidingMatch: {
        RoomManager* rooms = RoomManager::Instance();
        return !rooms || rooms->detailInfo.allowSpeedDevice;
      }
      case MatchType::Competition: {
        SeriesManager* series = SeriesManager::Instance();
        return !series || !series->selectedSeriesEventInfo || series->selectedSeriesEventInfo->allow_speed_device;
      }
      default:
        return true;
    }
  };
  checks->hooks.spinningBikesAllowed = [] {
    auto* gc = GameController::manager;
    switch (gc ? gc->CurMatchType() : MatchType::None) {
      case MatchType::Match: {
        EventManager* em = EventManager::Instance();
        return !em || !em->selectedInfo || em->selectedInfo->allowSpinningDevice;
      }
      case MatchType::Competition: {
        SeriesManager* series = SeriesManager::Instance();
        return !series || !series->selectedSeriesEventInfo || series->selectedSeriesEventInfo->allowSpinningDevice;
      }
      default:
        return true;
    }
  };
  checks->hooks.matchStarted = [] {
    ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
    return ctl && ctl->matchStart;
  };
  checks->hooks.matchComplete = [] {
    ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
    return ctl && ctl->CheckMatchComplete();
  };
  // The room watch: a started room the rider watches without taking part.
  checks->hooks.roomStarted = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms && rooms->RoomStart();
  };
  checks->hooks.roomParticipant = [] {
    RoomManager* rooms = RoomManager::Instance();
    auto* gc = GameController::manager;
    return rooms && gc && rooms->IsParticipant(gc->userInfo.id);
  };
  BikeManager* driver = ride.driver;
  checks->hooks.ownView = [driver] { return driver && driver->GetFocusPlayer() == driver->primaryBike; };
  checks->hooks.participantNear = [driver] { return driver && driver->GetParticipantInNearBy(); };
  checks->hooks.quitRide = [comp] {
    if (comp->driver) comp->driver->FinishFitWritting();
    QuorinSTManager::ClearSTFile(comp->record.man.FullName());
    Util::ExitGame();
  };
}

}  // namespace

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
  // The steep stretches are those of the cycling world's roads: an imported route and a rowing
  // course (whose lanes reuse the road ids) keep the normal chase camera.
  slopes->fitRoute = [] {
    return (GameController::manager && GameController::manager->CurMatchType() == MatchType::FitRoute) ||
           api::ApiCall::Machine() == ConnectMode::Rower;
  };
  // Name tags and rider levels of detail for every bike of the ride.
  auto* riders = rig->gameObject()->AddComponent<SceneRiders>();
  riders->driver = driver;
  riders->rig = rig;
  // On a rower the boats are not dressed; they carry their water.
  riders->rower = [] { return api::ApiCall::Machine() == ConnectMode::Rower; };
  driver->hooks.peerPace = [](MBike& bike, bool bySecond) { SceneRiders::SetPace(bike, bySecond); };
  // What the ride's camera shows: a bike (some 2 m long, 1 m above its place on the road) on the
  // screen's shape; a ride without its camera sees every bike.
  driver->hooks.inView = [driver, rig](const engine::Vector3& at) {
    const engine::render::Camera* cam = rig->iCSwitch ? rig->iCSwitch->cameraMain : nullptr;
    if (!cam || !cam->gameObject() || !cam->IsActiveAndEnabled()) return true;
    const engine::Vector3 centre = at + engine::Vector3{0, 1, 0};
    const engine::Vector3 world = driver->bikeColl ? driver->bikeColl->transform().TransformPoint(centre) : centre;
    const engine::Rect screen = engine::ui::Canvas::ScreenRect();
    return cam->SeesBall(world, 1.5f, screen.height > 0 ? screen.width / screen.height : 16.0f / 9);
  };
  // The ride's camera: riders further than 1200 m along the view are left out (the far ones are
  // dots by then), and the world behind the finish page is blurred while the page shows.
  if (engine::render::Camera* cam = rig->iCSwitch ? rig->iCSwitch->cameraMain : nullptr) {
    auto* cull = cam->gameObject()->AddComponent<CameraLayerCullHelper>();
    cull->distances[static_cast<size_t>(engine::render::kRiderLayer)] = kRiderCullDistance;
    auto* blur = cam->gameObject()->AddComponent<GaussianBlurCtrl>();
    blur->material = std::make_shared<engine::render::EffectMaterial>(engine::render::EffectMaterial::kGaussianBlur);
    blur->BlurRadius = 1.5f;
    blur->iteration = 2;
    blur->SetEnabled(false);
    auto* follow = cam->gameObject()->AddComponent<BlurBehindResult>();
    follow->blur = blur;
    follow->ride = &ride;
    // Out of the bikes: a ball round the camera lifts it while it touches one.
    auto* zone = cam->gameObject()->AddComponent<engine::SphereCollider>();
    zone->SetTrigger(true);
    zone->SetRadius(kCameraZoneRadius);
    cam->gameObject()->AddComponent<BikeCameraCollisionAvoid>()->target = &cam->transform();
    auto* chase = cam->gameObject()->AddComponent<ChaseViewsCheck>();
    chase->zone = zone;
    chase->rig = rig->iCSwitch->gameObject();
  }
  // A spectator's ride: the name tags' distance rule, and the riders between the camera and
  // the watched rider hidden.
  riders->observer = [] {
    ObserverManager* ob = ObserverManager::Existing();
    return ob && ob->InObserverMode();
  };
  riders->observerHasTarget = [] {
    ObserverManager* ob = ObserverManager::Existing();
    return ob && ob->targetObserverUid.load() != -1;
  };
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
    // The menu and device buttons open the training-data panel on its data or equipment page.
    bar->hooks.showTrainingData = [](int tab) {
      if (TrainingDataUI::instance)
        TrainingDataUI::instance->Open(tab == 1 ? TrainingDataUIType::EquipmentUI : TrainingDataUIType::CyclingDataUI);
    };
    // The settings button: the display's settings panel over the ride.
    bar->hooks.showSettings = [] {
      if (GameUIControl::instance && GameUIControl::instance->ridingSetting)
        OpenRideSettings(GameUIControl::instance->ridingSetting);
    };
    bar->hooks.storeSkipInManifest = [comp] { comp->record.man.StoreManiFest(); };
    // A room the rider only watches keeps the camera on the watched rider.
    bar->hooks.onlyWatchesRoom = [] {
      auto* gc = GameController::manager;
      const MatchType m = gc ? gc->CurMatchType() : MatchType::None;
      if (m == MatchType::DateRidingMatch || m == MatchType::DateRidingWorkout) {
        RoomManager* rooms = RoomManager::Instance();
        return rooms && !rooms->IsSelfParticipant();
      }
      if (m == MatchType::RowerRoomMatch) {
        RowerRoomManager* rowers = RowerRoomManager::Instance();
        return rowers && !rowers->IsSelfParticipant();
      }
      return false;
    };
    // The AI coach's click names the class: the event of a team workout, the room of a
    // date-riding workout.
    bar->hooks.coachEventId = []() -> std::optional<uint32_t> {
      auto* gc = GameController::manager;
      if (!gc) return std::nullopt;
      const RideSelections& s = gc->rideSelections;
      if (gc->CurMatchType() == MatchType::DateRidingWorkout)
        return s.roomDetail ? std::optional<uint32_t>(static_cast<uint32_t>(s.roomDetail->eid)) : std::nullopt;
      return s.event ? std::optional<uint32_t>(static_cast<uint32_t>(s.event->eid)) : std::nullopt;
    };
    // The ERG switch and the dual-power panel beside the bar. A structured workout's step panel
    // offers the same switch in its own rows: while it does, the bar's one stands aside, so the
    // rider sees one ERG switch.
    ToggleSwitchErg::Build(ride.display->ridingSetting)->offered = [] {
      auto* ride = RideComposition::current;
      if (ride && ride->display && ride->display->observer && ride->display->observer()) return false;
      WorkoutLeftUI* steps = WorkoutLeftUI::instance;
      return !(steps && steps->gameObject()->activeInHierarchy() && steps->ErgOffered());
    };
    auto* dual = DoublingPieceRatio::Build(ride.display->ridingSetting);
    dual->inputs = [driver] {
      DoublingPieceRatio::Inputs in;
      auto* gc = GameController::manager;
      BLEBridge* hub = BLEBridge::manager;
      in.dualPowerOn = gc && gc->settingsInfo && gc->settingsInfo->dualPowerOn;
      in.ownUser = driver && driver->primaryBike && gc && driver->primaryBike->bikeID == gc->userInfo.id;
      if (!hub) return in;
      in.defaultSlot = hub->defaultPowerDevice;
      auto read = [](const std::shared_ptr<DeviceStatus>& d) {
        DoublingPieceRatio::Device out;
        if (!d) return out;
        out.present = true;
        out.connected = d->connectStatus == 1;
        out.power = d->Power();
        return out;
      };
      in.trainer = read(hub->bleDevs[ToInt(BLEType::Fec)]);
      in.meter = read(hub->bleDevs[ToInt(BLEType::Power)]);
      return in;
    };
    bar->hooks.shopName = []() -> std::optional<std::string> {
      RoomManager* rooms = RoomManager::Instance();
      return rooms ? rooms->basicRoomSettingInfo.shopname : std::nullopt;
    };
    bar->hooks.serverNowMs = [] {
      return NetworkController::manager ? NetworkController::manager->GetServerTime() : int64_t{0};
    };
  }
  InstallRideChecks(ride);
}

}  // namespace quorin::app
