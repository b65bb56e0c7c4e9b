// The ride driver's focus and view switching, the made-up records of lead cars and coaches,
// the own bike's jumps and the nearby-list look-ups.
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/MBikeRouteGuider.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"

namespace quorin {

void BikeManager::SwitchPlayerView(MBike* bike) {
  // The own view is stored as a null focusPlayer, so passing the own bike and passing null mean
  // the same. Asking for the view already shown returns below without calling onFocusChanged.
  if (bike == primaryBike) bike = nullptr;
  if (bike == focusPlayer) return;
  focusPlayer = bike;
  MBike* focus = GetFocusPlayer();
  targetBikeID = focus ? focus->bikeID : user.id;
  // The riders around the new focus (and the focus itself) move every frame from now on.
  StepFarPeers(static_cast<float>(engine::MainLoop::Get().DeltaTime()));
  if (onFocusChanged) onFocusChanged(focus);
}

bool BikeManager::FindPlayerBikeWithID(uint32_t id) const {
  MBike* focus = GetFocusPlayer();
  return (focus && focus->bikeID == id) || GetPlayerById(id) != nullptr;
}

void BikeManager::CheckShouldWeBack(MBike* bike) {
  // Matters just for the bike in focus; the loss of another bike leaves the view alone.
  if (!bike || bike != focusPlayer) return;
  // A rider who only watches a room follows a participant; everyone else returns to the own view.
  const bool room =
      matchType == MatchType::DateRidingMatch || matchType == MatchType::DateRidingWorkout;
  if (room && !isRoomParticipant) {
    focusPlayer = nullptr;  // the bike is going
    SwitchFollowParticipant();
  } else {
    SwitchPlayerView(nullptr);
  }
}

void BikeManager::SwitchFollowParticipant() {
  const proto::MsgUserPositionMessage* first = GetFirstPosInNearBy();
  if (!first) {
    SwitchPlayerView(nullptr);
    return;
  }
  // The id is copied because `first` points into nearByDatas, which may be replaced while the
  // coroutine below is waiting.
  const uint32_t id = first->id();
  engine::Log::Info("[RIDE] following participant " + std::to_string(id));
  targetBikeID = id;
  if (MBike* b = GetPlayerById(id)) {
    SwitchPlayerView(b);
    return;
  }
  engine::StartRoutine(SwitchPlayer(id, nullptr, nullptr), gameObject()->Handle());
}

// The result points into nearByDatas, so callers must not keep it after the list is replaced.
const proto::MsgUserPositionMessage* BikeManager::GetFirstPosInNearBy() const {
  if (!nearByDatas) return nullptr;
  for (const auto& p : nearByDatas->positions()) {
    if (!context.isRoomParticipant || !context.isRoomParticipant(p.id())) continue;
    return FindPlayerBikeWithID(p.id()) ? &p : nullptr;
  }
  return nullptr;
}

bool BikeManager::GetParticipantInNearBy() const {
  if (!nearByDatas) return false;
  for (const auto& p : nearByDatas->positions())
    if (context.isRoomParticipant && context.isRoomParticipant(p.id()) &&
        FindPlayerBikeWithID(p.id()))
      return true;
  return false;
}

engine::Task<void> BikeManager::SwitchPlayer(uint32_t targetId, std::function<void()> success,
                                             std::function<void()> failure) {
  LoadingUI* busy = GameController::manager ? GameController::manager->loadingUI : nullptr;
  // Waits up to five times 0.6 s, 3 s in all, for the bike to appear; a bike that is already there
  // is switched to without waiting.
  for (int retry = 0; retry < 5 && !FindPlayerBikeWithID(targetId); ++retry) {
    if (busy) busy->ShowWithText("");
    co_await engine::WaitSeconds(0.6);
    // Fetched again after each wait, because the manager or its loading UI may have changed while
    // the coroutine was suspended.
    busy = GameController::manager ? GameController::manager->loadingUI : nullptr;
  }
  if (busy) busy->Hide();
  if (FindPlayerBikeWithID(targetId)) {
    // FindPlayerBikeWithID also accepts the focus bike, so this look-up can still give null, which
    // SwitchPlayerView takes as the own view.
    SwitchPlayerView(GetPlayerById(targetId));
    if (success) success();
  } else if (failure) {
    failure();
  }
}

sync_messages::UserInfo BikeManager::MakeAFictitiousUserInfo(uint32_t uid) const {
  sync_messages::UserInfo u;
  u.id = uid;
  u.nickname = "Coach " + std::to_string(uid);
  u.sex = user.sex;
  u.avatar = user.avatar;
  u.weight = user.weight;
  u.height = user.height;
  u.BWD = user.BWD;
  // Registers the made-up user with the game controller too, so the record is not known to the
  // caller alone.
  if (GameController::manager) GameController::manager->UpdateUser(u);
  return u;
}

engine::Task<void> BikeManager::ChangePosToTargetPlayer(MBike* target) {
  if (!primaryBike || !target || !target->Tracker() || !target->Tracker()->route) co_return;
  const uint32_t targetId = target->bikeID;
  // Held until the end of the frame, so that the bike's state is not published halfway through the
  // jump.
  disablePublish = true;
  FixRouteControl* c = primaryBike->bikeController;
  if (context.IsTeamWorkout()) {
    // Behind the coach: the session counts from the coach's distance, the route follows the
    // coach's from the step the coach is on, and the physics closes the distance difference.
    const proto::MsgRidingState* last =
        target->recentRidingInfo ? &*target->recentRidingInfo : nullptr;
    const float coachTotal =
        last ? static_cast<float>(last->totaldistance()) : target->AccumulateDistance();
    activityStartDistance = coachTotal;
    if (primaryBike->routeGuider) {
      // The low 16 bits of the symbol hold the coach's step counted from 1, while the guider takes
      // an index from 0: step 3 becomes 2, and both 0 and a missing record give 0.
      const uint32_t step = last ? (last->symbol() & 0xFFFF) : 0;
      primaryBike->routeGuider->ConfigureRouteAccordingToCoach(
          step > 0 ? static_cast<int>(step) - 1 : 0, target->Tracker()->route->id);
    }
    const float age =
        last ? static_cast<float>(ServerNow() - proto::GetServerTime(*last)) / 1000.0f : 0;
    // The coach has ridden on since the last record, so its total is extrapolated by speed times
    // age. At 8 m/s, 0.5 s old, with a total of 1200 m and the own bike at 1150 m, the difference
    // is 54 m.
    context.disCoachDiff = target->Speed() * age + coachTotal - c->accumulateDistance;
    CalculatePosOfTeamWorkout(target, context.distanceAfterCoach);
  } else {
    // Outside a team workout the bike takes over the target's exact road, distance, direction and
    // side offset.
    c->startDistance = target->CurrentDistance();
    c->direction = target->Direction();
    c->SetStartOffset(target->bikeController->startOffset);
    c->ResetPosition(true, target->Tracker()->route->id, false);
    ConfigureMainPlayer();
  }
  co_await engine::WaitEndOfFrame{};
  disablePublish = false;
  (void)targetId;
}

void BikeManager::CalculatePosOfTeamWorkout(MBike* targetBike, float distanceAfter) {
  if (!primaryBike || !targetBike || !targetBike->Tracker() || !targetBike->Tracker()->route ||
      !routeNet)
    return;
  // The place `distanceAfter` m behind the target along the roads (the target's turns).
  int road = targetBike->Tracker()->route->id;
  float x = targetBike->CurrentDistance();
  bool dir = targetBike->Direction();
  float m = distanceAfter;
  // Walks backwards road by road until the distance is used up. For a target at 30 m riding
  // forward and 50 m to go back, 20 m remain at the road's start; if the road behind is 100 m long
  // and entered at its far end, the place is 80 m along it. The guard ends the walk on a loop of
  // very short roads.
  for (int guard = 0; guard < 64 && m > 0; ++guard) {
    CatmullRomSpline* r = routeNet->GetRouteById(road);
    if (!r) break;
    const float back = dir ? x : r->totalDistance() - x;  // room behind on this road
    if (m <= back) {
      x = dir ? x - m : x + m;
      m = 0;
      break;
    }
    m -= back;
    RouteConnection prev = routeNet->GetNextRoute(nullptr, road, !dir);  // the road behind
    // Where no road lies behind, the bike is put at this road's end, closer to the target than
    // asked.
    if (!prev.toRoute) {
      x = dir ? 0 : r->totalDistance();
      break;
    }
    road = prev.toRoute->id;
    // The connection's direction is the one for moving backwards, so the riding direction is its
    // opposite, and x starts at the end where the backward walk enters.
    dir = !prev.toRouteDirection;  // ridden toward this end
    x = prev.toRouteDirection ? 0 : prev.toRoute->totalDistance();
  }
  CatmullRomSpline* r = routeNet->GetRouteById(road);
  const float half = r ? r->roadWidth / 2 : 2;
  // A random place across the road, at least 0.2 m from the middle and the edge: a 4 m road gives
  // 0.2 to 1.8. On a very narrow road the inner max keeps the range from inverting and yields 0.2.
  // The sign then follows the direction, so opposite directions use opposite sides.
  const float lat = std::fabs(context.RandomRange(0.2f, std::max(0.2f, half - 0.2f)));
  const float offset = dir ? lat : -lat;
  FixRouteControl* c = primaryBike->bikeController;
  c->startDistance = x;
  c->direction = dir;
  c->SetStartOffset(offset);
  c->ResetPosition(true, road, false);
  // The bike status holds its own offset and must be given the same value as the controller.
  if (primaryBike->bikeStatus) primaryBike->bikeStatus->SetOffset(offset, false);
  ConfigureMainPlayer();
}

void BikeManager::ChangePosToRoadAndDirection(int roadId, bool direction) {
  if (!primaryBike || !routeNet) return;
  CatmullRomSpline* road = routeNet->GetRouteById(roadId);
  if (!road) {
    engine::Log::Warning("[RIDE] no road " + std::to_string(roadId) + " to move to");
    return;
  }
  disablePublish = true;
  FixRouteControl* c = primaryBike->bikeController;
  // The start is the end from which the road is ridden: 0 going forward, the full length going
  // backward.
  c->startDistance = direction ? 0 : road->totalDistance();
  c->direction = direction;
  c->SetStartOffset(0);
  c->ResetPosition(true, roadId, true);
  ConfigureMainPlayer();
  // Publishing goes on at the end of the frame.
  engine::StartRoutine(
      [](BikeManager* self) -> engine::Task<void> {
        co_await engine::WaitEndOfFrame{};
        // Compared before use, so a driver that is no longer the current one is not touched.
        if (BikeManager::manager == self) self->disablePublish = false;
      }(this),
      gameObject()->Handle());
}

// Returns a signed gap in metres, positive when the other bike is ahead and negative when it is
// behind. There is no value for the own bike itself, for a bike without a route, or when neither
// search finds it within kReach.
std::optional<float> BikeManager::GapAlongRoute(const MBike& other) const {
  const float kReach = 2000;
  if (!primaryBike || !routeNet || &other == primaryBike) return std::nullopt;
  const CatumRomTracker* mine = primaryBike->Tracker();
  const CatumRomTracker* theirs = other.Tracker();
  if (!mine || !mine->route || !theirs || !theirs->route) return std::nullopt;
  const int road = mine->route->id, otherRoad = theirs->route->id;
  const float x = primaryBike->CurrentDistance(), otherX = other.CurrentDistance();
  const bool dir = primaryBike->Direction();
  // Ahead: the roads the own bike will ride (its own turns); behind: the roads it came along.
  std::optional<float> ahead =
      routeNet->DistanceAlong(primaryBike->bikeController, road, x, dir, otherRoad, otherX, kReach);
  std::optional<float> behind =
      routeNet->DistanceAlong(nullptr, road, x, !dir, otherRoad, otherX, kReach);
  // On a circuit the other bike can be found both ways, and the shorter one wins: 900 m ahead and
  // 300 m behind gives -300. A tie counts as ahead.
  if (ahead && (!behind || *ahead <= *behind)) return *ahead;
  if (behind) return -*behind;
  return std::nullopt;
}

const proto::MsgUserPositionMessage* BikeManager::GetMsgPosInNearBy(uint32_t id) const {
  if (!nearByDatas) return nullptr;
  for (const auto& p : nearByDatas->positions())
    if (p.id() == id) return &p;
  return nullptr;
}

const proto::MsgUserPositionMessage* BikeManager::GetFoucsPosInNearBy() const {
  MBike* focus = GetFocusPlayer();
  // Null means either that there is no focus bike or that the nearby list has no entry for it.
  return focus ? GetMsgPosInNearBy(focus->bikeID) : nullptr;
}

}  // namespace quorin
