#include "app/AppRide.h"

#include "app/AppClassVideo.h"
#include "app/AppLiveClass.h"
#include "app/AppSpectator.h"
#include "app/AppQuickPlay.h"
#include "app/AppRooms.h"
#include "app/AppRideMarks.h"
#include "app/AppRideSounds.h"
#include "app/AppScenery.h"

#include "app/AppDevicePages.h"
#include "app/AppGuide.h"
#include "app/AppHome.h"
#include "app/AppEvents.h"
#include "app/AppWorkouts.h"
#include "app/AppMusic.h"

#include <ctime>
#include <map>

#include "app/AppMaps.h"
#include "app/AppVoice.h"

#include "account/login/LoginPageCtrl.h"
#include "app/AppCameras.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/control/LimitChecker.h"
#include "devices/control/RoadTransMan.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/vrel/VrelManager.h"
#include "devices/zolo/ZOLOStatus.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/session/NetworkController.h"
#include "records/upload/RideResultText.h"
#include "records/upload/UnfinishedRideCheck.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideScene.h"
#include "ride/hud/CountDownAnim.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/GameLoadingUI.h"
#include "ride/hud/GameUIControl.h"
#include "app/AppPanels.h"
#include "ride/hud/RideQuit.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteConfig.h"
#include "ride/routes/RouteNet.h"
#include "ride/routes/RouteWorld.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/CalculateFPS.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "shell/assets/AddressableManager.h"
#include "shell/assets/AddressableMapLoader.h"

namespace quorin::app {

RideComposition* RideComposition::current = nullptr;

// --- record stream ------------------------------------------------------------------------------

AppRideRecord::AppRideRecord() : rec(std::make_unique<RideRecorder>(man)) {}

namespace {
std::string LocalDate(int64_t ms);
}  // namespace

void AppRideRecord::StartRecord(int64_t nowMs) {
  // The bike as it stands on the grid: the start values of a replay after a crash.
  if (auto* bm = BikeManager::manager; bm && bm->primaryBike) {
    MBike& b = *bm->primaryBike;
    ctx.routeId = static_cast<uint32_t>(bm->RoadId());
    ctx.direction = b.Direction();
    ctx.roadDistance = b.CurrentDistance();
    ctx.slope = b.CurrentSlope();
    if (b.bikeController) {
      ctx.targetPosX = b.bikeController->target_pos.x;
      ctx.targetPosZ = b.bikeController->target_pos.z;
    }
  }
  restored = rec->Start(nowMs, ctx);
  // A resumed ride's seconds go back into the ride's statistics (quietly: no record entries).
  if (restored.outcome == RestoredRide::Outcome::Restored)
    if (auto* bm = BikeManager::manager) {
      for (const RestoredSample& x : restored.samples)
        bm->statsData.AddOne(x.power, x.speed, x.cadence, x.heart, x.distance, x.elevation, x.timeMs, x.keyPoint,
                             x.coachRidingTime, x.strokeRate, static_cast<int>(x.strokeCount));
      bm->statsData.ctx.lastRacingTime = restored.lastRacingTime;
      // The own bike goes on from the distance it had covered: the finish counts the whole ride.
      if (bm->primaryBike && bm->primaryBike->bikeController)
        bm->primaryBike->bikeController->accumulateDistance = restored.accumulatedDistance;
    }
  if (restored.outcome == RestoredRide::Outcome::Restored && onRestored) onRestored(restored);
  // The ride summary starts with the record, whose stream it names: at the ride's set-up, or in
  // races and rooms at their start.
  if (auto* ride = RideComposition::current; ride && &ride->record == this)
    ride->uploads.man.InitRidingRecord(LocalDate(RideClock::Now()), RideClock::Now(), man.FullName());
}

void AppRideRecord::WriteSample(const RideRecordSample& s) {
  // The pedal data comes from the power meter and the trainer the hub holds now.
  auto* hub = BLEBridge::manager;
  std::shared_ptr<DeviceStatus> power = hub ? hub->GetDeviceInfoByType(BLEType::Power) : nullptr;
  std::shared_ptr<DeviceStatus> trainer = hub ? hub->GetDeviceInfoByType(BLEType::Fec) : nullptr;
  ++samples;
  rec->Second(RideSecond{.t = s.time, .power = s.power, .speed = s.speed, .cadence = s.cadence,
                         .heart = s.heartRate, .distance = s.distance, .elevation = s.elevation,
                         .slope = s.slope, .posx = s.x, .posz = s.z, .routeId = static_cast<uint32_t>(s.roadId),
                         .direction = s.direction, .roadDistance = s.currentDistance,
                         .coachRidingTime = s.ridingTime, .electricEnergy = s.electricEnergy,
                         .electricEnergyStatus = static_cast<ElectricEnergyStatus>(s.electricEnergyStatus),
                         .dualPower = power.get(), .dualFec = trainer.get()});
}

void AppRideRecord::WriteLapEnd(const RideRecordTotals& l) {
  rec->LapEnd(LapTotals{.t = l.time, .lapTimeMs = l.lapTime, .totalEle = l.totalElevation, .totalDrop = l.totalDrop,
                        .distance = l.distance, .ridingTime = l.ridingTime, .calories = l.calories,
                        .maxPower = l.maxPower, .maxSpeed = l.maxSpeed, .maxCadence = l.maxCadence,
                        .maxHeart = l.maxHeart, .avgPower = l.avgPower, .avgCadence = l.avgCadence,
                        .avgHeart = l.avgHeart});
}

void AppRideRecord::Finish(const RideRecordTotals& r) {
  finished = true;
  finishedOk = rec->Finish(RideTotals{.t = r.time, .totalEle = r.totalElevation, .distance = r.distance,
                                      .ridingTime = r.ridingTime, .calories = r.calories, .maxPower = r.maxPower,
                                      .maxSpeed = r.maxSpeed, .maxCadence = r.maxCadence, .maxHeart = r.maxHeart,
                                      .avgPower = r.avgPower, .avgSpeed = r.avgSpeed, .avgCadence = r.avgCadence,
                                      .avgHeart = r.avgHeart, .totalStrokes = static_cast<uint32_t>(r.totalStrokes)},
                           std::nullopt);
}

// --- the ride scene -------------------------------------------------------------------------------

namespace {

std::string LocalDate(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// The projection of a downloadable map from its entry in the asset manager's map table.
MapProjection ProjectionOf(uint32_t mapId) {
  MapProjection p;
  if (!SceneFlow::IsZudadMap(mapId)) return p;
  p.kind = MapProjection::Kind::Downloadable;
  if (auto* am = AddressableManager::Instance()) {
    auto it = am->mapInfoDic.find(static_cast<int32_t>(mapId));
    if (it != am->mapInfoDic.end()) {
      const auto& m = it->second;
      p.offsetX = m.offsetX;
      p.offsetZ = m.offsetZ;
      p.isReverseX = m.isReverseX;
      p.isReverseZ = m.isReverseZ;
      p.scaleFactorX = m.scaleFactorX;
      p.scaleFactorZ = m.scaleFactorZ;
      p.correspondingLatitude = m.correspondingLatitude;
      p.correspondingLongitude = m.correspondingLongitude;
    }
  }
  return p;
}

}  // namespace

void RideComposition::Awake() { current = this; }

void RideComposition::OnDestroy() {
  if (auto* gc = GameController::manager) routeChanger.Unsubscribe(gc->tinyMsgHub);
  if (GameUIControl::uploads == &uploads) GameUIControl::uploads = nullptr;
  LimitChecker::hooks.storeManifest = nullptr;
  uploads.man.Join();
  if (current == this) current = nullptr;
}

void RideComposition::FillContext() {
  if (!driver) return;
  auto* gc = GameController::manager;
  RideContext& c = driver->context;
  if (gc) {
    c.breakingWind = gc->breaking_wind;
    c.ergOn = gc->ErgOn();
  }
  BikeManager* bm = driver;
  c.ownRidingTime = [bm] { return static_cast<float>(bm->statsData.ridingTime); };
  if (auto* hub = BLEBridge::manager) {
    if (auto trainer = hub->GetDeviceInfoByType(BLEType::Fec)) c.trainerModelId = trainer->ModelId();
  }
}

void RideComposition::InstallUploads() {
  auto& man = uploads.man;
  auto* gc = GameController::manager;
  man.hooks.nowMs = [] { return RideClock::Now(); };
  man.hooks.finishStream = [this] {
    if (driver) driver->FinishFitWritting();
  };
  // A failed upload and a refused result text ask the rider through the manager's own
  // dialogs (leave with the ride queued, or retry), in the window and in scripted runs alike.
  // The free ride's line: its length is the goal the display's finish check looks for.
  uploads.finishGoals = [this](RecordUploadMan::FinishInputs& in) {
    in.goalDistance = goalDistance > 0 ? goalDistance : 1e9f;
  };
  (void)gc;
  GameUIControl::uploads = &uploads;
}

// The ride's companions the app joins to it: the junction choice, the road-feel loop, the
// display's toast and manifest hooks, the fair-play limit's manifest, and the rower reports
// reaching the own boat.
void RideComposition::InstallCompanions() {
  int scene = sceneBuildIndex;
  // Asked every frame at a junction: each road's name is looked up once for the texts as they
  // stand, again once they change.
  struct Names {
    uint64_t revision = 0;
    std::map<int, std::string> byRoad;
  };
  routeChanger.roadName = [scene, names = std::make_shared<Names>()](int roadId) {
    if (names->revision != I18N::TextsRevision()) {
      names->revision = I18N::TextsRevision();
      names->byRoad.clear();
    }
    auto at = names->byRoad.find(roadId);
    if (at != names->byRoad.end()) return at->second;
    std::string key = RoadNameId::GetRoadNameKeyById(roadId, scene);
    std::string text = I18N::GetText(key);
    return names->byRoad.emplace(roadId, text.empty() ? key : text).first->second;
  };
  routeChanger.showToast = [](const std::string& text) {
    if (auto* gc = GameController::manager; gc && gc->topWarningAlert) gc->topWarningAlert->Show(text);
  };
  if (goalDistance > 0) routeChanger.freeRideRouteDistance = goalDistance;
  // The smart shifter's TurnLeft/TurnRight buttons move the choice at a junction.
  if (auto* gc = GameController::manager) routeChanger.Subscribe(gc->tinyMsgHub);
  if (display) {
    display->storeManifest = [this] { return record.man.StoreManiFest(); };
    display->powerLimitCheat = [this] { return driver && driver->limitChecker && driver->limitChecker->IsCheat(); };
  }
  LimitChecker::hooks.storeManifest = [this] { record.man.StoreManiFest(); };
  // A U-turn (and the driver's other resume facts) keeps the resume manifest current.
  driver->hooks.storeManifest = [this] { record.man.StoreManiFest(); };
  // The road-feel loop and its road sound: the main world's driver brings its own.
  InstallRideSounds(*this);
  if (!driver->gameObject()->GetComponent<RoadTransMan>()) gameObject()->AddComponent<RoadTransMan>();
  // The session's end of a ride ("EXIT" after 500 m): the mode's upload and the result page.
  driver->endHooks.uploadAndShowResult = [] { Util::ForceQuitGame(nullptr); };
  driver->endHooks.resultPageShown = [this] { return display && display->isShowGameResult; };
  driver->endHooks.recordUploaded = [this] { return uploads.man.recordUploaded; };
  InstallAppMaps(*this);
  InstallAppVoiceRide(*this);
  InstallRideMarks(*this);
}

void RideComposition::Update() {
  auto* gc = GameController::manager;
  // Under way at the hand-over, unless the mode counts its rider in first.
  if (!rideStarted && !modeCountsIn && gc && gc->sceneLoaded && driver && driver->finishInit) rideStarted = true;
  if (driver && driver->finishInit) {
    if (uploads.man.activityFinish) routeCompleted = true;
    if (driver->primaryBike) routeChanger.Update(driver->primaryBike);
    auto* root = GameController::manager;
    if (root) driver->context.ergOn = root->ErgOn();
    // The session's latest nearby list, in rank order, for the bikes' music speed.
    RideContext& c = driver->context;
    c.hasNearbyList = driver->nearByDatas.has_value();
    c.nearbyPositions.clear();
    if (driver->nearByDatas)
      for (const auto& p : driver->nearByDatas->positions()) c.nearbyPositions.push_back(p.id());
  }
}

engine::Task<bool> RideComposition::InitRouteNet(engine::GameObject* placed) {
  auto* instance = placed ? placed->GetComponent<AssetInstance>() : nullptr;
  std::string why;
  std::optional<WorldScene> world =
      instance && instance->asset ? WorldScene::Parse(instance->asset->Text(), &why) : std::nullopt;
  if (!world) {
    engine::Log::Error("[Map] the road network template holds no world: ", why);
    co_return false;
  }
  routeNet_ = placed->AddComponent<RouteNet>();
  PlaceRoads(*routeNet_, *world);
  engine::Task<bool> init = routeNet_->Init();
  if (!co_await init) co_return false;
  engine::Task<std::optional<RouteAssets::Bytes>> load = RouteAssets::LoadFromCatalogue(RouteAssets::GetRouteConfigPath(world->prefix));
  auto bytes = co_await load;
  std::optional<std::string> config;
  if (bytes) config = std::string(bytes->begin(), bytes->end());
  ConnectMode mode = SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle;
  if (!InitRouteMatrix(*routeNet_, sceneBuildIndex, mode, config, &why)) {
    engine::Log::Error("[Map] ", why);
    co_return false;
  }
  if (driver) driver->routeNet = routeNet_;
  co_return true;
}

void RideComposition::InitDriver() {
  if (!driver) return;
  FillContext();
  auto* gc = GameController::manager;
  MatchType mode = gc ? gc->CurMatchType() : MatchType::FreeRide;
  uint32_t map = SceneFlow::GetTargetMap(mode);
  record.ctx.matchType = mode;
  record.ctx.connectMode = driver->connectMode;
  record.ctx.projection = ProjectionOf(map);
  if (gc && !gc->predefinedLines.empty()) record.ctx.freeRideLid = std::to_string(gc->predefinedLines.front());
  uploads.freeRideLid = record.ctx.freeRideLid;
  if (onDriverInit) onDriverInit(*this);
  driver->Init();
  if (!driver->finishInit) return;
  // The trainer follows the ride from now on: grade, target power or resistance once a second.
  if (gc)
    if (auto* slope = gc->Get<SlopeTransMan>()) slope->SetGradeAndTargetPowerThreadOn();
  // A race not started yet has a summary too (a quit before the start is told to the server).
  if (!uploads.man.ridingRecord)
    uploads.man.InitRidingRecord(LocalDate(RideClock::Now()), RideClock::Now(), record.man.FullName());
  InstallCompanions();
}

// --- scenes ------------------------------------------------------------------------------------------

namespace {

void BuildRideSceneContent(int buildIndex) {
  // The simulated rider starts each ride as at a fresh start: what the keys set in a ride
  // (a held power, the cadence and heart rate raised) stays in that ride.
  if (auto* sim = engine::sim::SimBluetooth::Instance()) sim->ResetRider();
  // Nor does the race control hold anything of a race before.
  if (auto* control = ActivityCtrlMan::Instance()) control->Clear();
  auto holder = engine::GameObject::Create("RideComposition");
  auto* comp = holder->AddComponent<RideComposition>();
  comp->sceneBuildIndex = buildIndex;
  auto* gc = GameController::manager;
  MatchType mode = gc ? gc->CurMatchType() : MatchType::FreeRide;
  if (mode == MatchType::FreeRide && SceneFlow::IsZudadMap(SceneFlow::GetTargetMap(mode)))
    comp->goalDistance = kFixtureLineDistance;
  RideSceneSetup setup;
  setup.sceneBuildIndex = buildIndex;
  setup.record = &comp->record;
  setup.raceCourse = RaceCourseOfMode;  // the gates of a race
  comp->driver = BuildRideScene(setup);
  comp->driver->autoInit = false;
  // The frame-rate governor decides whether riders are added and the bots advanced.
  comp->driver->frameRateStatus = [] { return CalculateFPS::RideStatus(); };
  if (CalculateFPS::Instance) comp->driver->peerCountAtMost = CalculateFPS::Instance->PeerCountAtMost;
  comp->InstallUploads();
  comp->display = holder->AddComponent<GameUIControl>();
  InstallRidePanels(holder.get());
  InstallRideCameras(*comp);
  InstallNumberCards(*comp->driver);
  auto count = engine::GameObject::Create("CountDown", holder.get());
  comp->countDown = count->AddComponent<CountDownAnim>();
  // The big digits stand in the middle of the screen above the rider's name tag.
  auto* countRect = engine::ui::RectTransform::Of(count.get());
  countRect->anchorMin = countRect->anchorMax = countRect->pivot = {0.5f, 0.5f};
  countRect->sizeDelta = {280, 200};
  countRect->SetAnchoredPosition({0, 70});
  count->SetActive(false);  // its dark card shows only with the digits it counts down
  // Every ride scene's roads come from the map's catalogue assets here: the built-in worlds'
  // resources are not shipped, so those scenes refuse the ride through the loading limits.
  engine::GameObject::Create("MapLoader")->AddComponent<AddressableMapLoader>();
  if (RideComposition::onBuilt) RideComposition::onBuilt(*comp);
}

}  // namespace

void StartFreeRide(uint32_t mapId, std::vector<int> lines, std::function<void(bool)> done) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !gc->logined || !net) {
    if (done) done(false);
    return;
  }
  SceneFlow::rideMaps.freeRideMapId = mapId;
  gc->predefinedLines = std::move(lines);
  gc->CurMatchType(MatchType::FreeRide);
  int lid = gc->predefinedLines.empty() ? 1 : gc->predefinedLines.front();
  net->SendEnterRoom(MatchType::FreeRide, mapId, lid, true, 0, 0, 0,
                     [done] {
                       engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
                       if (done) done(true);
                     },
                     [done] {
                       if (done) done(false);
                     });
}

std::string AnswerUploadDialog(RideComposition& ride, bool retry) {
  auto* gc = GameController::manager;
  InfoConfirmAlert* alert = gc ? gc->infoConfirmAlert : nullptr;
  if (!alert || !alert->IsShown() || !ride.UploadFailed() || !alert->contentText) return "";
  std::string said = alert->contentText->text;
  // The failed upload's dialog leaves by its confirm and retries by RETRY; the refused result's
  // dialog retries by its confirm (REUPLOAD) and leaves by its other button.
  const std::string retryWord = Tr("RETRY");
  const bool failedUpload = alert->cancelText && alert->cancelText->text == retryWord;
  engine::ui::Button* press = failedUpload == retry ? alert->cancelBtn : alert->confirmBtn;
  if (press) press->Press();
  return said;
}

void CheckUnfinishedRide() {
  // One check for the run: the dialog it shows answers into it after this call returns.
  static UnfinishedRideCheck check;
  check.hooks.serverNowMs = [] { return NetworkController::manager ? NetworkController::manager->GetServerTime() : RideClock::Now(); };
  check.hooks.localNowMs = [] { return RideClock::Now(); };
  check.hooks.connectMode = [] { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; };
  check.hooks.leaveDateRidingRoom = [](int32_t roomId) { if (declineRoomRide) declineRoomRide(roomId); };
  // A free ride goes on where it stopped: the same map, the room entered again.
  check.hooks.resume = [](const RideManifest& m) {
    if (m.inObserverMode && resumeObservedRide && resumeObservedRide(m)) return true;
    if (m.matchType == MatchType::Match) return ResumeEventRide(m);
    if (resumeModeRide && resumeModeRide(m)) return true;
    if (m.matchType != MatchType::FreeRide) return false;
    auto* gc = GameController::manager;
    std::vector<int> lines = gc && !gc->predefinedLines.empty() ? gc->predefinedLines : std::vector<int>{1};
    // Room entry answers later; a refusal leaves the rider on the home page.
    bool refusedAtOnce = false;
    auto alive = std::make_shared<bool>(true);
    StartFreeRide(static_cast<uint32_t>(m.map), lines, [alive, &refusedAtOnce](bool entered) {
      if (*alive && !entered) refusedAtOnce = true;
      if (!entered) engine::Log::Warning("[Home] the saved free ride could not be entered again");
    });
    *alive = false;
    return !refusedAtOnce;
  };
  // A manifest that cannot be read is named to the rider with where it was kept: that ride can
  // neither be resumed nor uploaded.
  check.hooks.reportBroken = [](const std::string& aside, const std::string&) {
    auto* gc = GameController::manager;
    if (!gc || !gc->infoConfirmAlert) return;
    gc->infoConfirmAlert->ShowWithText(
        Tr("Tips"), Tr("The unfinished ride could not be read and cannot be resumed or uploaded. Its saved state was kept as {0}", aside),
        {}, {}, Tr("OK"), "", ConfirmAlertType::Single);
  };
  check.hooks.fillRider = [](RideConversion::Input& in) {
    if (auto* gc = GameController::manager) {
      in.FTP = gc->userInfo.FTP;
      in.weight = gc->userInfo.weight;
      in.height = static_cast<float>(gc->userInfo.height);
    }
    in.gameType = Util::GetGameType(in.cMode == ConnectMode::SpinningBike, in.type);
  };
  auto outcome = check.TryToRestoreRecordInIndex();
  engine::Log::Info("[Home] unfinished ride check: ", static_cast<int>(outcome));
}

void RegisterAppScenes() {
  RegisterShellScenes();
  InstallAppHome();
  InstallAppDevicePages();  // after the home entries: the device check goes in front of them
  LoginPageCtrl::RegisterLoginScene();
  GameLoadingUI::RegisterExitLoadingScene();
  for (int index : {SceneFlow::kDefaultMapScene, SceneFlow::kMap9Scene, SceneFlow::kMap8Scene, SceneFlow::kRowingScene,
                    SceneFlow::kRowerRoomScene, SceneFlow::kDownloadMapScene}) {
    std::string name = index == SceneFlow::kDownloadMapScene ? "DownloadMap" : "Map" + std::to_string(index);
    engine::SceneManager::Register(index, name, [index] { BuildRideSceneContent(index); });
  }
  AddressableMapLoader::currentMapLabel = [] {
    auto* gc = GameController::manager;
    return SceneFlow::GetMapPrefix(SceneFlow::GetTargetMap(gc ? gc->CurMatchType() : MatchType::None));
  };
  AddressableMapLoader::routeNetInit = [](engine::GameObject* placed) -> engine::Task<bool> {
    if (!RideComposition::current) return [](engine::GameObject*) -> engine::Task<bool> { co_return false; }(placed);
    return RideComposition::current->InitRouteNet(placed);
  };
  AddressableMapLoader::rideDriverInit = [] {
    if (RideComposition::current) RideComposition::current->InitDriver();
  };
  InstallAppScenery();  // the scenery the map's terrain carries, joined to the ride
  InstallWorkouts();
  InstallEvents();
  InstallSpectator();
  InstallMusic();
  InstallRooms();  // after the music: its resume chains the one installed before
  InstallAppClassVideo();  // coach videos of workouts and classes
  InstallAppLiveClass();   // live group workout and live music classes
  InstallQuickPlay();
  InstallAppGuide();
}

}  // namespace quorin::app
