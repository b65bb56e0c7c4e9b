// One rider on the road (the rider's own bike, other riders, bots, guide bikes): identity and
// record, latest sensor values, physics parameters and equipment, the drafting strategy, the
// rider states exchanged with the real-time channel, the per-bike route overrides, the U-turn
// hand-over, and the physics that turns power into acceleration.
//
//   MBike* bike = MBike::Create(parent, net, context, 1001);   // context: a shared_ptr
//   bike->userInfo = rider;  bike->Muser = rider.weight;
//   bike->SetPower(230);  bike->UpdateAccAndSpeed();       // once a second
//   bike->PushBikeStatus(bike->MakeState(serverMs));       // the state it publishes
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "net/proto/RidingState.pb.h"
#include "shell/UserInfo.h"
#include "ride/bike/BikeMoveFollower.h"
#include "ride/bike/RideContext.h"
#include "ride/bike/RingBuffer.h"
#include "ride/bike/ValueWithTimer.h"
#include "ride/bike/WindBreak.h"
#include "ride/routes/NearbyBoard.h"

namespace quorin {

class FixRouteControl;
class BikeCollisionStatus;
class MBikeRouteGuider;
class RouteNet;

using proto::MsgRidingState;

class MBike : public engine::Component {
 public:
  MBike();
  ~MBike() override;

  // The box a bike and its rider fill (its length is the lane model's bike length), metres.
  static constexpr float kBodyWidth = 0.6f, kBodyHeight = 1.8f;

  // A bike object under `parent` with its model, lane model and motion controller, on `net`,
  // reading `context` (which the bike keeps alive), with the drafting model the context's
  // switch selects.
  static MBike* Create(engine::GameObject* parent, RouteNet* net, std::shared_ptr<RideContext> context,
                       uint32_t bikeID, const std::string& name = "Bike");

  void FixedUpdate() override;  // peer expiry
  // Asks for the cache lines of the fields the motion and the expiry check read (those before
  // `isObserver`), without waiting for them: a hint for walks over many bikes.
  static void PrefetchHot(const MBike* b) {
    const char* at = reinterpret_cast<const char*>(b);
    const char* end = reinterpret_cast<const char*>(&b->isObserver);
    for (; at < end; at += 64) __builtin_prefetch(at);
  }
  // A peer whose last state is older than `destroyTimeLimit` leaves the ride (a rower room's
  // rider is cleared instead).
  void CheckExpiry();
  // Whether the bike's last state is older than the limit, the first look of CheckExpiry (which
  // does nothing otherwise): asked in line at every fixed step of a near bike and every beat of
  // a far one.
  bool SilentPastLimit() const {
    return context && context->bikeLocalTimestamp - lastRecvStatusStamp > destroyTimeLimit;
  }
  void OnDestroy() override;

  // --- fields --------------------------------------------------------------------------------
  // The ride's context, shared with the driver: a bike's object may outlive the driver that
  // made it (scene teardown destroys objects in any order), so the bike holds it alive.
  std::shared_ptr<RideContext> context;
  // What the motion, the lane model and the expiry check read each frame, together after the
  // component's own fields (a few cache lines instead of some in each part of the bike).
  uint32_t bikeID = 0;
  int destroyTimeLimit = 10000;
  bool lockSpeed = false;
  bool shouldTurn = false, isTurning = false, stopTurning = true;
  // A peer far from the followed bike moves once a second instead of every frame (its motion
  // and lane model rest in between); `movedAt` is the virtual time of its last move.
  bool movesBySecond = false;
  float power = 0;
  float cadence = 0;
  float heartRate = 0;
  float cadencePower = 0;
  int64_t lastRecvStatusStamp = 0;
  double movedAt = 0;
  // Told after each of the motion's moves (set and cleared by the follower; nullptr: none).
  BikeMoveFollower* moveFollower = nullptr;
  FixRouteControl* bikeController = nullptr;
  BikeCollisionStatus* bikeStatus = nullptr;
  // The bike's place in its road's board (the lane model asks for it at every move).
  std::unique_ptr<BoardNode> boardRank;
  ValueWithTimer<float> _strokeRateWithTimer{0.0f, 3000};
  RingBuffer<MsgRidingState> unConfirmedStatus{10};
  RingBuffer<MsgRidingState> confirmedStatus{10};
  bool isObserver = false;
  uint64_t stampfilter = 0;
  std::unique_ptr<IWindCalculate> windAffect;
  bool windBreakPanelShown = false;  // the drafting indicator over the own bike
  float windBreakPanelRatio = 1;
  sync_messages::UserInfo userInfo;
  bool hasUserInfo = false;
  std::unique_ptr<MBikeRouteGuider> routeGuider;
  float calorie = 0;
  float elevationOrScore = 0;
  float calculatedCadence = 0;
  float Mbicyle = 20;
  float Muser = 60;
  float Cfrontal = 1;
  float CAir = 1;
  float AdditionResist = 1;
  bool drivingParamSetted = false;
  bool outfitUsesMultipleOffset = false;  // the loaded outfit bike model asks for it
  bool hasOutfitBikeModel = false;
  int swingDirection = 0;
  double swingAngel = 0;
  int deviceThirdType = 0;
  int electricEnergyStatus = 0;
  int electricEnergy = 0;
  float Dair = 1.275f;
  float fdrafting = 1;
  float Vwind = 0;
  int groupId = 0;
  std::map<std::string, bool> stageWinnerStatus, stageWinnerStatus_rev;
  std::optional<MsgRidingState> ridingStatusAfterTurn;
  std::optional<MsgRidingState> recentRidingInfo;
  std::map<int, int> OverWriteRouteMatrix;
  int strokeCount = 0;
  int deltaDistance = 100;
  float C8 = 0.17f;
  // The animation's last estimate; zero power leaves the pose and pedals at rest.
  float lastTorque = 0;
  // What the ride shows of the bike: its rider model and name tag (hidden for spectators and
  // riders who only watch), the "Hidden" render layer (lead cars and coach placeholders outside
  // races) and the lead car's dressing.
  bool modelShown = true, nameTagShown = true;
  bool inHiddenLayer = false, dressedAsHeadCar = false;
  void HideModel() { modelShown = nameTagShown = false; }

  // --- properties ----------------------------------------------------------------------------
  float Power() const { return power; }
  // Stores the power clamped to 0..2400 W and re-estimates the animation cadence.
  void SetPower(float w);
  float CadencePower() const;
  void SetCadencePower(float w) { cadencePower = w; }
  float Cadence() const { return cadence > 0 ? cadence : 0; }
  void SetCadence(float c) { cadence = c; }
  float CalCadence() const { return calculatedCadence; }
  float HeartRate() const { return heartRate > 0 ? heartRate : 0; }
  void SetHeartRate(float h) { heartRate = h; }
  float strokeRate() const { return _strokeRateWithTimer.Get(); }
  void SetStrokeRate(float r) { _strokeRateWithTimer.Set(r); }
  float Calorie() const { return calorie / 100; }
  int ElectricEnergy() const { return electricEnergy < 0 ? 0 : electricEnergy; }
  int ElectricEnergyStatus() const { return electricEnergyStatus < 0 ? 0 : electricEnergyStatus; }
  float Speed() const;
  float Acceleration() const;
  bool Direction() const;
  const CatumRomTracker* Tracker() const;
  unsigned Posture() const;
  float CurrentDistance() const;
  float AccumulateDistance() const;
  float CurrentSlope() const;
  float CurrentElevation() const;
  float Offset() const;
  float TargetOffset() const;
  bool UseMultipleTargetOffset() const;
  float Sfrontal() const;
  // Riding times in seconds (the mode decides where they come from).
  float RidingTime() const;
  void SetRidingTime(float s);
  float PowerRidingTime() const;
  void SetPowerRidingTime(float s);
  double CadenceRidingTime() const;
  void SetCadenceRidingTime(double s);
  double HeartRateTime() const;
  void SetHeartRateTime(double s);
  double StrokeRateTime() const;
  void SetStrokeRateTime(double s);
  float Cdrag() const { return CAir * 0.88f; }
  float RollingResistance() const { return 0.004f; }
  float CurrentSlopeForSimulation() const;
  float CurrentSlopeForCal() const;
  float Torsion() const;
  bool IsOwnBike() const { return context && bikeID == context->ownUserId; }

  // --- operations ----------------------------------------------------------------------------
  // Applies equipment and outfit to the physics parameters. A rider without equipment keeps the
  // default bike mass and factors.
  void UpdateDrivingParameter();
  void InitDrivingParameter() {
    if (!drivingParamSetted) UpdateDrivingParameter();
  }
  bool IsIrakeDevice() const { return deviceThirdType == 1; }
  void ClearStatus();
  // An own published state, waiting for the server's echo.
  void PushBikeStatus(const MsgRidingState& s);
  // A received state (peer) or an echo taken as confirmed.
  void OnReceiveStatus(const MsgRidingState& s);
  // Leaves `to` as `to = from` does: a state without a position is made anew in place from
  // `from` (one block copy of its fields), any other is assigned. `to` is on no arena.
  static void CopyState(MsgRidingState& to, const MsgRidingState& from);
  // The server's echo of an own state.
  void ConfirmStatus(const MsgRidingState& s);
  // The state the motion extrapolates from at server time `t`; nullptr when none.
  const MsgRidingState* GetLastCheckPointStatus(int64_t t) const;
  // A peer's road plan.
  void UpdateRidingInfo(const MsgRidingState& s);
  // The road after the end of road `id` ridden in `dir` for this bike: (id, direction); id 0 when
  // the network has no entry.
  std::pair<int, bool> GetNextRoute(int id, bool dir) const;
  void SetNextRouteMatrix(int lid, bool dir, int lid_next, bool dir_next);
  // Starts a U-turn toward `targetDistance` (negative: where the bike is).
  void TurnAround(float targetDistance);
  void RevertDirection();
  void LockSpeed();
  void UnlockSpeed() { lockSpeed = false; }
  void LockCadence() { cadence = 0; }
  void EmptyData();
  // Power estimate from cadence alone: 0 below 40 rpm, else clamp(cadence, 40, 120) x 8 / 9.55.
  static float CalculatePowerByCadence(float cadence);
  void SetWindStrategy(std::unique_ptr<IWindCalculate> strategy);
  void SetWinner(const std::string& type, bool direction);
  // Re-sorts the bike in the nearby board of its road and direction.
  void AdjustBikePosition();
  // The ride driver's way to remove a bike: stops its motion and destroys its object.
  void DestroySelf();
  // The state this bike publishes now (speed, acceleration, road, distance, lane, posture).
  MsgRidingState MakeState(int64_t serverTimeMs) const;

  // --- physics -------------------------------------------------------------------------------
  // One physics step (once a second for the own bike).
  void UpdateAccAndSpeed();
  void UpdateAccAndSpeedBicyle();
  void UpdateAccAndSpeedRowing();
  void UpdateAnimation();
  float CalTeamWorkoutRate(MBike* coach);
  float GetMusicAddSpeed() const;
  static float GetMusicBasicSpeed(int rank) { return 25.0f - rank / 5.0f; }
  float GetMusicSpeed(int rank) const;
  // Team workouts: the power normalised to the rider's FTP (or spinning ability), exactly on
  // target within 10 % of FTP. A rider without FTP keeps the power as it is.
  float NormalisedPower(float p) const;
  // Team workouts: the distance kept for the nearby list's rider count, the value of the
  // smallest count above it in the workout's table (the largest count's when none is above;
  // 20 m without a table); kept until the count changes.
  float GetTeamworkoutMinDis();
  float lastPlayerCount = -1, lastDistance = -1;
  // Team workouts: 10 m/s, or 11 m/s toward the virtual coach ahead and 9 m/s with the coach
  // behind, once the coach is 6 m away or more.
  void ConfigSpeed();

 private:
  void CalculateCadence();
  // The power model; false when it ended early (zero power).
  bool PowerModel();
  void MusicSpeed(float fallbackKmh);
  RouteNet* Net() const;
};

}  // namespace quorin
