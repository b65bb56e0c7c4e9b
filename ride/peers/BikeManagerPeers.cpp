// The ride driver's focus and view switching, the made-up records of lead cars and coaches,
// the own bike's jumps and the nearby-list look-ups.
#include "engine/Log.h"
#include "engine/Task.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/RouteNet.h"

namespace quorin {

void BikeManager::SwitchPlayerView(MBike* bike) {
  if (bike == primaryBike) bike = nullptr;
  if (bike == focusPlayer) return;
  focusPlayer = bike;
  MBike* focus = GetFocusPlayer();
  targetBikeID = focus ? focus->bikeID : user.id;
  if (onFocusChanged) onFocusChanged(focus);
}

bool BikeManager::FindPlayerBikeWithID(uint32_t id) const {
  MBike* focus = GetFocusPlayer();
  return (focus && focus->bikeID == id) || GetPlayerById(id) != nullptr;
}

void BikeManager::CheckShouldWeBack(MBike* bike) {
  if (bike && bike == focusPlayer) SwitchPlayerView(nullptr);
}

engine::Task<void> BikeManager::SwitchPlayer(uint32_t targetId, std::function<void()> success,
                                             std::function<void()> failure) {
  for (int retry = 0; retry < 5 && !FindPlayerBikeWithID(targetId); ++retry) co_await engine::WaitSeconds(0.6);
  if (FindPlayerBikeWithID(targetId)) {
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
  return u;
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
  c->startDistance = direction ? 0 : road->totalDistance();
  c->direction = direction;
  c->SetStartOffset(0);
  c->ResetPosition(true, roadId, true);
  ConfigureMainPlayer();
  disablePublish = false;
}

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
  std::optional<float> behind = routeNet->DistanceAlong(nullptr, road, x, !dir, otherRoad, otherX, kReach);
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
  return focus ? GetMsgPosInNearBy(focus->bikeID) : nullptr;
}

}  // namespace quorin
