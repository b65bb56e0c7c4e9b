#include "ride/driver/BikeManager.h"

#include <algorithm>
#include <cmath>

#include "devices/control/SlopeTransMan.h"
#include "devices/zolo/ZOLOStatus.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/UtilHooks.h"
#include "foundation/UtilText.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/MBikeRouteGuider.h"
#include "ride/bike/NumberCardController.h"
#include "ride/bots/AIManager.h"
#include "ride/routes/RouteConfig.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"

namespace quorin {

BikeManager* BikeManager::manager = nullptr;

namespace {
bool IsMusicClass(MatchType m) {
  return m == MatchType::MusicTeam || m == MatchType::MusicWorkout || m == MatchType::MusicMatch;
}
bool IsWorkoutWithLaps(MatchType m) {
  return m == MatchType::Workout || m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout;
}
bool IsFreeRideMode(MatchType m) {
  return m == MatchType::Relax || m == MatchType::FreeRide || m == MatchType::ExploreFreeRide;
}
}  // namespace

BikeManager::BikeManager() = default;
BikeManager::~BikeManager() {
  // Bikes that outlive the driver keep the context; nothing in it may call back into here.
  context.bikeDestroyed = nullptr;
  context.removePlayer = nullptr;
  context.changeMatchType = nullptr;
  if (zoloButtonToken && GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(zoloButtonToken);
  if (manager == this) manager = nullptr;
  if (TrainerRide::Current() == this) TrainerRide::SetCurrent(nullptr);
}

void BikeManager::Awake() {
  if (manager && manager != this) {
    engine::Log::Error("[RIDE] a second ride driver in the scene removes itself");
    gameObject()->DestroyComponent(this);
    return;
  }
  manager = this;
  RideDriver::Awake();
}

void BikeManager::OnEnable() { finishInit = false; }

void BikeManager::Start() {
  if (autoInit && sceneBuildIndex != 11) Init();
}

int64_t BikeManager::LocalNow() const { return localClock ? localClock() : RideClock::Now(); }
int64_t BikeManager::ServerNow() const { return session ? session->GetServerTime() : LocalNow(); }
IRideDevices& BikeManager::Devices() { return devices ? *devices : bridgeDevices_; }

// --- set-up -------------------------------------------------------------------------------------

void BikeManager::Init() {
  if (!routeNet) {
    engine::Log::Error("[RIDE] no road network: the ride cannot start");
    return;
  }
  // A world loaded from the asset catalogue is a downloadable map: the map scene of its own.
  if (routeNet->downloaded) sceneBuildIndex = SceneFlow::kDownloadMapScene;
  // The road network's turn table; a downloaded world keeps the loader's unless a route
  // configuration is given.
  if (sceneBuildIndex != SceneFlow::kDownloadMapScene || routeConfig) {
    std::string error;
    if (!InitRouteMatrix(*routeNet, sceneBuildIndex, connectMode, routeConfig, &error)) {
      engine::Log::Error("[RIDE] the route matrix cannot be built: " + error +
                         "; the ride cannot start");
      return;
    }
  }
  if (!session && NetworkController::manager) session = &networkSession_;
  if (useSessionGrid && NetworkController::manager) enterRoomInfo = NetworkController::manager->enterRoomInfo;
  if (connectMode == ConnectMode::Rower) {
    predefinedLines.clear();
    if (matchType == MatchType::RowerRoomMatch)
      routeNet->CreateRouteForRowing(4000);  // the rowing course
  }
  context.matchType = matchType;
  context.connectMode = connectMode;
  if (GameController::manager)
    context.breakingWind = GameController::manager->breaking_wind;  // drafting model
  context.ownUserId = user.id;
  context.removePlayer = [this](uint32_t id, bool force) { RemovePlayer(id, force); };
  context.changeMatchType = [this](MatchType m) {
    matchType = context.matchType = statsData.ctx.matchType = m;
    if (GameController::manager) GameController::manager->CurMatchType(m);
  };
  context.bikeDestroyed = [this](MBike* b) {
    if (b == primaryBike) return;
    // A rider who left was taken out of the map already (the map knows it holds the bike no
    // more), so the walk is for a bike whose object went while it was still listed.
    if (peers.Holds(b))
      for (auto it = peers.begin(); it != peers.end(); ++it)
        if (it->second == b) {
          peers.erase(it);
          break;
        }
    if (windBreakBike == b) windBreakBike = nullptr;
    CheckShouldWeBack(b);
  };
  statsData.ctx.connectMode = connectMode;
  statsData.ctx.matchType = matchType;
  statsData.ctx.user = user;
  statsData.ctx.serverTimeMs = [this] { return ServerNow(); };
  statsData.ctx.powerPhase = [this] { return Devices().GetPowerPhase(); };
  statsData.ctx.heartRateTime = [this] { return primaryBike ? primaryBike->HeartRateTime() : 0.0; };
  statsData.ctx.musicAvgHeartRate = [this] { return statsData.AvgHeartRate(false); };
  context.ownRidingTime = [this] { return statsData.ridingTime; };
  limitChecker = std::make_unique<LimitChecker>();
  limitLink = std::make_unique<LimitCheckerLink>(*limitChecker);
  statsData.ctx.limiter = limitLink.get();
  if (!bikeColl) {
    bikeCollHolder = engine::GameObject::Create("Bikes", gameObject());
    bikeColl = bikeCollHolder.get();
  }
  if (enterRoomInfo.distanceAfterCoach > 0)
    context.distanceAfterCoach = enterRoomInfo.distanceAfterCoach;
  if (GameController::manager && !zoloButtonToken)
    zoloButtonToken = GameController::manager->tinyMsgHub.Subscribe<ZoloButtonEventMsg>(
        [this](const ZoloButtonEventMsg& m) {
          CheckZoloButtonEvent(m.currentServerScene, m.buttoninfo);
        });
  Devices().RideStarting();
  if (!MakePrimaryPlayer()) return;  // a route the guider refuses: the set-up does not go on
  // Rower notifications move the own boat between the once-a-second reads: stroke rate and
  // count at once, and the stroke animation. The hooks stay harmless once this driver is gone.
  RiderRowerHooks rider;
  BikeManager* self = this;
  auto own = [self]() -> MBike* { return BikeManager::manager == self ? self->primaryBike : nullptr; };
  rider.hasBike = [own] { return own() != nullptr; };
  rider.strokeCount = [own] { return own() ? own()->strokeCount : 0; };
  rider.setStrokeRate = [own](float r) {
    if (MBike* b = own()) b->SetStrokeRate(r);
  };
  rider.setStrokeCount = [own](int n) {
    if (MBike* b = own()) b->strokeCount = n;
  };
  rider.advanceAnimation = [own](int added, float end, bool stopAtRowEnd, bool notSmooth) {
    if (MBike* b = own(); b && b->bikeController)
      b->bikeController->UpdateAnimationOfRower(added, end, stopAtRowEnd, notSmooth);
  };
  Devices().SetRiderHooks(std::move(rider));
  TrainerRide::SetCurrent(this);
  if (GameController::manager) GameController::manager->ridingEnd = false;
  finishInit = true;
}

namespace {
// Hides a bike's rider model and name tag after `frames` frames (when it still exists).
engine::Task<void> HideAfterFrames(BikeManager* driver, uint32_t id, int frames) {
  co_await engine::WaitFrames{frames};
  if (BikeManager::manager != driver) co_return;
  if (MBike* b = driver->GetPlayerById(id)) b->HideModel();
}
}  // namespace

bool BikeManager::MakePrimaryPlayer() {
  primaryBike = MBike::Create(bikeColl, routeNet, sharedContext, user.id, "Player");
  primaryBike->hasUserInfo = true;
  primaryBike->userInfo = user;
  primaryBike->Muser = user.weight > 0 ? user.weight : primaryBike->Muser;
  primaryBike->bikeController->speed = 0;
  primaryBike->bikeController->nickname = user.nickname;
  targetBikeID = user.id;
  if (!ConfigureRoute(primaryBike->bikeController)) return false;
  primaryBike->InitDrivingParameter();
  primaryBike->AdjustBikePosition();
  // The record starts now, or in events and rooms at the race start (unless re-entering one).
  auto hideOwnAfter = [this](int frames) {
    engine::StartRoutine(HideAfterFrames(this, primaryBike->bikeID, frames),
                         gameObject()->Handle());
  };
  switch (matchType) {
    case MatchType::Match:
    case MatchType::TeamWorkout:
      if (reConnect) StartFitRecord();
      break;
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
      if (reConnect) StartFitRecord();
      if (!isRoomParticipant) hideOwnAfter(5);
      break;
    case MatchType::RowerRoomMatch:
      if (reConnect) StartFitRecord();
      if (!isRoomParticipant) hideOwnAfter(4);
      break;
    default:
      StartFitRecord();
      break;
  }
  // The trainer control loop (grade, target power) starts with the bike.
  if (GameController::manager)
    if (auto* slopes = GameController::manager->Get<SlopeTransMan>())
      slopes->SetGradeAndTargetPowerThreadOn();
  // A spectator's own bike is there but not seen.
  if ((matchType == MatchType::Match || matchType == MatchType::Competition) && context.spectator)
    hideOwnAfter(5);
  engine::StartDetached(LoadNumberCard(user.id, primaryBike->bikeController));
  return true;
}

engine::Task<void> BikeManager::LoadNumberCard(uint32_t uid, FixRouteControl* fc) {
  if (!fc || (matchType != MatchType::Match && matchType != MatchType::Competition)) co_return;
  auto* controller = fc->gameObject()->GetComponentInChildren<NumberCardController>(true);
  if (!controller) {
    engine::Log::Error("NumberCardController is null");
    co_return;
  }
  if (auto card = hooks.numberCard ? hooks.numberCard(uid) : std::nullopt) {
    controller->LoadNumberCard(*card);
    co_return;
  }
  if (!hooks.requestNumberCards) {
    engine::Log::Error("NumberCard is null");
    co_return;
  }
  // The bike may be gone by the time the cards arrive.
  std::weak_ptr<engine::GameObject> alive = controller->gameObject()->Handle();
  auto lookup = hooks.numberCard;
  hooks.requestNumberCards([alive, controller, lookup, uid] {
    if (alive.expired()) return;
    if (auto card = lookup ? lookup(uid) : std::nullopt) controller->LoadNumberCard(*card);
    else engine::Log::Error("NumberCard is null");
  });
}

std::vector<bool> BikeManager::MusicPattern() {
  static const bool once[14] = {true, true, true, true, true, true, false, true, false, true, false, true, false, true};
  std::vector<bool> out;
  for (int r = 0; r < 10; ++r) out.insert(out.end(), std::begin(once), std::end(once));
  return out;
}

std::vector<bool> BikeManager::GetRouteDirs() const {
  switch (matchType) {
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout: {
      std::vector<bool> out;
      for (int r = 0; r < 10; ++r) out.insert(out.end(), routeDirs.begin(), routeDirs.end());
      return out;
    }
    case MatchType::MusicMatch: return MusicPattern();
    case MatchType::MusicWorkout: return routeDirs.empty() ? MusicPattern() : routeDirs;
    case MatchType::Competition:
    case MatchType::FitRoute: return routeDirs.empty() ? std::vector<bool>{true} : routeDirs;
    default: return routeDirs;
  }
}

bool BikeManager::ConfigureRoute(FixRouteControl* fc) {
  MBike* bike = fc->selfBike;
  bool firstDir = true;
  std::string error;
  if (predefinedLines.empty()) {
    // No route: road 1 forward, a guider without lines or directions.
    predefinedLines = {1};
    bike->routeGuider->Init(bike, std::nullopt, std::nullopt, &error);
  } else {
    const std::vector<bool> dirs = GetRouteDirs();
    firstDir = dirs.empty() ? true : dirs.front();
    if (!bike->routeGuider->Init(bike, predefinedLines,
                                 dirs.empty() ? std::nullopt : std::optional(dirs), &error)) {
      engine::Log::Error("[RIDE] route guider: " + error + "; the ride cannot start");
      return false;
    }
  }
  float offset = 0;
  startDistance = GetStartDistance(predefinedLines.front(), firstDir, enterRoomInfo.row, enterRoomInfo.space,
                                   enterRoomInfo.position, offset);
  fc->startDistance = startDistance;
  startOffset = matchType == MatchType::RowerRoomMatch ? GetStartOffset(user.id) : offset;
  fc->SetStartOffset(startOffset);
  fc->direction = firstDir;
  fc->ResetPosition(false, predefinedLines.front(), true);
  return true;
}

float BikeManager::GetStartDistance(int curRouteId, bool curRouteDir, int row, float space, int pos, float& offset) {
  offset = 0;
  bool grid = row > 0;  // no grid: one file on the road line
  int ri = grid ? pos / row : pos;
  int ci = grid ? pos % row : 0;
  float band = sceneBuildIndex == 7 ? 2.0f : 4.0f;
  float w = grid ? band / static_cast<float>(row) : 0;
  float g = space / 2 + static_cast<float>(ri) * space;
  CatmullRomSpline* road = routeNet ? routeNet->GetRouteById(curRouteId) : nullptr;
  float L = road ? road->totalDistance() : 0;
  if (grid) offset = curRouteDir ? w / 2 + w * static_cast<float>(ci) : -(w / 2 + w * static_cast<float>(ci));
  float S = modeStartDistance.value_or(0);
  switch (matchType) {
    case MatchType::Match:
    case MatchType::DateRidingMatch:
      overDistance = g;
      return curRouteDir ? S - g : S + g;
    case MatchType::Competition: return S;
    case MatchType::MusicMatch: return curRouteDir ? std::floor(S) - g : L - g + std::floor(S);
    case MatchType::RowerRoomMatch: offset = 0; return 0;
    case MatchType::ExploreFreeRide:  // from a place on the road (the last ride's end) or the grid
      if (modeStartDistance) return curRouteDir ? S : L - S;
      return curRouteDir ? g : L - g;
    default: return curRouteDir ? g : L - g;
  }
}

float BikeManager::GetStartOffset(uint32_t id) const {
  if (matchType != MatchType::RowerRoomMatch) return 0;
  const std::map<int32_t, int32_t>* lanes = &rowerLanes;
  if (lanes->empty() && NetworkController::manager) lanes = &NetworkController::manager->playerRowRoomRoadDic;
  auto it = lanes->find(static_cast<int32_t>(id));
  int n = it == lanes->end() ? 1 : it->second;
  return static_cast<float>(n) * 13.5f + 8.0f;
}

void BikeManager::StartFitRecord() {
  if (GameController* gc = GameController::manager) {  // the last ride's result texts go
    gc->FreeRideResult.clear();
    gc->CompetitionResult.clear();
    gc->RowRoomMatchResult.clear();
    gc->MatchResult.clear();
  }
  if (record) record->StartRecord(LocalNow());
  // Samples are stamped in whole seconds from the record's start: the sampling timer is set to
  // fall in the middle of each of those seconds, so a frame's rounding of the clock (or a frame
  // longer than the others) never puts two samples in one second and none in the next.
  stateCountDown = stateTimer / 2;
}

// --- the frame and fixed steps --------------------------------------------------------------------

void BikeManager::FixedUpdate() {
  bikeLocalTimestamp = LocalNow();
  bikeServerTimeStamp = ServerNow();
  context.bikeLocalTimestamp = bikeLocalTimestamp;
  context.bikeServerTimeStamp = bikeServerTimeStamp;
}

void BikeManager::Update() {
  if (!finishInit || !primaryBike) return;
  float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  Devices().RideFrame();
  context.steeringByHand = Devices().SteeringByHand();
  if (primaryBike->routeGuider && primaryBike->routeGuider->NeedSetToNextRoute()) primaryBike->routeGuider->ConfigNextRoute();

  stateCountDown += dt;
  if (stateCountDown >= stateTimer) {
    GatherRecord();
    stateCountDown -= stateTimer;
  }
  if (primaryBike->Speed() > 0.01f && startRidingTime == 0) SetRacingModeStart();

  paceTimer += dt;
  if (paceTimer >= 1) {
    paceTimer -= 1;
    StepFarPeers(dt);
  }

  guideTimer += dt;
  if (guideTimer >= 1) {
    guideTimer -= 1;
    if (windBreakBike) AdjustPeerPlayer(GetWindbreakMessage());
    if (musicGuidesRunning) SimulateMusicWorkoutGuideBike();
  }

  if (aiManager && matchType != MatchType::Match && matchType != MatchType::DateRidingMatch &&
      matchType != MatchType::DateRidingWorkout && matchType != MatchType::RowerRoomMatch &&
      (!frameRateStatus || frameRateStatus() == 2))
    aiManager->UpdateState(dt);
  ConfigBikeSwingAngel();
}

void BikeManager::ConfigBikeSwingAngel() {
  if (!primaryBike) return;
  MBike& b = *primaryBike;
  int thirdType = 0, direction = 0;
  double angle = 0;
  if (!Devices().GetSwing(thirdType, direction, angle)) {
    b.deviceThirdType = 0;
    b.swingDirection = 0;
    b.swingAngel = 0;
    return;
  }
  b.deviceThirdType = thirdType;
  b.swingDirection = direction;
  b.swingAngel = angle;
  if (b.swingDirection != 0) {
    if (b.bikeStatus) b.bikeStatus->SetOffsetManual(b.swingDirection);
    b.swingDirection = 0;
  }
}

void BikeManager::CaclulateVornaEcoTime(float power) {
  if (connectedVornaEco) return;
  if (power > 0 && Devices().IsShowCyclingAnalysis()) {
    if (++vornaEcoTotalTimer > caclulateVornaEcoTotalTime) {
      connectedVornaEco = true;
      engine::Log::Info("[RIDE] ridden on the eco trainer");
      if (hooks.storeManifest) hooks.storeManifest();
    }
  } else {
    vornaEcoTotalTimer = 0;
  }
}

// The publishing tick runs after every bike has moved in this frame: the state then carries the
// place the bike has reached at the stamp it is published with, and the motion of the next
// frames goes on from there (a state built before the move would hold the place of the frame
// before under this frame's stamp, and the bike would lose that frame of travel each second).
void BikeManager::LateUpdate() {
  if (!finishInit || !primaryBike) return;
  float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  publishStatusCount += dt;
  if (disablePublish) {
    if (!primaryBike->isTurning) {
      disablePublish = false;
      publishStatusCount = -1;
    }
  } else if (publishStatusCount >= 1) {
    publishStatusCount -= 1;
    if (hooks.replaying && hooks.replaying()) return;  // the replay feeds the own bike
    ConfigureMainPlayer();
    SendDataToIrakeDevice();
    if (hooks.stateSent) hooks.stateSent();
  }
}

void BikeManager::GatherRecord() {
  MBike& b = *primaryBike;
  // Before the start of an event or room the statistics get a sample; the record nothing.
  const bool preStartMode = matchType == MatchType::TeamWorkout ||
                            matchType == MatchType::MusicTeam || matchType == MatchType::Match ||
                            matchType == MatchType::DateRidingMatch ||
                            matchType == MatchType::DateRidingWorkout;
  if (hooks.replaying && hooks.replaying()) return;  // replayed seconds are no riding
  if (preStartMode && hooks.preStart && hooks.preStart())
    statsData.AddOne(b.Power(), b.Speed(), b.Cadence(), b.HeartRate(), b.AccumulateDistance(),
                     b.CurrentElevation(), LocalNow(), false, GetRidingTime(), 0, 0, {});
  // A paused class score stops the sampling.
  const bool classMode = matchType == MatchType::MusicWorkout ||
                         matchType == MatchType::RowMusicWorkout ||
                         matchType == MatchType::MusicTeam || matchType == MatchType::MusicMatch;
  // The class is scored once a second, paused or not (paused seconds count as stops).
  if (hooks.scoreTick) hooks.scoreTick();
  if (classMode && context.scoringPaused) return;
  // Samples follow the record stream; a ride without record hooks keeps its statistics only.
  if (record && !record->DuringRecording()) return;
  int64_t t = LocalNow();
  int rt = GetRidingTime();
  // Workouts: the largest riding time (team workouts once the coach is found).
  if (matchType == MatchType::Workout ||
      ((matchType == MatchType::TeamWorkout || matchType == MatchType::DateRidingWorkout) &&
       context.coachBike))
    lastRidingTime = std::max(lastRidingTime, rt);
  if (IsWorkoutWithLaps(matchType) && workout && !workout->isFinish) {
    if (workout->stepEnd) {
      workout->stepEnd = false;
      WriteLapEnd(LocalNow());
    }
    if (workout->stepStart) {
      workout->stepStart = false;
      statsData.StartLap(t);
      if (record) record->WriteLapStart(t);
    }
  }
  statsData.AddOne(b.Power(), b.Speed(), b.Cadence(), b.HeartRate(), b.AccumulateDistance(), b.CurrentElevation(), t,
                   false, rt, b.strokeRate(), b.strokeCount, Devices().GetPowerData());
  statsData.CalculatecEnergy(b.ElectricEnergy(), static_cast<ElectricEnergyStatus>(b.ElectricEnergyStatus()), b.Power());
  RideRecordSample s;
  s.time = t;
  s.power = b.Power();
  s.speed = b.Speed();
  s.cadence = connectMode == ConnectMode::Rower ? b.strokeRate() : b.Cadence();
  s.heartRate = b.HeartRate();
  s.distance = b.AccumulateDistance();
  s.elevation = b.CurrentElevation();
  s.slope = b.CurrentSlope();
  s.x = b.bikeController->target_pos.x;
  s.z = b.bikeController->target_pos.z;
  s.roadId = RoadId();
  s.direction = b.Direction();
  s.currentDistance = b.CurrentDistance();
  s.ridingTime = rt;
  s.electricEnergy = b.ElectricEnergy();
  s.electricEnergyStatus = b.ElectricEnergyStatus();
  s.dualPower = Devices().SlotDevice(BLEType::Power);
  s.dualFec = Devices().SlotDevice(BLEType::Fec);
  if (record) record->WriteSample(s);
  WriteZoloGearData();
}

void BikeManager::WriteZoloGearData() {
  // The device layer keeps a change marked until a recording takes it.
  Devices().WriteZoloGearData();
}

void BikeManager::CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene,
                                       const ButtonEventData& event) {
  if (!primaryBike || !primaryBike->bikeStatus) return;
  const int fn = ZOLOStatus::ZoloButtonClick(scene, event);
  if (fn == 7) {  // LaneChangeRight
    engine::Log::Info("LaneChangeRight");
    primaryBike->bikeStatus->SetOffsetManual(2);
  } else if (fn == 6) {  // LaneChangeLeft
    engine::Log::Info("LaneChangeLeft");
    primaryBike->bikeStatus->SetOffsetManual(1);
  }
}

// The ride facts the bikes read, refreshed on every publishing tick from the devices, the root
// and the nearby list.
void BikeManager::FillRideFacts() {
  IRideDevices& d = Devices();
  context.irakeS01 = d.IsIrakeS01();
  context.steeringByHand = context.irakeS01 || d.HasSmartShifter();
  context.trainerModelId = d.TrainerModelId();
  context.trainerWheelSpeed = d.TrainerWheelSpeed();
  if (GameController::manager) context.ergOn = GameController::manager->ErgOn();
  context.hasNearbyList = nearByDatas.has_value();
  context.nearbyPositions.clear();
  if (nearByDatas)
    for (const auto& p : nearByDatas->positions()) context.nearbyPositions.push_back(p.id());
  context.nearbyPlayerCount = static_cast<int>(context.nearbyPositions.size());
  if (stableCountSource) context.stableCount = stableCountSource();
}

void BikeManager::ConfigureMainPlayer() {
  FillRideFacts();
  if (session && !startedPublish) session->AdjustLocalTime();
  startedPublish = true;
  // The server time of the last fixed step: the clock the bikes' motion ran on this frame.
  int64_t serverTime = bikeServerTimeStamp != 0 ? bikeServerTimeStamp : ServerNow();
  if (session && session->GetServerTimeDiff(serverTime) > 100) {
    session->AdjustLocalTime();
    serverTime = ServerNow();
  }
  ConfigureBikeData();
  primaryBike->UpdateAccAndSpeed();
  SendRidingMsgToServer(serverTime);
  // The bikes as they stand now, in a list kept from second to second.
  std::vector<MBike*>& snapshot = adjustList_;
  snapshot.clear();
  for (const auto& [id, b] : peers.flat()) snapshot.push_back(b);
  for (MBike* b : snapshot) b->AdjustBikePosition();
  primaryBike->AdjustBikePosition();
  ObserverWindBreak();
}

void BikeManager::ObserverWindBreak() {
  if (connectMode == ConnectMode::Rower || !context.spectator) return;
  for (auto& [id, b] : peers) b->windBreakPanelShown = false;
  const int view = cameraView ? cameraView() : -1;
  const bool active = view == 5 && context.spectator && context.breakingWind == 1;
  engine::Log::Warning("[RIDE] spectator drafting: view " + std::to_string(view) + ", spectator " +
                       std::to_string(context.spectator) + ", model " +
                       std::to_string(context.breakingWind) + ", active " + std::to_string(active));
  auto publish = [this](bool show) {
    _lastButtonState = show;
    ShowOBwindBreakButtonMessage m;
    m.show = show;
    if (GameController::manager) GameController::manager->tinyMsgHub.Publish(m);
  };
  if (!active) {
    if (_lastButtonState) publish(false);
    return;
  }
  bool show = false;
  for (auto& [lane, group] : calculateDragObserver.CalWindAffectByObserver(GetFocusPlayer())) {
    if (group.size() <= 1) continue;
    for (auto& [bike, factor] : group) {
      if (!bike) continue;
      bike->windBreakPanelShown = true;
      bike->windBreakPanelRatio = factor;
      show = true;
    }
  }
  if (show != _lastButtonState) publish(show);
}

void BikeManager::ConfigureBikeData() {
  MBike& b = *primaryBike;
  IRideDevices& d = Devices();
  // Coach auto-riding: a coach or narrator of a team workout with the switch on rides the
  // workout's target power (100 W when it has none).
  auto coachPower = [&](int p) {
    const bool autoRiding =
        aiRiding.value_or(GameController::manager && GameController::manager->aiRiding);
    if ((matchType == MatchType::TeamWorkout || matchType == MatchType::DateRidingWorkout) &&
        autoRiding && context.isCoach)
      return context.targetPower > 0 ? static_cast<int>(context.targetPower) : 100;
    return p;
  };
  if (!from_device) {
    // Keyboard test input: each value moves from the bike's current one by the keys held.
    auto held = [&](char k) { return keyHeld && keyHeld(k); };
    std::uniform_int_distribution<int> r50(50, 99), r60(60, 79);
    int power = static_cast<int>(b.Power());
    if (held('q'))
      power += 50;
    else if (held('w'))
      power -= 50;
    float heart = b.HeartRate(), cadence = b.Cadence();
    int energy = b.electricEnergy, strokes = b.strokeCount;
    if (held('h'))
      heart += 5, energy += 5;
    else if (held('j'))
      heart -= 5, energy -= 5;
    else if (held('k'))
      heart = static_cast<float>(r50(context.random)), energy = r50(context.random);
    if (held('t'))
      cadence += 5, strokes += 45;
    else if (held('y'))
      cadence -= 5, strokes -= 45;
    else {
      if (held('u')) cadence = static_cast<float>(r60(context.random));
      if (held('i')) strokes = r60(context.random);
    }
    power = coachPower(power);
    b.SetHeartRate(heart);
    b.SetPower(statsData.CheckPowerLimit(static_cast<float>(power)));
    b.SetCadence(cadence);
    b.electricEnergy = energy;
    b.strokeCount = strokes;
  } else {
    int power = GetPowerFromDevice();
    CaclulateVornaEcoTime(static_cast<float>(power));
    power = coachPower(power);
    float heart = d.GetHeartRate();
    if (heart < 255) b.SetHeartRate(heart);
    if (!d.IsNetDevice()) b.SetPower(statsData.CheckPowerLimit(static_cast<float>(power)));
    float cadence = d.GetCadence();
    if (cadence < 255) b.SetCadence(cadence);
    float strokeRate = 0;
    int strokes = 0;
    if (connectMode == ConnectMode::Rower && d.GetStrokes(strokeRate, strokes)) {
      b.SetStrokeRate(strokeRate);
      b.strokeCount = strokes;
    }
    b.electricEnergy = d.GetElectricEnergy();
    b.electricEnergyStatus = d.GetElectricEnergyStatus();
  }
  if (IsMusicClass(matchType))
    b.calorie = std::round(statsData.GetMusicTrainingCalorie() * 100);
  else if (matchType == MatchType::RowerRoomMatch)
    b.calorie = std::round(statsData.calorie * 100);
}

int BikeManager::GetPowerFromDevice() {
  IRideDevices& d = Devices();
  switch (connectMode) {
    case ConnectMode::SpinningBike:
      if (d.SpinningBikeReportsPower()) return d.GetPower();
      return static_cast<int>(MBike::CalculatePowerByCadence(d.GetCadence()));
    case ConnectMode::Rower: return d.GetPower();
    default: break;
  }
  switch (static_cast<BLEType>(d.DefaultPowerSlot())) {
    case BLEType::Fec:
    case BLEType::Power: return d.GetPower();
    case BLEType::Speed: return static_cast<int>(statsData.CalculatePowerBySpeed(d.GetSpeed()));
    case BLEType::Cadence: return static_cast<int>(MBike::CalculatePowerByCadence(d.GetCadence()));
    default: return 0;
  }
}

int BikeManager::GetRidingTime() const {
  if (!primaryBike) return 0;
  const FixRouteControl* c = primaryBike->bikeController;
  if (matchType == MatchType::TeamWorkout || matchType == MatchType::MusicTeam ||
      matchType == MatchType::DateRidingWorkout || matchType == MatchType::MusicMatch) {
    if (!sessionStartAt) return 0;
    return static_cast<int>(std::max<int64_t>(0, ServerNow() / 1000 - *sessionStartAt));
  }
  if (matchType == MatchType::MusicWorkout) return static_cast<int>(c->cadenceRidingTime);
  if (matchType == MatchType::RowMusicWorkout) return static_cast<int>(c->strokeRateRidingTime);
  return c->powerRidingTime;
}

void BikeManager::SetRacingModeStart(int64_t) {
  startRidingTime = ServerNow();
  statsData.ctx.startRidingTime = startRidingTime;
  engine::Log::Info("[RIDE] ride clock starts at " + std::to_string(startRidingTime));
  if (spawnBots && IsFreeRideMode(matchType) && !aiManager) aiManager = std::make_unique<AIManager>(this, 120.0f, 1.0f, 4);
}

void BikeManager::SendDataToIrakeDevice() {
  if (!primaryBike) return;
  double speedKmh = std::round(primaryBike->Speed() * 3.6 * 100) / 100;
  double cal = std::round(statsData.GetMusicTrainingCalorie() * 10) / 10;
  double seconds = statsData.ctx.lastRacingTime;
  if (startRidingTime != 0) seconds += static_cast<double>(ServerNow() - startRidingTime) / 1000;
  Devices().SendRideData(speedKmh, statsData.AccumulateDistance(), cal, seconds);
}

void BikeManager::UnLockSpeed() {
  if (!primaryBike) return;
  switch (matchType) {
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
    case MatchType::RowerRoomMatch:
    case MatchType::MusicMatch:
      if (!sessionStartAt || ServerNow() - *sessionStartAt * 1000 < 0) return;
      break;
    default: break;
  }
  primaryBike->UnlockSpeed();
}

float BikeManager::GetCurrentSlope() {
  if (!primaryBike) return 0;
  float g = primaryBike->CurrentSlopeForCal();
  if (lastSlopeSended <= 15) g = g < lastSlopeSended ? std::max(lastSlopeSended - 1, g) : std::min(lastSlopeSended + 1, g);
  lastSlopeSended = g;
  return g;
}

void BikeManager::EndLap() {
  if (!IsWorkoutWithLaps(matchType) || (workout && workout->isFinish)) return;
  if (workout) workout->stepEnd = false;
  WriteLapEnd(LocalNow());
}

void BikeManager::WriteLapEnd(int64_t t) {
  statsData.EndLap(t);
  if (!record || !record->DuringRecording()) return;
  RideRecordTotals lap;
  lap.time = t;
  lap.lapTime = statsData.LapTotalTime();
  lap.totalElevation = statsData.totalElevation;
  lap.totalDrop = statsData.LapDrop();
  lap.distance = statsData.LapAccumulateDistance();
  lap.ridingTime = statsData.LapRidingTime();
  lap.calories = statsData.LapCalerie();
  lap.maxPower = statsData.LapMaxPower();
  lap.maxSpeed = statsData.LapMaxSpeed();
  lap.maxCadence = statsData.LapMaxCadence();
  lap.maxHeart = statsData.LapMaxHeartRate();
  lap.avgPower = statsData.AvgPower(true);
  lap.avgCadence = statsData.AvgCadence(true);
  lap.avgHeart = statsData.AvgHeartRate(true);
  record->WriteLapEnd(lap);
}

void BikeManager::FinishFitWritting() {
  if (!record || !record->DuringRecording() || !primaryBike) return;
  RideRecordTotals r;
  bool rower = connectMode == ConnectMode::Rower;
  r.avgPower = statsData.AvgPower(false);
  r.avgSpeed = statsData.AvgSpeed(false);
  r.avgHeart = statsData.AvgHeartRate(false);
  r.avgCadence = rower ? statsData.AvgStrokeRate() : statsData.AvgCadence(false);
  r.calories = statsData.calorie;
  r.time = LocalNow();
  r.totalStrokes = primaryBike->strokeCount;
  r.maxCadence = rower ? statsData.maxStrokeRate : statsData.maxCadence;
  EndLap();
  r.totalElevation = statsData.totalElevation;
  r.distance = primaryBike->AccumulateDistance();
  r.ridingTime = statsData.ridingTime;
  r.maxPower = statsData.maxPower;
  r.maxSpeed = statsData.maxSpeed;
  r.maxHeart = statsData.maxHeart;
  record->Finish(r);
}

// --- rider state ----------------------------------------------------------------------------------

proto::MsgRidingState& BikeManager::NewMsgRidingState(uint32_t bikeID) {
  proto::MsgRidingState& m = msgSendDict[bikeID];
  MBike* b = GetPlayerById(bikeID);
  proto::Clear(m);
  if (!b) return m;
  m.set_id(bikeID);
  m.set_power(static_cast<uint32_t>(std::max(0.0f, b->Power())));
  proto::SetSpeed(m, b->Speed());
  proto::SetAccelaration(m, b->Acceleration());
  proto::SetDistance(m, b->CurrentDistance());
  proto::SetOffset(m, b->Offset());
  const CatumRomTracker* t = b->Tracker();
  int road = t && t->route ? t->route->id : 0;
  auto next = b->GetNextRoute(road, b->Direction());
  proto::SetRoadInfo(m, road, b->Direction() ? 1 : 0, next.first, next.second ? 1 : 0);
  m.set_elevation(0);
  proto::SetServerTime(m, ServerNow());
  double rideTime = primaryBike
                        ? (IsMusicClass(matchType) ? primaryBike->CadenceRidingTime()
                                                   : static_cast<double>(primaryBike->RidingTime()))
                        : 0;
  m.set_ridingtime(static_cast<uint32_t>(std::max(0.0, rideTime)));
  float total = b->AccumulateDistance();
  if (IsMusicClass(matchType) || matchType == MatchType::MusicFreeRide) total = static_cast<float>(context.stableCount);
  else if (context.IsTeamWorkout() && b == primaryBike)
    total += activityStartDistance;
  m.set_totaldistance(static_cast<uint32_t>(std::max(0.0f, total)));
  proto::SetEquipInfo(m, b->userInfo, equipCatalogue);
  m.set_symbol(0);
  proto::MsgPosition* pos = m.mutable_position();
  // The map type of the ride's scene: the default map -5000, a downloadable map +4000, others
  // +2000.
  const TargetSceneMapType mapType = SceneFlow::SceneMapTypeOf(sceneBuildIndex);
  const int32_t mapOffset = mapType == TargetSceneMapType::DefaultMap ? -5000
                            : mapType == TargetSceneMapType::ZudAd    ? 4000
                                                                      : 2000;
  Vector3 p = b->bikeController ? b->bikeController->target_pos : Vector3{};
  pos->set_x(static_cast<uint32_t>(static_cast<int64_t>(p.x) + mapOffset));
  pos->set_z(static_cast<uint32_t>(static_cast<int64_t>(p.z) + mapOffset));
  // A series race on a real-world route: the point index and the part of its segment.
  if (matchType == MatchType::Competition && context.seriesEventIsFitLine && fitLinePoint) {
    auto [index, ratio] = fitLinePoint();
    pos->set_x(static_cast<uint32_t>(std::max(0, index)));
    pos->set_z(static_cast<uint32_t>(std::max(0.0f, ratio * 10000)));
  }
  m.set_rid(session ? session->RoomId() : 0);
  m.set_cadence(static_cast<uint32_t>(matchType == MatchType::RowerRoomMatch ? b->strokeRate() : b->Cadence()));
  m.set_heartrate(static_cast<uint32_t>(b->HeartRate()));
  m.set_posture(b->Posture());
  proto::SetLimitStatus(m, false);
  proto::SetLockingSpeed(m, b->lockSpeed);
  if ((matchType == MatchType::DateRidingMatch || matchType == MatchType::DateRidingWorkout) &&
      context.isRoomParticipant && !context.isRoomParticipant(bikeID))
    proto::SetZeroSpeed(m, true);
  if (matchType == MatchType::RowerRoomMatch && context.isRowerRoomParticipant && !context.isRowerRoomParticipant(bikeID))
    proto::SetZeroSpeed(m, true);
  if ((matchType == MatchType::Match || matchType == MatchType::Competition) && context.spectator)
    proto::SetZeroSpeed(m, true);
  m.set_watchingid(0);
  if (IsMusicClass(matchType)) m.set_cal(static_cast<uint32_t>(std::lround(statsData.GetMusicTrainingCalorie() * 100)));
  else if (matchType == MatchType::RowerRoomMatch) m.set_cal(static_cast<uint32_t>(std::lround(statsData.calorie * 100)));
  else m.clear_cal();
  return m;
}

void BikeManager::SendRidingMsgToServer(int64_t serverTime) {
  proto::MsgRidingState& m = NewMsgRidingState(primaryBike->bikeID);
  m.set_id(user.id);
  if (matchType == MatchType::RowerRoomMatch)
    m.set_elevation(static_cast<uint32_t>(std::max(0, primaryBike->strokeCount)));
  else if (IsMusicClass(matchType) || matchType == MatchType::MusicFreeRide)
    m.set_elevation(musicScore ? static_cast<uint32_t>(std::max(0, musicScore()))
                               : 0);  // the class score
  else
    m.set_elevation(static_cast<uint32_t>(std::max(0.0f, statsData.totalElevation)));
  proto::SetServerTime(m, serverTime);
  proto::SetLimitStatus(m,
                        limitChecker && (limitChecker->LimitSelf() || limitChecker->isLockStatus));
  // The mode and the id of the content ridden (event, line, class, room).
  const auto& activity = Util::CurrentActivitySource();
  const int mode = static_cast<int>(matchType);
  m.set_symbol(
      Util::GetSymbol(mode, activity.selectedContentId ? activity.selectedContentId(mode) : 0));
  proto::SetEquipInfo(m, user, equipCatalogue);
  if (setEquipment) proto::ParseAndSetEquipInfo(m, user, true, setEquipment);
  m.set_watchingid(targetBikeID);
  m.set_device(Devices().GetDeviceType());
  primaryBike->PushBikeStatus(m);
  if (matchType == MatchType::FreeRow || matchType == MatchType::RowMusicWorkout) return;
  if (session && session->PublishStatus(m)) ++publishedCount;
  if (hooks.ownStatePublished) hooks.ownStatePublished(m);
}

// --- peers ----------------------------------------------------------------------------------------

MBike* BikeManager::GetPlayerById(uint32_t id) const {
  if (primaryBike && primaryBike->bikeID == id) return primaryBike;
  return peers.Get(id);
}

void BikeManager::OnRidingState(const proto::MsgRidingState& msg) {
  if (!startedPublish || !primaryBike) return;
  if (msg.id() == user.id) {
    primaryBike->ConfirmStatus(msg);
    return;
  }
  if (hooks.replaying && hooks.replaying()) return;  // the replay moves the bikes now
  if (hooks.peerStateArrived) hooks.peerStateArrived(msg.id());
  if (hooks.peerStateReceived) hooks.peerStateReceived(msg);
  AdjustPeerPlayer(msg);
}

// Asked of every peer at each beat: inline in the beat's loop.
inline bool BikeManager::MayMoveBySecond(const MBike& b) const {
  const uint32_t id = b.bikeID;
  if (&b == primaryBike || &b == FocusBike() || &b == windBreakBike || &b == context.coachBike) return false;
  if (id <= 999 || IsRobot(id) || id == kMatchGuideId || id == kMusicGuideId) return false;
  if (b.shouldTurn || b.isTurning || !b.bikeController || !b.bikeController->isSet) return false;
  // A series race on a real-world route moves its bikes by the route's points every frame.
  return !(matchType == MatchType::Competition && context.seriesEventIsFitLine);
}

void BikeManager::StepFarPeers(float frameDt) {
  farBeat.WakeAll();
  MBike* centre = FocusBike();
  if (!centre || !centre->bikeController || perFrameMeters <= 0) return;
  const Vector3 at = centre->bikeController->target_pos;
  const double now = engine::MainLoop::Get().Time();
  // The bikes as they stand now (the list of the last beat while the map has not changed since
  // it was made). A bike's step may remove bikes (its own or, through the ride, others), so each
  // is looked up again before it is used, but only once the map has changed since this list was
  // made: while its version stays, every bike listed is still there, the same.
  if (!farListMade_ || farListVersion_ != peers.version()) {
    farList_.clear();
    for (const auto& [id, b] : peers) farList_.emplace_back(id, b);
    farListVersion_ = peers.version();
    farListMade_ = true;
  }
  // Once it has, each listed id is looked up in the map's index.
  const uint64_t seen = peers.version();
  auto stillThere = [&](uint32_t id, MBike*& bike) {
    if (peers.version() == seen) return true;
    const auto it = peers.find(id);
    if (it == peers.end()) return false;
    bike = it->second;
    return true;
  };
  const size_t count = farList_.size();
  for (size_t i = 0; i < count; ++i) {
    // A far bike's memory has gone cold since the last beat: while this bike moves, the next
    // ones' are asked for, in three steps of one bike each (the bike's fields, then its motion's
    // fields found through them, then what the motion reaches through those), each step's
    // pointers read from lines asked for a bike earlier. Only while every listed bike is there.
    if (peers.version() == seen) {
      if (i + 3 < count) MBike::PrefetchHot(farList_[i + 3].second);
      if (i + 2 < count)
        if (const FixRouteControl* next = farList_[i + 2].second->bikeController) next->PrefetchSelf();
      if (i + 1 < count)
        if (const FixRouteControl* next = farList_[i + 1].second->bikeController) next->PrefetchStep();
    }
    const auto [id, listed] = farList_[i];
    MBike* b = listed;
    if (!stillThere(id, b)) continue;
    FixRouteControl* c = b->bikeController;
    if (!c) continue;
    if (b->movesBySecond && b->SilentPastLimit()) {
      b->CheckExpiry();  // its fixed steps leave it to the beat
      if (MBike* same = b; !stillThere(id, same)) continue;
    }
    // The pace is chosen by where the bike stood at the end of the last frame (a far bike: at
    // the last beat), so that the choice never depends on the order the bikes are looked at.
    const Vector3 p = c->target_pos;
    const float dx = p.x - at.x, dz = p.z - at.z;
    const float d2 = dx * dx + dz * dz;
    const bool mayRest = MayMoveBySecond(*b);
    const bool far = mayRest && (d2 > perFrameMeters * perFrameMeters ||
                                 (d2 > unseenPerFrameMeters * unseenPerFrameMeters && hooks.inView && !hooks.inView(p)));
    // A peer moved every frame that may rest: its heading and lean are turned for pictures, and
    // at each beat (the box the camera keeps out of, its map marker's arrow, turned at least once
    // a second when no picture is made).
    if (c->headingForPictures) c->CatchUpHeading();
    c->headingForPictures = mayRest && !far;
    if (!far && !b->movesBySecond) continue;
    // A far bike moves up to now here, a bike coming near up to the frame before (its own
    // update moves it through this frame); its place follows from its latest state, and the
    // step may find that state unusable and remove the bike.
    const double upTo = far ? now : now - frameDt;
    const double from = b->movesBySecond ? b->movedAt : now - frameDt;
    if (upTo > from) c->Step(static_cast<float>(upTo - from));
    if (MBike* same = b; !stillThere(id, same)) continue;
    b->movedAt = now;
    if (far == b->movesBySecond) continue;
    b->movesBySecond = far;
    // Its fixed steps leave its expiry to the beat meanwhile.
    if (far) b->Rest();
    else b->Wake();
    c->SetEnabled(!far);
    if (b->bikeStatus) b->bikeStatus->SetEnabled(!far);
    if (hooks.peerPace) hooks.peerPace(*b, far);
  }
}

void BikeManager::AdjustPeerPlayer(const proto::MsgRidingState& status) {
  MBike* bike = GetPlayerById(status.id());
  if (!bike) {
    // The record is made where it is kept (a record holds a score of strings and a map, and a
    // crowd's riders come near by the thousand): no record is moved on its way here.
    using Record = std::optional<sync_messages::UserInfo>;
    Record info = findUser ? findUser(status.id()) : Record();
    if (!info && status.id() <= 999) info = MakeAFictitiousUserInfo(status.id());
    if (!info) {
      if (findUser) {  // a later state makes the bike once the profile is known
        if (NetworkController::manager) NetworkController::manager->RequestUserProfile({status.id()});
        return;
      }
      info = sync_messages::UserInfo{};
      info->id = status.id();
    }
    // While the frame rate is too low no new rider is shown; while it is low, at most
    // peerCountAtMost of them (existing bikes go on being updated).
    if (frameRateStatus) {
      const int fps = frameRateStatus();
      if (fps == 0 || (fps == 1 && static_cast<int>(peers.size()) > peerCountAtMost)) return;
    }
    // A new rider wears what its state's equipment code names.
    if (setEquipment && status.has_equit()) proto::ParseAndSetEquipInfo(status, *info, false, setEquipment);
    bike = MakeNewPlayer(status, *info, false);
    if (!bike) return;
    bike->stampfilter = proto::GetServerTime(status) - 1;
  }
  uint64_t stamp = static_cast<uint64_t>(proto::GetServerTime(status));
  if (stamp <= bike->stampfilter) {
    engine::Log::Info("[RIDE] not respond to aged message.");
    return;
  }
  // The outfit's effect follows every state of the rider.
  if (status.has_equit()) bike->userInfo.dressInfo.effectPlay = proto::IsPlayEquipEffect(status);
  bike->SetPower(static_cast<float>(status.power()));
  const bool rower = connectMode == ConnectMode::Rower;
  if (rower) {
    bike->SetStrokeRate(static_cast<float>(status.cadence()));
    bike->strokeCount = static_cast<int>(status.elevation());
    bike->bikeController->UpdateAnimationOfRowerForOther();
  } else {
    bike->SetCadence(static_cast<float>(status.cadence()));
  }
  bike->SetHeartRate(static_cast<float>(status.heartrate()));
  bike->elevationOrScore = static_cast<float>(status.elevation());
  bike->calorie = static_cast<float>(status.cal());
  if (!rower) bike->UpdateAnimation();
  if (proto::IsLockingSpeed(status)) bike->LockSpeed();
  else bike->UnlockSpeed();
  bike->OnReceiveStatus(status);
  bike->UpdateRidingInfo(status);
  bike->stampfilter = stamp;
  // A rider whose state has the zero-speed bit only watches.
  if (proto::IsZeroSpeed(status)) {
    const uint32_t id = status.id();
    switch (matchType) {
      case MatchType::Match:
      case MatchType::Competition:
        if (bike->hasUserInfo && !IsHeadCar(id)) bike->HideModel();
        break;
      case MatchType::DateRidingMatch:
      case MatchType::DateRidingWorkout:
        if (hooks.removeRoomParticipant) hooks.removeRoomParticipant(id);
        if (bike->hasUserInfo && !IsHeadCar(id)) bike->HideModel();
        break;
      case MatchType::RowerRoomMatch:
        if (hooks.removeRoomParticipant) hooks.removeRoomParticipant(id);
        break;
      default:
        break;
    }
  }
}


void BikeManager::UpdateUserAttr(const sync_messages::UserAttrChange& c) {
  if (c.weight > 0) user.weight = c.weight;
  if (primaryBike && c.weight > 0) {
    primaryBike->Muser = c.weight;
    primaryBike->userInfo.weight = c.weight;
  }
}

MBike* BikeManager::MakeNewPlayer(const proto::MsgRidingState& status, const sync_messages::UserInfo& info,
                                  bool updateOffset) {
  auto [road, dir] = proto::GetCurRoadInfo(status);
  if (!routeNet || !routeNet->GetRouteById(static_cast<int>(road))) {
    engine::Log::Warning("[RIDE] state of rider " + std::to_string(status.id()) + " names no road of this world");
    return nullptr;
  }
  MBike* b = MBike::Create(bikeColl, routeNet, sharedContext, status.id(), "Peer" + std::to_string(status.id()));
  FixRouteControl* c = b->bikeController;
  c->speed = static_cast<float>(proto::GetSpeed(status));
  c->startDistance = static_cast<float>(proto::GetDistance(status));
  c->direction = dir != 0;
  c->nickname = info.nickname;
  b->bikeID = status.id();
  b->userInfo = info;
  b->hasUserInfo = true;
  if (info.weight > 0) b->Muser = info.weight;
  float off = static_cast<float>(proto::GetOffset(status));
  c->SetStartOffset(off);
  c->exactStartOffset = updateOffset;  // the offset as given, not snapped to a lane
  if (matchType == MatchType::RowerRoomMatch) c->SetStartOffset(GetStartOffset(info.id));
  peers[status.id()] = b;
  c->ResetPosition(false, static_cast<int>(road), true);
  b->InitDrivingParameter();
  b->AdjustBikePosition();
  const uint32_t id = status.id();
  // Lead cars and coach placeholders are only seen in races.
  if (id <= 999) {
    if (matchType != MatchType::Match && matchType != MatchType::DateRidingMatch)
      b->inHiddenLayer = true;
    else if (IsHeadCar(id))
      b->dressedAsHeadCar = c->isLeadCar = true;
  }
  const bool watching = proto::IsZeroSpeed(status);
  if (watching) {
    switch (matchType) {
      case MatchType::Match:
      case MatchType::Competition:
        if (!IsHeadCar(id)) {
          b->HideModel();
          b->isObserver = true;
        }
        break;
      case MatchType::DateRidingMatch:
      case MatchType::DateRidingWorkout:
        if (hooks.removeRoomParticipant) hooks.removeRoomParticipant(id);
        if (!IsHeadCar(id))
          engine::StartRoutine(HideAfterFrames(this, id, 4), gameObject()->Handle());
        break;
      case MatchType::RowerRoomMatch:
        if (hooks.removeRoomParticipant) hooks.removeRoomParticipant(id);
        engine::StartRoutine(HideAfterFrames(this, id, 4), gameObject()->Handle());
        break;
      default:
        break;
    }
  } else if (matchType == MatchType::DateRidingWorkout && id > 1000 && hooks.addRoomParticipant &&
             !(context.isRoomParticipant && context.isRoomParticipant(id))) {
    hooks.addRoomParticipant(id, info);
  }
  engine::StartDetached(LoadNumberCard(info.id, c));
  return b;
}

void BikeManager::RemovePlayer(uint32_t id, bool force) {
  if (id == user.id) return;
  if (!force && (id == 0 || (id >= 5000 && id <= 5999))) return;
  msgSendDict.erase(id);
  auto it = peers.find(id);
  if (it == peers.end()) return;
  MBike* b = it->second;
  if (hooks.peerRemoved) hooks.peerRemoved(id);
  if (aiManager) aiManager->RemoveBike(id);
  NearbyBoard::RemoveFromBoards(b->boardRank.get());
  peers.erase(it);
  CheckShouldWeBack(b);
  if (windBreakBike == b) windBreakBike = nullptr;
  engine::GameObject::Destroy(b->gameObject());
}

// --- TrainerRide ----------------------------------------------------------------------------------

float BikeManager::SlopeForCal() const { return primaryBike ? primaryBike->CurrentSlopeForCal() : 0; }
float BikeManager::RoadSlope() const { return primaryBike ? primaryBike->CurrentSlope() : 0; }
float BikeManager::Cadence() const { return primaryBike ? primaryBike->Cadence() : 0; }
float BikeManager::Drafting() const { return primaryBike ? primaryBike->fdrafting : 1; }
float BikeManager::Speed() const { return primaryBike ? primaryBike->Speed() : 0; }
float BikeManager::Power() const { return primaryBike ? primaryBike->Power() : 0; }
void BikeManager::SetPower(float watts) {
  if (primaryBike) primaryBike->SetPower(watts);
}
int BikeManager::RoadId() const {
  const CatumRomTracker* t = primaryBike ? primaryBike->Tracker() : nullptr;
  return t && t->route ? t->route->id : -1;
}

// --- teardown -------------------------------------------------------------------------------------

bool BikeManager::TurnAround() {
  // A free-ride line is marked as ridden turned, and the mark kept for a resumed ride, even
  // when the turn itself is refused.
  if (matchType == MatchType::FreeRide || matchType == MatchType::MusicFreeRide) {
    if (hooks.markLineTurned) hooks.markLineTurned();
    if (hooks.storeManifest) hooks.storeManifest();
  }
  if (!primaryBike || !primaryBike->stopTurning || primaryBike->Speed() <= 0) return false;
  primaryBike->TurnAround(-1);
  if (session) session->PublishTurnAround(primaryBike->bikeID, ServerNow(), primaryBike->CurrentDistance());
  disablePublish = true;
  const bool finished = hooks.activityFinish && hooks.activityFinish();
  const bool beforeMusicPart = matchType == MatchType::MusicFreeRide &&
                               !(hooks.hasEnteredMusicFreeRide && hooks.hasEnteredMusicFreeRide());
  if ((matchType == MatchType::FreeRide || beforeMusicPart) && !finished)
    context.changeMatchType(MatchType::Relax);
  return true;
}

void BikeManager::RespondTurnAround(const sync_messages::TurnAroundMsg& msg) {
  if (msg.id == user.id) return;
  auto it = peers.find(msg.id);
  if (it == peers.end()) return;
  MBike* b = it->second;
  uint64_t ts = static_cast<uint64_t>(msg.timestamp);
  if (b->stampfilter < ts) {
    b->TurnAround(msg.targetDistance);
    b->stampfilter = ts;
  }
}

void BikeManager::OnDestroy() {
  if (manager != this) return;
  if (hooks.rideEnding) hooks.rideEnding();
  RideDriver::OnDestroy();
  engine::Log::Error("[RIDE] ride driver teardown");
  if (record) record->EnsureFileClosed();
  if (session) session->DisConnect();
  Devices().SetRiderHooks({});
  if (GameController::manager)
    GameController::manager->RemoveAllUser();  // the other riders' records
  if (GameController::manager && zoloButtonToken)
    GameController::manager->tinyMsgHub.Unsubscribe(zoloButtonToken);
  zoloButtonToken = {};
  Devices().RideEnded();
  aiManager.reset();
  context.bikeDestroyed = nullptr;
  context.removePlayer = nullptr;
  context.changeMatchType = nullptr;
  statsData.ctx.limiter = nullptr;
  peers.clear();
  primaryBike = nullptr;
  focusPlayer = nullptr;
  if (TrainerRide::Current() == this) TrainerRide::SetCurrent(nullptr);
  manager = nullptr;
}

}  // namespace quorin
