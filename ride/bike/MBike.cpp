/*
 * Models one bike in a ride: it builds the bike with its parts, turns power and cadence into
 * acceleration and animation, and reads and writes riding states. Power enters through SetPower;
 * UpdateAccAndSpeed then picks the rowing, music or power model, which writes its result into the
 * bike's FixRouteControl, where the speed and distance accessors read it back. RideContext
 * supplies the mode, the clocks and the data of other riders. States pushed locally wait in
 * unConfirmedStatus until ConfirmStatus matches them by server time, while received ones go
 * straight into confirmedStatus and stamp the time that CheckExpiry measures silence from.
 */
#include "ride/bike/NumberCardController.h"
#include "ride/bike/MBike.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBikeRouteGuider.h"

namespace quorin {

namespace {
bool IsZero(float v) { return std::fabs(v) < 1e-6f; }
// Packs a road and a direction into one matrix index. Ids start at 1, so road 1 takes 0 (forward)
// and 1 (backward), and road 3 backward gives 5. GetNextRoute unpacks the same layout, so the two
// must change together.
int RoadKey(int id, bool dir) { return 2 * (id - 1) + (dir ? 0 : 1); }
}  // namespace

MBike::MBike() = default;
MBike::~MBike() = default;

// The status and the controller are components of the bike's own game object and are held here as
// plain pointers, while the wind strategy and the route guider belong to the bike through
// unique_ptr. The order matters: the controller is given the status, and the board node is given
// the controller, so each must exist before the next step.
MBike* MBike::Create(engine::GameObject* parent, RouteNet* net, std::shared_ptr<RideContext> context, uint32_t id,
                     const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  auto* bike = go->AddComponent<MBike>();
  bike->context = std::move(context);
  bike->bikeID = id;
  bike->bikeStatus = go->AddComponent<BikeCollisionStatus>();
  bike->bikeStatus->selfBike = bike;
  bike->bikeController = go->AddComponent<FixRouteControl>();
  bike->bikeController->selfBike = bike;
  bike->bikeController->bsControl = bike->bikeStatus;
  bike->bikeController->routeNet = net;
  // Takes the remainder so that bikes with neighbouring ids get different beats; leanLookFrames
  // must not be zero.
  bike->bikeController->leanBeat = static_cast<uint8_t>(id % bike->bikeController->leanLookFrames);
  if (bike->context && bike->context->breakingWind == 1) bike->windAffect = std::make_unique<CalculateDrag>();
  else bike->windAffect = std::make_unique<WindBreak>();
  bike->windAffect->SetBike(bike);
  bike->routeGuider = std::make_unique<MBikeRouteGuider>();
  bike->routeGuider->Init(bike, std::nullopt, std::nullopt);
  bike->boardRank = BoardNode::Make(bike, bike->bikeController);
  bike->bikeStatus->ApplyModeGeometry();
  // Every bike can carry a race number card.
  go->AddComponent<NumberCardController>();
  // The bike and its rider as a box the ride's camera keeps out of.
  auto* body = go->AddComponent<engine::BoxCollider>();
  body->SetCenter({0, kBodyHeight / 2, 0});
  body->SetSize({kBodyWidth, kBodyHeight, bike->bikeStatus->bikeLength});
  bike->bikeController->anim.parking = true;
  if (!parent) {
    // A root object belongs to its scene; keep nothing else alive here.
  }
  return bike;
}

void MBike::OnDestroy() {
  // DestroySelf takes the node off the boards too, so this covers a bike whose object is destroyed
  // by another route.
  NearbyBoard::RemoveFromBoards(boardRank.get());
  if (context && context->bikeDestroyed)
    context->bikeDestroyed(this);  // the driver's focus goes back
}

// --- properties -----------------------------------------------------------------------------

void MBike::SetPower(float w) {
  power = std::clamp(w, 0.0f, 2400.0f);
  CalculateCadence();
}

// A coach in a team workout is driven by cadencePower, everyone else by power. The cadence
// estimate and both physics models read this value, so they agree on which power counts.
float MBike::CadencePower() const {
  if (context && context->IsTeamWorkout() && context->isCoach) return cadencePower;
  return power;
}

// A measured cadence above 0.1 is used as it is. Otherwise the cadence is estimated from power by
// the first limit that is not exceeded: 250 W passes 200, stops at 300 and gives 90 rpm. Zero
// power gives 0, and anything over 2000 W keeps the preset 150.
void MBike::CalculateCadence() {
  if (cadence > 0.1f) {
    calculatedCadence = cadence;
    return;
  }
  cadence = 0;
  float p = CadencePower();
  static const float kLimits[] = {0, 50, 100, 200, 300, 500, 800, 1200, 1500, 2000};
  static const float kRpm[] = {0, 40, 70, 80, 90, 100, 110, 120, 130, 140};
  calculatedCadence = 150;
  for (int i = 0; i < 10; ++i) {
    if (p <= kLimits[i]) {
      calculatedCadence = kRpm[i];
      break;
    }
  }
}

float MBike::Speed() const { return bikeController ? std::clamp(bikeController->speed, 0.0f, 30.0f) : 0; }
float MBike::Acceleration() const { return bikeController ? bikeController->acceleration : 0; }
bool MBike::Direction() const { return bikeController ? bikeController->direction : true; }
const CatumRomTracker* MBike::Tracker() const { return bikeController ? bikeController->tracker.get() : nullptr; }
unsigned MBike::Posture() const { return bikeController ? bikeController->GetPosture() : 0; }
float MBike::CurrentDistance() const { return bikeController ? bikeController->CurrentDistance() : 0; }
float MBike::AccumulateDistance() const {
  float d = bikeController ? bikeController->accumulateDistance : 0;
  return d > 0 ? d : 0;
}
float MBike::Offset() const { return bikeStatus ? bikeStatus->offset : 0; }
float MBike::TargetOffset() const { return bikeStatus ? bikeStatus->targetOffset : 0; }
bool MBike::UseMultipleTargetOffset() const { return bikeStatus && bikeStatus->useMultipleOffset; }

// On a real route the context's callback takes precedence over the controller's road;
// CurrentElevation chooses the same way.
float MBike::CurrentSlope() const {
  if (context && context->IsRealRoute() && context->realRouteSlope) return context->realRouteSlope();
  return bikeController ? bikeController->CurrentSlope() : 0;
}

float MBike::CurrentElevation() const {
  if (context && context->IsRealRoute() && context->realRouteElevation) return context->realRouteElevation();
  return bikeController ? bikeController->CurrentElevation() : 0;
}

// Frontal area from height in cm and weight in kg, scaled by Cfrontal. A team workout puts 175 cm
// and 60 kg in place of the rider's own figures, so body size gives no advantage; that comes to
// about 0.40 before scaling. Negative inputs are raised to 0 because pow of a negative base with a
// fractional exponent is NaN.
float MBike::Sfrontal() const {
  float h = static_cast<float>(userInfo.height), w = userInfo.weight;
  if (context && context->IsTeamWorkout()) {
    h = 175;
    w = 60;
  }
  h = std::max(0.0f, h);
  w = std::max(0.0f, w);
  return Cfrontal * (0.0276f * std::pow(h / 100.0f, 0.725f) * std::pow(w, 0.425f) + 0.1647f);
}

namespace {
// Whole seconds from a start time (s since 1970) to the server time now.
float SecondsSince(const RideContext& ctx, int64_t startSeconds) {
  return static_cast<float>((ctx.ServerNow() - startSeconds * 1000) / 1000);
}
}  // namespace

float MBike::RidingTime() const {
  if (IsOwnBike() && context->ownRidingTime) return context->ownRidingTime();
  return bikeController ? bikeController->ridingTime : 0;
}
void MBike::SetRidingTime(float s) {
  if (bikeController) bikeController->ridingTime = s;
}

// In a team workout the time is shared: the coach's last time comes first, then the time since the
// activity began, and only without either the bike's own counter.
float MBike::PowerRidingTime() const {
  if (context && context->IsTeamWorkout()) {
    if (context->lastCoachTime) return *context->lastCoachTime;
    if (context->activityStartAt) return SecondsSince(*context, *context->activityStartAt);
  }
  return bikeController ? static_cast<float>(bikeController->powerRidingTime) : 0;
}
// Sets both counters together: powerAddTime keeps the fraction and powerRidingTime the whole
// seconds, so 12.7 is stored as 12.7 and 12.
void MBike::SetPowerRidingTime(float s) {
  if (!bikeController) return;
  bikeController->powerAddTime = s;
  bikeController->powerRidingTime = static_cast<int>(s);
}

// The two music modes measure from a shared start on the server clock, so riders see the same
// time. A start that still lies ahead gives 0 instead of a negative time, as does a music match
// that has not begun.
double MBike::CadenceRidingTime() const {
  if (context && context->matchType == MatchType::MusicTeam && context->activityStartAt)
    return std::max(0.0f, SecondsSince(*context, *context->activityStartAt));
  if (context && context->matchType == MatchType::MusicMatch) {
    if (!context->musicMatchStarted || !context->musicMatchStartTime) return 0;
    return std::max(0.0f, SecondsSince(*context, *context->musicMatchStartTime));
  }
  return bikeController ? bikeController->cadenceRidingTime : 0;
}
void MBike::SetCadenceRidingTime(double s) {
  if (bikeController) bikeController->cadenceRidingTime = s;
}
double MBike::HeartRateTime() const { return bikeController ? bikeController->heartRateTime : 0; }
void MBike::SetHeartRateTime(double s) {
  if (bikeController) bikeController->heartRateTime = s;
}
double MBike::StrokeRateTime() const { return bikeController ? bikeController->strokeRateRidingTime : 0; }
void MBike::SetStrokeRateTime(double s) {
  if (bikeController) bikeController->strokeRateRidingTime = s;
}

// The slope, in percent, that PowerModel rides on, limited to -5 to 10. A 14 % climb counts as 10,
// and a team workout is flat.
float MBike::CurrentSlopeForSimulation() const {
  if (context && context->IsTeamWorkout()) return 0;
  float s = CurrentSlope();
  return s < 0 ? std::clamp(s, -5.0f, 0.0f) : std::clamp(s, 0.0f, 10.0f);
}

// The slope used for the pedalling torque, softened before it is limited. By default climbs count
// 0.7 and descents 0.35, so 8 % becomes 5.6 and -20 % becomes -7, then -5. With irakeS01 set both
// count 0.4 within -6 to 6, and 8 % becomes 3.2.
float MBike::CurrentSlopeForCal() const {
  if (context && context->IsTeamWorkout()) return 0;
  float s = CurrentSlope();
  if (context && context->irakeS01) return s < 0 ? std::clamp(s * 0.4f, -6.0f, 0.0f) : std::clamp(s * 0.4f, 0.0f, 6.0f);
  return s < 0 ? std::clamp(s * 0.35f, -5.0f, 0.0f) : std::clamp(s * 0.7f, 0.0f, 10.0f);
}

// Gives a real figure only for trainer model 17 with ERG on and a turning wheel: 200 W at a wheel
// speed of 10 gives 6.8. The wheel speed test also prevents a division by zero. Otherwise a huge
// number is returned, a different one for zero power than for the remaining cases.
float MBike::Torsion() const {
  if (power == 0) return 2147483648.0f;
  if (context && context->trainerModelId == 17 && context->ergOn && context->trainerWheelSpeed > 0)
    return power * 0.34f / context->trainerWheelSpeed;
  return FLT_MAX;
}

// --- parameters and states ------------------------------------------------------------------

void MBike::UpdateDrivingParameter() {
  // Leaves drivingParamSetted false, so UpdateAccAndSpeedBicyle tries again on its next run until
  // the user info has arrived.
  if (!hasUserInfo) return;
  if (context && context->IsTeamWorkout()) {
    // Everyone in a team workout rides the same bike, and equipment and dress are not looked at.
    Mbicyle = 9;
    Cfrontal = CAir = AdditionResist = 1;
    drivingParamSetted = true;
    return;
  }
  if (!userInfo.equipmentDict.empty()) {
    float posture = 0, aero = 0, weight = 0, addition = 0;
    for (const auto& [slot, e] : userInfo.equipmentDict) {
      posture += e.posture;
      aero += e.aerodynamic;
      weight += e.weight;
      addition += e.addition;
    }
    // A sum that comes out at zero or less (items without physics values) keeps the default:
    // a bike never rides without mass or drag.
    if (posture > 0) Cfrontal = posture;
    if (aero > 0) CAir = aero;
    if (weight > 0) Mbicyle = weight;
    // Each point of addition takes 5 % off the total resistance: a sum of 2 gives 0.9.
    AdditionResist = 1 - 0.05f * addition;
  }
  drivingParamSetted = true;
  if (hasOutfitBikeModel && bikeStatus) bikeStatus->useMultipleOffset = outfitUsesMultipleOffset;
  // A visible dress is applied after the equipment and so wins over it. Weight, posture and drag
  // replace the earlier value only when positive, but AdditionResist is replaced regardless.
  const auto& dress = userInfo.dressInfo;
  if (dress.visible) {
    if (dress.weight > 0) Mbicyle = dress.weight;
    if (dress.posture > 0) Cfrontal = dress.posture;
    if (dress.aerodynamic > 0) CAir = dress.aerodynamic;
    AdditionResist = 1 - 0.05f * dress.addition;
  }
}

// With both buffers empty GetLastCheckPointStatus returns null, so CheckExpiry does nothing more
// for this bike until a new state comes in.
void MBike::ClearStatus() {
  unConfirmedStatus = RingBuffer<MsgRidingState>(10);
  confirmedStatus = RingBuffer<MsgRidingState>(10);
}

// Newest goes to the back, so the front is the oldest. ConfirmStatus relies on that order and
// needs states pushed with rising server times.
void MBike::PushBikeStatus(const MsgRidingState& s) { unConfirmedStatus.PushBack(s); }

void MBike::CopyState(MsgRidingState& to, const MsgRidingState& from) {
  // The assignment clears every field and merges the set ones back one by one; a peer's every
  // state is copied twice (into the received states and as the latest), by the hundred a
  // second in a crowd. Made anew, the state takes the presence bits and the fields in one copy;
  // only the size cached for writing it out differs, and writing works that out afresh.
  if (&to == &from) return;
  if (from.has_position()) {
    to = from;  // the assignment keeps the place's own block for the next state
    return;
  }
  // Destroying first is why the self check above is needed: with one object passed as both
  // arguments, the source would be gone before it is copied.
  std::destroy_at(&to);
  std::construct_at(&to, from);
}

// Newest goes to the front, which lets GetLastCheckPointStatus stop at its first match. The stamp
// is what CheckExpiry compares with the local clock.
void MBike::OnReceiveStatus(const MsgRidingState& s) {
  confirmedStatus.PushFront(s, CopyState);
  lastRecvStatusStamp = RideClock::Now();
}

// Drops waiting states up to the confirmed time and records the confirmed one only on an exact
// match. With 100, 200 and 300 waiting, confirming 200 removes the first two and stores it;
// confirming 250 also removes them but stores nothing, and 300 stays. A coach in a team workout
// skips the matching.
void MBike::ConfirmStatus(const MsgRidingState& s) {
  recentRidingInfo = s;
  if (context && context->IsTeamWorkout() && context->isCoach) {
    confirmedStatus.PushFront(s);
    return;
  }
  const int64_t st = proto::GetServerTime(s);
  while (!unConfirmedStatus.Empty()) {
    const int64_t ft = proto::GetServerTime(unConfirmedStatus.Front());
    if (st < ft) return;
    unConfirmedStatus.PopFront();
    if (ft == st) {
      confirmedStatus.PushFront(s);
      return;
    }
  }
}

// The newest unconfirmed state wins whatever its time; t only filters confirmed states, and
// strictly. The pointer leads into the ring buffers, so use it before either of them changes.
const MsgRidingState* MBike::GetLastCheckPointStatus(int64_t t) const {
  if (!unConfirmedStatus.Empty()) return &unConfirmedStatus.Back();
  for (size_t i = 0; i < confirmedStatus.Size(); ++i)
    if (proto::GetServerTime(confirmedStatus[i]) < t) return &confirmedStatus[i];
  return nullptr;
}

// The route is set by hand only when the announced next road differs from the last known one, or
// when no state is known yet. The stored state is replaced last because the comparison needs the
// old one.
void MBike::UpdateRidingInfo(const MsgRidingState& s) {
  auto next = proto::GetNextRoadInfo(s);
  if (recentRidingInfo && proto::GetNextRoadInfo(*recentRidingInfo) == next) {
    CopyState(*recentRidingInfo, s);
    return;
  }
  auto cur = proto::GetCurRoadInfo(s);
  RouteNet* net = Net();
  // Road ids from another rider's state are only used when the network has those roads.
  if (bikeController && net && net->GetRouteById(static_cast<int>(cur.first)) &&
      net->GetRouteById(static_cast<int>(next.first)))
    bikeController->ManualSetNextRoute(cur.first, cur.second != 0, next.first, next.second != 0);
  if (recentRidingInfo) CopyState(*recentRidingInfo, s);
  else recentRidingInfo = s;
}

RouteNet* MBike::Net() const {
  const CatumRomTracker* t = Tracker();
  if (t && t->net) return t->net;
  return bikeController ? bikeController->routeNet : nullptr;
}

// The bike's own overrides come before the network's matrix. The stored value is a RoadKey: 5
// unpacks to road 3, backward. A result of {0, true} means there is no next road, as for a
// negative entry, a key past the matrix, or id 0, which callers pass when the bike has no route.
std::pair<int, bool> MBike::GetNextRoute(int id, bool dir) const {
  const int key = RoadKey(id, dir);
  auto it = OverWriteRouteMatrix.find(key);
  int v;
  if (it != OverWriteRouteMatrix.end()) {
    v = it->second;
  } else {
    RouteNet* net = Net();
    if (!net || id < 1 || key >= static_cast<int>(net->RouteMatrix.size())) return {0, true};
    v = net->RouteMatrix[key];
  }
  if (v < 0) return {0, true};
  return {v / 2 + 1, v % 2 == 0};
}

// Overrides the next road for this bike alone; the network's matrix stays as it is. Refusing ids
// below 1 keeps negative keys out of the map.
void MBike::SetNextRouteMatrix(int lid, bool dir, int lid_next, bool dir_next) {
  if (lid < 1 || lid_next < 1) return;
  OverWriteRouteMatrix[RoadKey(lid, dir)] = RoadKey(lid_next, dir_next);
}

// Prepares the state that holds after the turn, then flips the direction. RevertDirection has to
// stay last: newDir is the opposite of the current direction, and flipping earlier would write the
// old heading and its next road into the state. A negative targetDistance means the turn happens
// at the current distance.
void MBike::TurnAround(float targetDistance) {
  stopTurning = false;
  shouldTurn = true;
  isTurning = true;
  MsgRidingState s;
  proto::Clear(s);
  s.set_id(userInfo.id);
  proto::SetSpeed(s, Speed());
  proto::SetAccelaration(s, bikeController ? bikeController->acceleration : 0);
  s.set_power(static_cast<uint32_t>(power));
  proto::SetDistance(s, targetDistance < 0 ? CurrentDistance() : targetDistance);
  proto::SetOffset(s, Offset());
  const CatumRomTracker* t = Tracker();
  int road = t && t->route ? t->route->id : 0;
  bool newDir = !Direction();
  auto next = GetNextRoute(road, newDir);
  proto::SetRoadInfo(s, road, newDir ? 1 : 0, next.first, next.second ? 1 : 0);
  ridingStatusAfterTurn = s;
  RevertDirection();
}

void MBike::RevertDirection() {
  if (bikeController) bikeController->direction = !bikeController->direction;
}

// Zeroes the speed at once; the flag then makes the physics updates hold speed and acceleration at
// zero.
void MBike::LockSpeed() {
  lockSpeed = true;
  if (bikeController) bikeController->speed = 0;
}

void MBike::EmptyData() {
  if (!bikeController) return;
  bikeController->powerAddTime = 0;
  bikeController->powerRidingTime = 0;
  bikeController->cadenceRidingTime = 0;
  bikeController->heartRateTime = 0;
  bikeController->ridingTime = 0;
}

// Watts from torque and rpm, with the torque fixed at 8: 90 rpm gives about 75 W. Below 40 rpm the
// result is 0, and from 120 rpm on it stays near 100 W.
float MBike::CalculatePowerByCadence(float c) {
  if (c < 40) return 0;
  return std::clamp(c, 40.0f, 120.0f) * 8 / 9.55f;
}

// Takes ownership, and the old strategy is destroyed. Null is accepted: PowerModel then skips the
// wind step.
void MBike::SetWindStrategy(std::unique_ptr<IWindCalculate> strategy) {
  windAffect = std::move(strategy);
  if (windAffect) windAffect->SetBike(this);
}

void MBike::SetWinner(const std::string& type, bool direction) {
  (direction ? stageWinnerStatus : stageWinnerStatus_rev)[type] = true;
}

// Each road has separate boards for the two directions, so the bike's node is sorted into the one
// matching its present heading.
void MBike::AdjustBikePosition() {
  const CatumRomTracker* t = Tracker();
  if (!t || !t->route || !boardRank) return;
  NearbyBoard* board = Direction() ? t->route->forwardBoards.get() : t->route->backwarBoards.get();
  if (board) board->AdjustBoardsPosition(boardRank.get());
}

// The controller is stopped and the node taken off the boards before the object is destroyed, so
// neighbours do not meet a dying bike while walking the board.
void MBike::DestroySelf() {
  if (bikeController) bikeController->SetEnabled(false);
  NearbyBoard::RemoveFromBoards(boardRank.get());
  if (gameObject()) engine::GameObject::Destroy(gameObject());
}

// A snapshot of the bike for the given server time. Power and total distance lose their fraction
// (199.9 W is written as 199), and without a route the road is 0. AccumulateDistance never goes
// below zero, which keeps the cast to unsigned valid.
MsgRidingState MBike::MakeState(int64_t serverTimeMs) const {
  MsgRidingState s;
  proto::Clear(s);
  s.set_id(bikeID);
  s.set_power(static_cast<uint32_t>(power));
  proto::SetSpeed(s, Speed());
  proto::SetAccelaration(s, Acceleration());
  proto::SetDistance(s, CurrentDistance());
  proto::SetOffset(s, Offset());
  const CatumRomTracker* t = Tracker();
  int road = t && t->route ? t->route->id : 0;
  auto next = GetNextRoute(road, Direction());
  proto::SetRoadInfo(s, road, Direction() ? 1 : 0, next.first, next.second ? 1 : 0);
  proto::SetServerTime(s, serverTimeMs);
  s.set_totaldistance(static_cast<uint32_t>(AccumulateDistance()));
  s.set_posture(Posture());
  return s;
}

void MBike::FixedUpdate() {
  // The far peers' beat looks at a bike moving by the second. A bike heard from within the
  // limit stays, whichever it is, and the own bike (never heard from) always, so the check
  // (which repeats both looks: plain reads, so only the work changes) runs only for a peer
  // silent past it.
  if (!movesBySecond && SilentPastLimit() && !IsOwnBike()) CheckExpiry();
}

void MBike::CheckExpiry() {
  if (!context || IsOwnBike()) return;
  // The state's age first: a look for the state is needed only once the rider is silent too long
  // (both are plain looks, so their order changes nothing but the work).
  if (context->bikeLocalTimestamp - lastRecvStatusStamp <= destroyTimeLimit) return;
  // Without a state older than the server time there is nothing to expire, so a rider who has sent
  // nothing yet is not removed here.
  if (!GetLastCheckPointStatus(context->bikeServerTimeStamp)) return;
  // In a rower room match a silent rider keeps the bike and loses only the stored states; in other
  // modes the player is removed.
  if (context->matchType == MatchType::RowerRoomMatch) ClearStatus();
  else if (context->removePlayer) context->removePlayer(bikeID, false);
}

// --- physics --------------------------------------------------------------------------------

void MBike::UpdateAccAndSpeed() {
  if (!context || context->connectMode != ConnectMode::Rower) {
    UpdateAccAndSpeedBicyle();
    return;
  }
  if (context->matchType == MatchType::RowerRoomMatch && context->rowerRaceDistance && bikeController) {
    float d = AccumulateDistance();
    float D = *context->rowerRaceDistance;
    // Just past the finish the boat glides on at a fixed 4 m/s. With a race of 2000 and a
    // deltaDistance of 10, this holds from 2000 up to 2010, after which the speed is locked.
    if (d >= D && d < D + deltaDistance) {
      lockSpeed = false;
      bikeController->acceleration = 0;
      bikeController->speed = 4;
      return;
    }
    // No return here: UpdateAccAndSpeedRowing still runs, sees lockSpeed and clears the
    // acceleration as well.
    if (d >= D + deltaDistance) {
      lockSpeed = true;
      bikeController->speed = 0;
    }
  }
  UpdateAccAndSpeedRowing();
}

// Speed follows from the rider's place in the nearby list, not from power. With fewer than two
// riders listed the fallback in km/h applies, and an own id missing from the list counts as first.
// It reads context unchecked, so call it only in a music mode, which cannot be set without one.
void MBike::MusicSpeed(float fallbackKmh) {
  if (!bikeController) return;
  bikeController->acceleration = 0;
  if (!context->hasNearbyList || context->nearbyPositions.size() < 2) {
    bikeController->speed = fallbackKmh / 3.6f;
    return;
  }
  const auto& pos = context->nearbyPositions;
  auto it = std::find(pos.begin(), pos.end(), context->ownUserId);
  int rank = it == pos.end() ? 0 : static_cast<int>(it - pos.begin());
  bikeController->speed = GetMusicSpeed(rank);
}

// Starts at 25 km/h and loses 1 km/h for every five places, never dropping under 10, and returns
// m/s. Rank 10 gives 23 km/h, about 6.4 m/s; with the bonus of 5 it is 28 km/h, about 7.8 m/s.
float MBike::GetMusicSpeed(int rank) const {
  return std::max(25.0f - rank / 5.0f + GetMusicAddSpeed(), 10.0f) / 3.6f;
}

// Looks at up to four neighbours on the board, walking it by direction, and grants 5 km/h if one
// of them has a total distance below stableCount. Neighbours without a known state are passed
// over.
float MBike::GetMusicAddSpeed() const {
  if (!boardRank || !context) return 0;
  BoardNode* n = boardRank.get();
  for (int i = 0; i < 4; ++i) {
    n = Direction() ? n->Previous() : n->Next();
    if (!n) break;
    MBike* other = n->bike;
    if (other && other->recentRidingInfo &&
        static_cast<int>(other->recentRidingInfo->totaldistance()) < context->stableCount)
      return 5;
  }
  return 0;
}

void MBike::UpdateAccAndSpeedBicyle() {
  if (!bikeController) return;
  if (!drivingParamSetted) UpdateDrivingParameter();
  const MatchType mode = context ? context->matchType : MatchType::Relax;
  if (mode == MatchType::MusicWorkout || mode == MatchType::MusicMatch) {
    if (IsOwnBike()) MusicSpeed(20);
  } else if (mode == MatchType::MusicTeam) {
    if (IsOwnBike()) MusicSpeed(25);
  } else if (mode == MatchType::MusicFreeRide && context->musicFreeRideSection) {
    bikeController->speed = 20 / 3.6f;
    bikeController->acceleration = 0;
  } else if (!PowerModel()) {
    // PowerModel has already stopped the pedals for zero power; UpdateAnimation would set them
    // turning again from calculatedCadence.
    return;
  }
  if (lockSpeed) {
    bikeController->acceleration = 0;
    bikeController->speed = 0;
  }
  UpdateAnimation();
}

// Rescales power as if everyone had an FTP of 180, so riders of different strength move alike for
// the same effort: 200 W at an FTP of 250 becomes 144. Within 10 % of FTP around the target, the
// target itself is used: 215 W against a target of 200 also gives 144, which smooths small swings.
// It needs a context.
float MBike::NormalisedPower(float p) const {
  float f = context->connectMode == ConnectMode::SpinningBike ? static_cast<float>(userInfo.spinAbility)
                                                              : userInfo.FTP;
  // Without an FTP (or ability) there is nothing to normalise by: the power stands as it is.
  if (!(f > 0)) f = 180;
  float e = context->isCoach ? CadencePower() : context->targetPower;
  float out = p / f * 180;
  if (e > 0 && std::fabs(CadencePower() - e) / f <= 0.1f) out = e / f * 180;
  return out;
}

// Sets the acceleration from the force at the wheel, p / v, less rolling, slope and air
// resistance, divided by mass. For 200 W at 8 m/s and 80 kg on the flat, 25 N drive against 3.1 N
// rolling, before air drag. Returns false for zero power, when the pedals are already stopped.
bool MBike::PowerModel() {
  FixRouteControl& ctl = *bikeController;
  // The floor keeps p / v finite when the bike stands still.
  const float v = std::max(0.25f, ctl.speed);
  float p = CadencePower();
  float mu = Muser;
  if (context && context->IsTeamWorkout()) {
    // Normalising comes first, so that the rate for catching up with the coach scales the levelled
    // power and is not lost when the power snaps to its target.
    p = NormalisedPower(p);
    if (context->coachBike) p *= CalTeamWorkoutRate(context->coachBike);
    mu = 60;
  }
  const float mb = Mbicyle;
  const float slope = CurrentSlopeForSimulation();
  float m = mu + mb;
  if (!(m > 0)) m = 80;  // a record without any mass still rides with a plausible one

  if (context && windAffect && context->DraftingActive(bikeID)) {
    // Whatever the strategy works out, the ratio stays between 0.4 and 1.
    float ratio = std::clamp(windAffect->CalWindAffect(), 0.4f, 1.0f);
    windAffect->ApplyRatio(ratio);
    if (context->breakingWind == 1 && IsOwnBike()) {
      windBreakPanelShown = windAffect->CurWindBreakState() != Utils::WindBreakState::None;
      windBreakPanelRatio = ratio;
    }
  } else if (windAffect) {
    windAffect->SetCurWindBreakState(Utils::WindBreakState::None);
    windAffect->ApplyRatio(1);
  }

  const float rel = v - Vwind;
  float acc = (p / v - AdditionResist * (m * 0.004f * 9.81f + m * slope * 9.81f / 100.0f +
                                         fdrafting * rel * Dair * Sfrontal() * 0.5f * CAir * 0.88f * rel)) /
              m;
  if (IsZero(p)) {
    ctl.isShake = false;
    ctl.pedalSpeed = 0;
    // Below 10 km/h a rider who stops pedalling brakes by at least 1 m/s², even downhill, so the
    // bike comes to rest instead of creeping on.
    ctl.acceleration = Speed() * 3.6f >= 10 ? acc : std::min(-1.0f, acc);
    return false;
  }
  // At the 0.25 m/s floor, 200 W would push with 800 N, some 10 m/s² for 80 kg, so the start is
  // capped at 2.
  if (v <= 1) acc = std::min(acc, 2.0f);
  ctl.acceleration = acc;
  return true;
}

// Picks the entry with the first key above the player count, or the last entry when no key is
// higher. With keys 5 and 10, a count of 4 uses the entry for 5, while 5 and 12 both use the one
// for 10. The result is kept, and the table is read again only when the count changes.
float MBike::GetTeamworkoutMinDis() {
  if (!context) return 20;
  const float count = static_cast<float>(context->nearbyPlayerCount);
  if (count == lastPlayerCount) return lastDistance;
  const auto& table = context->teamWorkoutParams;
  float d = 20;
  if (!table.empty()) {
    auto above = table.upper_bound(context->nearbyPlayerCount);
    d = above != table.end() ? above->second : table.rbegin()->second;
  }
  lastPlayerCount = count;
  lastDistance = d;
  return d;
}

// Steers towards the coach by speed alone: 10 when within 6 units or without a usable coach, 11
// when the coach is ahead, 9 when behind. The sign of the dot product with the bike's forward
// vector tells ahead from behind.
void MBike::ConfigSpeed() {
  if (!bikeController) return;
  MBike* coach = context ? context->coachBike : nullptr;
  bikeController->speed = 10;
  if (!coach || coach == this || !coach->bikeController) return;
  const engine::Vector3 me = bikeController->target_pos, him = coach->bikeController->target_pos;
  const engine::Vector3 to{him.x - me.x, him.y - me.y, him.z - me.z};
  if (std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z) < 6) return;
  const engine::Vector3 fwd = bikeController->target_rotation * engine::Vector3::Forward();
  const float dot = to.x * fwd.x + to.y * fwd.y + to.z * fwd.z;
  bikeController->speed = dot > 0 ? 11.0f : dot < 0 ? 9.0f : 10.0f;
}

// Returns a factor for power, not speed. The coach's last reported distance is carried forward to
// now: 1000 m at 10 m/s, reported 500 ms ago, gives 1005. A rider at 990 with no disCoachDiff is
// then 15 behind. Being ahead gives 0.4, up to 5 behind 1, further back bAdjcentRatio, and beyond
// distanceAfterCoach 2.4.
float MBike::CalTeamWorkoutRate(MBike* coach) {
  if (!coach || !coach->recentRidingInfo || !context) return 1;
  const MsgRidingState& s = *coach->recentRidingInfo;
  float target = coach->Speed() * static_cast<float>(context->bikeServerTimeStamp - proto::GetServerTime(s)) / 1000.0f +
                 static_cast<float>(s.totaldistance());
  float diff = target - AccumulateDistance() - context->disCoachDiff;
  float ratio = 1;
  if (diff < 0) ratio = 0.4f;
  else if (diff > context->distanceAfterCoach) ratio = 2.4f;
  else if (diff > 5) ratio = bikeStatus ? bikeStatus->bAdjcentRatio() : 1;
  engine::Log::Warning("ratio:", ratio, "disDiff", diff, "targetRunnedDistance", target,
                       "AccumulateDistance", AccumulateDistance(), " BikeManager.manager.disCoachDiff",
                       context->disCoachDiff, "id:", bikeID);
  return ratio;
}

void MBike::UpdateAccAndSpeedRowing() {
  if (!bikeController) return;
  FixRouteControl& ctl = *bikeController;
  const float v = std::max(0.25f, ctl.speed);
  const float p = CadencePower();
  float m = Muser + Mbicyle;
  if (!(m > 0)) m = 80;
  const float k = C8 * std::pow(m, 0.6667f);
  float acc = (p / v - k * v * v) / m;
  // Drag power grows with the cube of speed, so the cube root of p / k is about the speed this
  // power can hold. The next line closes at most half the gap per second: at 3 m/s with 4 in
  // reach, the acceleration is limited to 0.5.
  const float vt = std::pow(p / k, 0.33f);
  if (v < 1 || acc > 0) acc = std::min(acc, (vt - v) * 0.5f);
  ctl.acceleration = IsZero(p) ? -0.7f : acc;
  if (lockSpeed) {
    ctl.acceleration = 0;
    ctl.speed = 0;
  }
}

void MBike::UpdateAnimation() {
  if (!bikeController) return;
  FixRouteControl& ctl = *bikeController;
  // Also keeps the division by cadence below away from zero.
  if (calculatedCadence <= 10) {
    ctl.isShake = false;
  } else {
    const float s = CurrentSlopeForCal();
    // Stronger riders get a smaller factor: 12 at an FTP of 200, 10 at 300. An FTP of 50 or less
    // is treated like 200.
    const float k = userInfo.FTP <= 50 ? 12.0f : 12.0f - (userInfo.FTP - 200.0f) / 50.0f;
    lastTorque = (s * 0.5f + k) * power / (calculatedCadence * 3.14159265f * 0.1725f);
    // The two thresholds keep the rider from flickering between shaking and sitting still. At
    // slope 4, FTP 200, 300 W and 80 rpm the torque is about 97; a 70 kg rider starts shaking
    // above 77, stops below 63, and stays as before in between.
    if (lastTorque > 1.1f * Muser) ctl.isShake = true;
    else if (lastTorque < 0.9f * Muser) ctl.isShake = false;
  }
  const MatchType mode = context ? context->matchType : MatchType::Relax;
  const bool musicClass = mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam ||
                          mode == MatchType::MusicMatch ||
                          (mode == MatchType::MusicFreeRide && context->musicFreeRideSection);
  if (musicClass) {
    // In a music class the pedals follow the step's target, 90 rpm being 1.5 turns per second;
    // without a target the last pedal speed stays.
    if (context->stepTargetCadence) ctl.pedalSpeed = *context->stepTargetCadence / 60.0f;
  } else {
    ctl.pedalSpeed = calculatedCadence / 60.0f;
  }
}

}  // namespace quorin
