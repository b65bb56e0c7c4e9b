// The ride-scene driver: one per ride scene. It owns the rider's own bike, every other bike
// (peers, bots, guide bikes) and the ride statistics; it places the own bike on its start-grid
// slot, and from its frame step runs two one-second timers: sampling (statistics and record
// stream) and publishing (server clock, devices into the bike, physics, the rider's state out,
// nearby-board re-sort). Peers' states arrive through OnRidingState and are queued per bike.
//
//   auto* bm = ride->AddComponent<BikeManager>();
//   bm->routeNet = net;  bm->session = &session;  bm->devices = &devices;
//   bm->user = signedInRider;  bm->matchType = MatchType::FreeRide;
//   bm->Init();                          // own bike on road 1 (or predefinedLines)
//   loop.RunFor(60);                     // a minute of riding
//   float km = bm->statsData.AccumulateDistance() / 1000;
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/control/LimitChecker.h"
#include "devices/control/TrainerRide.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/RoomMan.h"
#include "net/session/SessionRide.h"
#include "ride/bike/RideContext.h"
#include "ride/bike/WindBreak.h"
#include "ride/driver/PeerMap.h"
#include "ride/driver/RideLinks.h"
#include "ride/samples/RidingStatusData.h"
#include "devices/zolo/ZoloMessages.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

class MBike;
class FixRouteControl;
class RouteNet;
class AIManager;
class CameraGroupInit;
class CameraSwitch;

// The device layer's fair-play checker as the statistics' power limiter.
class LimitCheckerLink : public IPowerLimiter {
 public:
  explicit LimitCheckerLink(LimitChecker& checker) : checker_(checker) {}
  void CheckData() override { checker_.CheckData(); }
  bool IsLockStatus() const override { return checker_.isLockStatus; }
  void PowerIn(int power) override { last_ = checker_.PowerIn(power); }
  bool IsLocked() const override { return last_.isLocked; }
  bool IsLimited() const override { return last_.isLimited; }
  float LockedPower() const override { return static_cast<float>(last_.lockedPower); }
  float LimitedPower() const override { return static_cast<float>(last_.limitedPower); }

 private:
  LimitChecker& checker_;
  PowerStatus last_;
};

// Tells the display whether to offer the spectators' drafting button.
struct ShowOBwindBreakButtonMessage : HubMessage {
  bool show = false;
};

class BikeManager : public SessionRide, public TrainerRide {
 public:
  static BikeManager* manager;

  BikeManager();
  ~BikeManager() override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // --- links and ride facts (set before Init) -------------------------------------------------
  RouteNet* routeNet = nullptr;
  IRideSession* session = nullptr;        // none: the app's session (NetworkController)
  IRideRecord* record = nullptr;          // none: nothing is written
  IRideDevices* devices = nullptr;        // none: the Bluetooth hub
  // The structured workout's step flags (Workout, TeamWorkout, DateRidingWorkout); none: no laps.
  struct WorkoutSteps {
    bool stepStart = false, stepEnd = false, isFinish = false;
  };
  WorkoutSteps* workout = nullptr;
  sync_messages::UserInfo user;           // the signed-in rider
  MatchType matchType = MatchType::Relax;
  ConnectMode connectMode = ConnectMode::Bicycle;
  int sceneBuildIndex = 5;
  std::vector<int> predefinedLines;       // the route of the ride; empty: road 1
  std::vector<bool> routeDirs;            // the mode's directions as selected (see GetRouteDirs)
  std::optional<float> modeStartDistance; // Match, DateRidingMatch, Competition, MusicMatch
  float startDistance = 0, startOffset = 0;
  EnterRoomInfo enterRoomInfo;           // the start grid (the session's room entry reply by default)
  bool useSessionGrid = true;
  // The start of the event, room or class in s since 1970 (coached modes: TeamWorkout, MusicTeam,
  // DateRidingWorkout, and the race start of Match, DateRidingMatch, RowerRoomMatch, MusicMatch).
  std::optional<int64_t> sessionStartAt;
  bool autoInit = true;                   // Init on the first activation (not for downloaded maps)
  bool spawnBots = true;                  // bots in the free-ride modes
  // Local UTC clock, ms (tests drive virtual time through it).
  std::function<int64_t()> localClock;
  // A peer's rider record; nullopt when unknown (the state is dropped).
  std::function<std::optional<sync_messages::UserInfo>(uint32_t id)> findUser;
  // The downloaded world's route configuration (scene 11); none: the map loader's matrix stays.
  std::optional<std::string> routeConfig;
  // Re-entering a running event (Match, TeamWorkout), room (DateRidingMatch, DateRidingWorkout)
  // or rower room: the record resumes at once instead of at the race start.
  bool reConnect = false;
  // DateRidingMatch, DateRidingWorkout, RowerRoomMatch: the rider takes part (else only watches).
  bool isRoomParticipant = true;
  // Match, DateRidingMatch: the event's or room's id (its lead car has the id mod 1000).
  std::optional<uint32_t> eventEid;
  // Match, DateRidingMatch: the own grid slot's gap behind the start line (written by the set-up).
  float overDistance = 0;
  // Coach auto-riding in team workouts; none: the root's switch.
  std::optional<bool> aiRiding;
  // The frame-rate governor's status (0 too low, 1 low, 2 normal); none: no governor.
  std::function<int()> frameRateStatus;
  int peerCountAtMost = 20;  // riders shown at most while the frame rate is low
  // Team workouts: the distance the session counts the own ride from (the coach's when the
  // rider joined the coach); added to the own published total distance.
  float activityStartDistance = 0;
  // The local equipment catalogue the published equipment word is packed with, and the
  // equipment manager's setter that applies a word to a rider (none: the record stays).
  proto::LocalEquipCatalogue equipCatalogue;
  proto::SetEquipmentFn setEquipment;
  // Music classes: the running cadence score (after a music race has ended, its total score),
  // published in the elevation field; none: 0.
  std::function<int()> musicScore;
  // Music classes: the rider's in-target cadence streak (s), read on every publishing tick.
  std::function<int()> stableCountSource;
  // Series races on a real-world route: the current point index and the part (0..1) of its
  // segment, published as the position.
  std::function<std::pair<int, float>()> fitLinePoint;
  // Keyboard test input (with from_device false): whether a key is held this frame.
  std::function<bool(char key)> keyHeld;
  // What the neighbours do for the driver (each may be empty: nothing happens).
  struct Hooks {
    std::function<void()> storeManifest;            // the record stream keeps the resume manifest
    std::function<void()> markLineTurned;           // the selected free-ride line is ridden turned
    std::function<bool()> hasEnteredMusicFreeRide;  // the music part of a music free ride began
    std::function<bool()> activityFinish;           // the ride's activity is finished
    std::function<bool()> preStart;                 // the event's warm-up or the room's wait runs
    std::function<void()> scoreTick;                // once per record tick: the class scoring
    std::function<void()> stateSent;                // once a second, after the own state went out
    std::function<void(uint32_t id)>
        removeRoomParticipant;  // a rider whose state says it only watches
    std::function<void(uint32_t id, const sync_messages::UserInfo&)>
        addRoomParticipant;  // DateRidingWorkout
    std::function<void(uint32_t id)> peerStateArrived;  // a peer's state, before it is applied
    std::function<void()> rideEnding;                   // first step of the driver's teardown
    // The finish replay: each own state published and each peer state received, each peer
    // bike removed; while `replaying` answers true the ride applies no live peer state,
    // publishes no own state and gathers no record.
    std::function<void(const proto::MsgRidingState& state)> ownStatePublished, peerStateReceived;
    std::function<void(uint32_t id)> peerRemoved;
    std::function<bool()> replaying;
    // A peer starts (true) or stops (false) moving once a second: the scene's per-frame parts
    // of the bike rest with it.
    std::function<void(MBike& bike, bool bySecond)> peerPace;
    // Whether a point of the bikes' map (a peer's place) is in the ride camera's view, with room
    // for a bike around it; none: every point counts as seen.
    std::function<bool(const engine::Vector3& at)> inView;
    // The race number cards of the event (user id -> the card's text) and their request, which
    // runs `success` once they are stored.
    std::function<std::optional<std::string>(uint32_t uid)> numberCard;
    std::function<void(std::function<void()> success)> requestNumberCards;
  } hooks;

  // --- state -----------------------------------------------------------------------------------
  std::shared_ptr<engine::GameObject> bikeCollHolder;
  engine::GameObject* bikeColl = nullptr;
  uint32_t targetBikeID = 0;
  MBike* primaryBike = nullptr;
  MBike* focusPlayer = nullptr;
  PeerMap peers;
  // The ride's context; its bikes share it, as their objects may outlive this driver.
  std::shared_ptr<RideContext> sharedContext = std::make_shared<RideContext>();
  RideContext& context = *sharedContext;
  RidingStatusData statsData;
  float stateCountDown = 0, stateTimer = 1;
  float publishStatusCount = 0;
  bool disablePublish = false;
  bool startedPublish = false;
  int64_t startRidingTime = 0;
  int64_t bikeLocalTimestamp = 0, bikeServerTimeStamp = 0;
  int lastRidingTime = 0;
  bool from_device = true;
  std::map<uint32_t, proto::MsgRidingState> msgSendDict;
  float lastSlopeSended = 1000;
  std::unique_ptr<AIManager> aiManager;
  std::unique_ptr<LimitChecker> limitChecker;  // the ride's fair-play power limit
  std::unique_ptr<LimitCheckerLink> limitLink;
  int publishedCount = 0;  // states handed to the session
  float guideTimer = 0;    // the guide bikes' one-second beat
  // Peers farther than this (m, on the ground) from the followed bike at a second's beat move
  // on the beats only, a whole second at a time; nearer ones, and those whose motion needs every
  // frame (lead cars, coaches, guides, bots, U-turns), move every frame. 0: every peer every frame.
  float perFrameMeters = 30;
  // Peers out of the camera's view (hooks.inView) move on the beats only beyond this distance
  // already: nearer ones keep every frame for the lanes, the shelter and a turn of the camera.
  float unseenPerFrameMeters = 10;
  float paceTimer = 0;  // the one-second beat of the far peers' moves
  // The eco-trainer mark: set after more than 10 publishing ticks of pedalling on the maker's
  // eco trainer (kept in the resume manifest).
  bool connectedVornaEco = false;
  int caclulateVornaEcoTotalTime = 10, vornaEcoTotalTimer = 0;

  // --- set-up ----------------------------------------------------------------------------------
  // The set-up sequence: own bike on its grid slot, record start; then the loop runs.
  void Init();
  // Both false when the route guider refuses the ride's route (the set-up stops).
  bool MakePrimaryPlayer();
  bool ConfigureRoute(FixRouteControl* fc);
  // Start distance along the first road and lateral offset for grid slot `pos`. A row count of
  // 0 or less (no room entry reply) puts every rider in one file on the road line.
  float GetStartDistance(int curRouteId, bool curRouteDir, int row, float space, int pos, float& offset);
  void StartFitRecord();
  // The travel direction of each road of the route for the mode: event and room directions
  // repeated 10 times, the music pattern for music races (and music classes without lines).
  std::vector<bool> GetRouteDirs() const;
  // Forward x6, then backward and forward alternating (14 entries), repeated 10 times.
  static std::vector<bool> MusicPattern();
  // Lateral offset of a rower's lane in a rower room (lane x 13.5 + 8 m; lane 1 when unknown),
  // 0 in every other mode.
  float GetStartOffset(uint32_t id) const;
  std::map<int32_t, int32_t> rowerLanes;  // rower id -> track number (the session's by default)

  // --- per-second loop -------------------------------------------------------------------------
  void GatherRecord();
  void ConfigureMainPlayer();
  void FillRideFacts();
  void ConfigureBikeData();
  int GetPowerFromDevice();
  int GetRidingTime() const;
  void SetRacingModeStart(int64_t timepassed = 0);
  void UnLockSpeed();
  // The ride data for a console that shows it, after each publishing tick.
  void SendDataToIrakeDevice();
  // The grade (%) for the trainer, moved at most 1 point a call below 15 %.
  float GetCurrentSlope();
  void EndLap();
  // Closes the current lap at local time `t` and writes its totals to the record.
  void WriteLapEnd(int64_t t);
  void FinishFitWritting();
  void EmptyStatData() { statsData.EmptyData(); }
  // A smart shifter's button: the lane-change functions move the own bike one lane.
  void CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene,
                            const ButtonEventData& event);
  SubscriptionToken zoloButtonToken;
  // End of every sampling tick while recording: a pending gear change goes into the record.
  void WriteZoloGearData();
  // Every frame: a Merach S01's lean moves the own bike one lane that way.
  void ConfigBikeSwingAngel();
  // Once per publishing tick: counts the seconds of pedalling on the eco trainer.
  void CaclulateVornaEcoTime(float power);

  // --- rider state -----------------------------------------------------------------------------
  proto::MsgRidingState& NewMsgRidingState(uint32_t bikeID);
  void SendRidingMsgToServer(int64_t serverTime);

  // --- peers -----------------------------------------------------------------------------------
  // A state received from the real-time channel (own echoes confirm, others move peers).
  void OnRidingState(const proto::MsgRidingState& msg);
  // The far peers' beat: each peer moving once a second moves the second just gone; then every
  // peer is put on the pace its distance from the followed bike gives.
  void StepFarPeers(float frameDt);
  // What rests until the next far-peer beat of any driver: a bike moving once a second moves at
  // none but these, so what follows one need not look at it in between.
  static inline engine::RestGroup farBeat;
  // Whether the peer may move once a second when it is far (see perFrameMeters).
  bool MayMoveBySecond(const MBike& bike) const;
  // Applies a state to the bike of its id, creating the bike from its first state.
  void AdjustPeerPlayer(const proto::MsgRidingState& status);
  MBike* MakeNewPlayer(const proto::MsgRidingState& status, const sync_messages::UserInfo& info, bool updateOffset);
  void RemovePlayer(uint32_t id, bool force);
  MBike* GetPlayerById(uint32_t id) const;
  // U-turn of the own bike; refused while turning or standing. Publishing pauses until it ends;
  // a free ride becomes a relaxed ride.
  bool TurnAround();
  MBike* GetPlayer() const { return primaryBike; }
  const PeerMap& GetPeers() const { return peers; }
  // The bike the camera follows (the own bike unless a rider was chosen).
  MBike* FocusBike() const { return focusPlayer ? focusPlayer : primaryBike; }
  MBike* GetFocusPlayer() const { return FocusBike(); }
  // Makes a bike the focus (nullptr: the own bike); the watched id is published as watchingId.
  void SwitchPlayerView(MBike* bike);
  // The focus bike has this id, or a bike with this id exists.
  bool FindPlayerBikeWithID(uint32_t id) const;
  // Waits up to 5 x 0.6 s for the rider's bike, focuses it and runs `success`; else `failure`.
  // Dresses the bike of `fc` with the race number card of `uid` (Match and Competition only);
  // fire and forget.
  engine::Task<void> LoadNumberCard(uint32_t uid, FixRouteControl* fc);
  engine::Task<void> SwitchPlayer(uint32_t targetId, std::function<void()> success, std::function<void()> failure);
  // The destroyed bike was the focus: back to the own view.
  void CheckShouldWeBack(MBike* bike);
  static bool IsRobot(uint32_t id) { return id >= 5000 && id <= 5999; }
  // The lead car of the event (Match) or room (DateRidingMatch): an id up to 999 equal to the
  // event id mod 1000; false in every other mode. Inline: asked for every rider of a crowd's
  // map report.
  bool IsHeadCar(uint32_t id) const {
    if (id > 999 || !eventEid) return false;
    if (matchType != MatchType::Match && matchType != MatchType::DateRidingMatch) return false;
    return id == *eventEid % 1000;
  }
  // The profile changed: the own bike rides with the new weight.
  void UpdateUserAttr(const sync_messages::UserAttrChange& c);
  // Moves the own bike to a target rider: behind the coach in team workouts (setting the
  // distance difference to the coach), onto the target's place otherwise; publishes at once.
  engine::Task<void> ChangePosToTargetPlayer(MBike* target);
  // Places the own bike `distanceAfter` m behind `targetBike` along the roads, off the centre line.
  void CalculatePosOfTeamWorkout(MBike* targetBike, float distanceAfter);
  // Focuses the first room participant of the nearby list (the own bike when there is none).
  void SwitchFollowParticipant();
  // The first room participant of the nearby list when its bike exists; nullptr otherwise.
  const proto::MsgUserPositionMessage* GetFirstPosInNearBy() const;
  // A room participant of the nearby list has a bike.
  bool GetParticipantInNearBy() const;
  // The made-up record of a lead car or coach (ids up to 999).
  sync_messages::UserInfo MakeAFictitiousUserInfo(uint32_t uid) const;
  // Moves the own bike to the start of a road (forward) or its end (backward) and publishes.
  void ChangePosToRoadAndDirection(int roadId, bool direction);
  // Entries of the latest nearby list; nullptr without a list or entry.
  const proto::MsgUserPositionMessage* GetMsgPosInNearBy(uint32_t id) const;
  const proto::MsgUserPositionMessage* GetFoucsPosInNearBy() const;
  // How far `other` rides ahead of the own bike (negative: behind), measured along the roads
  // between the two (up to 2 km each way); nullopt when it is on neither stretch.
  std::optional<float> GapAlongRoute(const MBike& other) const;
  // Called when the focus changes (the camera rig follows it).
  std::function<void(MBike*)> onFocusChanged;
  // The ride's camera rig and view selector (set by the display; none without a rig).
  CameraGroupInit* cameraGroup = nullptr;
  CameraSwitch* cameraSwitcher = nullptr;
  float NP() const { return statsData.NP; }

  // --- SessionRide ------------------------------------------------------------------------------
  void RespondAction(const proto::MsgRidingState& state) override { OnRidingState(state); }
  void RespondTurnAround(const sync_messages::TurnAroundMsg& msg) override;
  float RiddenDistance() const override { return statsData.AccumulateDistance(); }
  // The ride's end as the session asks for it; the app fills these (the record upload and the
  // result page sit above the driver). Unset: the record is only finished.
  struct EndHooks {
    std::function<void()> uploadAndShowResult;
    std::function<bool()> resultPageShown, recordUploaded;
  };
  EndHooks endHooks;
  void UploadRecordAndShowResult() override {
    if (endHooks.uploadAndShowResult) endHooks.uploadAndShowResult();
    else FinishFitWritting();
  }
  bool IsResultPageShown() const override { return endHooks.resultPageShown && endHooks.resultPageShown(); }
  bool RecordUploaded() const override { return endHooks.recordUploaded && endHooks.recordUploaded(); }

  // --- guide bikes (the new-rider guide; simulated here, no server) ---------------------------
  static constexpr uint32_t kMatchGuideId = 91111;
  static constexpr uint32_t kMusicGuideId = 81111;
  MBike* windBreakBike = nullptr;
  std::vector<int> stableCountList{80, 60, 40, 20};
  bool musicGuidesRunning = false;
  // The match guide bike 3 m ahead (Ahead) or behind (Follow) of the rider; nothing for None.
  void MakeGuideMatchPlayer(Utils::WindBreakState state);
  // The match guide bike's state: the rider's riding values on the guide's own place.
  proto::MsgRidingState GetWindbreakMessage();
  // Fades the match guide bike out and removes it, then runs `finishCallback`.
  void DeleteMatchGuideBike(std::function<void()> finishCallback);
  // The four music-class guide bikes (streak levels of stableCountList) and their local list.
  void MakeGuideMusicWorkoutPlayer();
  void SimulateMusicWorkoutGuideBike();
  proto::MsgRidingState GetMusicAIMessage(int idx, int rank);
  // The user record of a guide bike: the rider's looks and equipment, as a copy of its own.
  sync_messages::UserInfo GuideUser(uint32_t id, const std::string& nickname) const;

  // --- spectator drafting ----------------------------------------------------------------------
  // The camera rig's current view (5: the spectators' fixed scene view); none: no rig.
  std::function<int()> cameraView;
  bool _lastButtonState = false;
  CalculateDragObserver calculateDragObserver;
  // After every publishing tick: a spectator watching from the fixed view sees the drafting
  // panels of the riders around the watched one (formation model only), and the display is told
  // whether to offer the drafting button when that changes.
  void ObserverWindBreak();

  // --- TrainerRide -----------------------------------------------------------------------------
  bool SetUpDone() const override { return finishInit; }
  bool HasBike() const override { return primaryBike != nullptr; }
  float SlopeForCal() const override;
  float RoadSlope() const override;
  float Cadence() const override;
  float Drafting() const override;
  float Speed() const override;
  float Power() const override;
  void SetPower(float watts) override;
  int RoadId() const override;
  // The current workout step's targets, as the ride's bikes see them.
  float TargetPower() const override { return context.targetPower; }
  float TargetCadence() const override { return context.stepTargetCadence.value_or(0.0f); }
  int CheckPowerLimit(int power) override { return static_cast<int>(statsData.CheckPowerLimit(static_cast<float>(power))); }
  LimitChecker* Limits() override { return limitChecker.get(); }

  int64_t LocalNow() const;
  int64_t ServerNow() const;

 private:
  // The bikes StepFarPeers walks, kept between its calls and made again when the peers' map
  // has changed since (its version then).
  std::vector<std::pair<uint32_t, MBike*>> farList_;
  uint64_t farListVersion_ = 0;
  bool farListMade_ = false;
  // The bikes ConfigureMainPlayer puts in their places on the boards, kept between its calls.
  std::vector<MBike*> adjustList_;
  IRideDevices& Devices();
  BridgeRideDevices bridgeDevices_;
  NetworkSessionLink networkSession_;
};

}  // namespace quorin
