// The ride driver's guide bikes: the match guide bike that teaches drafting and the four
// music-class guide bikes with their local nearby list. They are simulated here, without a server.
#include <algorithm>

#include "engine/Log.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin {

sync_messages::UserInfo BikeManager::GuideUser(uint32_t id, const std::string& nickname) const {
  // The guide gets the rider's build and equipment under its own id and name, with no dressInfo
  // carried over.
  sync_messages::UserInfo g;
  g.id = id;
  g.nickname = nickname;
  g.sex = user.sex;
  g.avatar = user.avatar;
  g.weight = user.weight;
  g.height = user.height;
  g.BWD = user.BWD;
  g.equipmentDict = user.equipmentDict;  // a copy: the guide's dressing never changes the rider's
  g.dressInfo = {};
  return g;
}

void BikeManager::MakeGuideMatchPlayer(Utils::WindBreakState state) {
  // One match guide exists at a time: while windBreakBike is set, a call does nothing, even with a
  // different state. Changing from Ahead to another state therefore needs DeleteMatchGuideBike
  // first.
  if (state == Utils::WindBreakState::None || !primaryBike || windBreakBike) return;
  MBike& own = *primaryBike;
  sync_messages::UserInfo g = GuideUser(kMatchGuideId, "Rarizoro");
  proto::MsgRidingState s = NewMsgRidingState(kMatchGuideId);  // empty: no such bike yet
  s.set_id(kMatchGuideId);
  // Distance counts from the road's start, so the sign flips for a rider going the other way: a
  // guide Ahead of a bike at 100 m is placed at 103 m when Direction() is true and at 97 m when it
  // is false.
  float along = state == Utils::WindBreakState::Ahead ? 3.0f : -3.0f;
  proto::SetDistance(s, own.CurrentDistance() + (own.Direction() ? along : -along));
  proto::SetOffset(s, own.Offset());
  proto::SetServerTime(s, ServerNow());
  int road = RoadId();
  auto next = own.GetNextRoute(road, own.Direction());
  // A negative road id is raised to 0 first, since the unsigned cast would turn it into a huge
  // number.
  proto::SetRoadInfo(s, static_cast<uint32_t>(std::max(0, road)), own.Direction() ? 1 : 0,
                     static_cast<uint32_t>(next.first), next.second ? 1 : 0);
  proto::SetSpeed(s, own.Speed());
  windBreakBike = MakeNewPlayer(s, g, false);
  // On failure the pointer stays null, so a later call can try again.
  if (!windBreakBike) return;
  // The filter starts one below this record's server time, so the same record, handed to
  // AdjustPeerPlayer at the end, carries a later stamp than the filter.
  windBreakBike->stampfilter = static_cast<uint64_t>(proto::GetServerTime(s) - 1);
  if (!predefinedLines.empty()) windBreakBike->OverWriteRouteMatrix = own.OverWriteRouteMatrix;
  windBreakBike->bikeController->accumulateDistance = own.AccumulateDistance();
  windBreakBike->bikeController->SetBikeAnim(BikeAnimType::Guide);
  windBreakBike->bikeController->SetGuideMaterialColor(state == Utils::WindBreakState::Ahead ? engine::Color{0, 1, 0, 1}
                                                                                       : engine::Color{1, 0, 0, 1});
  AdjustPeerPlayer(s);
}

// Combines the rider's live effort (power, speed, cadence, heart rate, acceleration) with the
// guide's own place on the road, so the guide is driven at the rider's pace from where it stands.
// If either bike is missing, the record is returned just as NewMsgRidingState made it.
proto::MsgRidingState BikeManager::GetWindbreakMessage() {
  proto::MsgRidingState m = NewMsgRidingState(kMatchGuideId);
  if (!windBreakBike || !primaryBike) return m;
  MBike& own = *primaryBike;
  m.set_power(static_cast<uint32_t>(own.Power()));
  proto::SetSpeed(m, own.Speed());
  m.set_cadence(static_cast<uint32_t>(own.Cadence()));
  m.set_heartrate(static_cast<uint32_t>(own.HeartRate()));
  proto::SetAccelaration(m, own.Acceleration());
  m.set_id(kMatchGuideId);
  proto::SetDistance(m, windBreakBike->CurrentDistance());
  // Clamped before the cast, because converting a negative float to an unsigned type is undefined
  // in C++.
  m.set_totaldistance(static_cast<uint32_t>(std::max(0.0f, windBreakBike->AccumulateDistance())));
  const CatumRomTracker* t = windBreakBike->Tracker();
  int road = t && t->route ? t->route->id : 0;
  // The next turn is the rider's, not one worked out for the guide, so the guide is sent the same
  // way at the junction.
  auto next = own.GetNextRoute(RoadId(), own.Direction());
  proto::SetRoadInfo(m, static_cast<uint32_t>(road), windBreakBike->Direction() ? 1 : 0,
                     static_cast<uint32_t>(next.first), next.second ? 1 : 0);
  return m;
}

// The bike is removed in two stages: it is detached from windBreakBike at once, then taken out of
// the player list when HideGuideBike calls back. With no guide present, finishCallback runs
// immediately.
void BikeManager::DeleteMatchGuideBike(std::function<void()> finishCallback) {
  MBike* guide = windBreakBike;
  if (!guide) {
    if (finishCallback) finishCallback();
    return;
  }
  windBreakBike = nullptr;  // its simulation stops now
  // The bike may be destroyed while it is being hidden. The handle lets the callback notice this
  // without touching the old pointer; finishCallback runs in both cases.
  auto handle = guide->gameObject()->Handle();
  guide->bikeController->HideGuideBike([this, handle, cb = std::move(finishCallback)] {
    if (!handle.expired()) RemovePlayer(kMatchGuideId, true);
    if (cb) cb();
  });
}

void BikeManager::MakeGuideMusicWorkoutPlayer() {
  if (!primaryBike) return;
  MBike& own = *primaryBike;
  for (uint32_t n = 0; n < 4; ++n) {
    uint32_t id = kMusicGuideId + n;
    // Guides already present are kept, so a repeated call creates just the missing ones.
    if (GetPlayerById(id)) continue;
    sync_messages::UserInfo g = GuideUser(id, "Rarizoro " + std::to_string(n));
    if (GameController::manager)
      GameController::manager->UpdateUser(g);  // the lists find the guides' names
    proto::MsgRidingState s = NewMsgRidingState(id);
    s.set_id(id);
    // All the guides start from the same spot, 5 m in front of the rider in the riding direction;
    // their speeds by rank spread them out later.
    proto::SetDistance(s, own.CurrentDistance() + (own.Direction() ? 5.0f : -5.0f));
    int road = RoadId();
    auto next = own.GetNextRoute(road, own.Direction());
    proto::SetRoadInfo(s, static_cast<uint32_t>(std::max(0, road)), own.Direction() ? 1 : 0,
                       static_cast<uint32_t>(next.first), next.second ? 1 : 0);
    proto::SetServerTime(s, ServerNow());
    MBike* b = MakeNewPlayer(s, g, false);
    if (!b) continue;
    b->stampfilter = static_cast<uint64_t>(proto::GetServerTime(s) - 1);
    if (!predefinedLines.empty()) b->OverWriteRouteMatrix = own.OverWriteRouteMatrix;
    b->bikeController->accumulateDistance = own.AccumulateDistance();
    b->bikeController->SetBikeAnim(BikeAnimType::Guide);
    b->bikeController->SetGuideMaterialColor(engine::Color{0.24f, 0.47f, 1, 1});
    AdjustPeerPlayer(s);
  }
  musicGuidesRunning = true;
}

// Builds a fresh nearby list from the guides' fixed levels, inserts the rider according to the
// current streak, and then sends each guide a riding record whose speed depends on its resulting
// rank.
void BikeManager::SimulateMusicWorkoutGuideBike() {
  if (!primaryBike) return;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(static_cast<uint32_t>(ServerNow() / 1000));
  list.set_onlineusersnum(4);
  uint32_t ownPower = static_cast<uint32_t>(primaryBike->Power());
  auto guideSymbol = [](int level) {
    // The match type fills the top 8 bits and the level the lower 24. The mask keeps an oversized
    // or negative level from spilling into the type.
    return (static_cast<uint32_t>(MatchType::MusicWorkout) << 24) | (static_cast<uint32_t>(level) & 0xFFFFFF);
  };
  for (int n = 0; n < 4; ++n) {
    auto* e = list.add_positions();
    e->set_id(kMusicGuideId + n);
    e->set_power(ownPower);
    e->set_symbol(guideSymbol(stableCountList[n]));
    // This field carries the guide's level here, not metres; GetMusicAIMessage fills it the same
    // way.
    e->set_totaldistance(static_cast<uint32_t>(stableCountList[n]));
    // Calling the mutable accessor creates the submessage, so the entry has a position even though
    // no coordinates are set.
    e->mutable_position();
    e->set_speed(0);
    e->set_roadno(0);
  }
  // The rider stands before the first guide whose level the streak reaches.
  int streak = context.stableCount;
  // The value 4 places a rider whose streak reaches no level behind all the guides.
  int at = 4;
  for (int n = 0; n < 4; ++n)
    if (stableCountList[n] <= streak) {
      at = n;
      break;
    }
  proto::MsgUserPositionMessage rider;
  rider.set_id(user.id);
  rider.set_power(ownPower);
  rider.mutable_position();
  rider.set_totaldistance(0);
  rider.set_speed(0);
  rider.set_roadno(0);
  auto* slot = list.add_positions();
  *slot = rider;
  // The rider was appended last and is swapped upward to its place, which keeps the guides in
  // order. With at = 2 the swaps are 4-3 and 3-2, and the former entries 2 and 3 move down to 3
  // and 4.
  for (int i = list.positions_size() - 1; i > at; --i) list.mutable_positions()->SwapElements(i, i - 1);
  nearByDatas = list;
  int count = 0;
  for (int rank = 0; rank < list.positions_size(); ++rank) {
    if (list.positions(rank).id() == user.id) continue;
    // count numbers the guides alone, while rank also counts the rider. With the rider at index 2,
    // guides 0 and 1 get ranks 0 and 1, and guides 2 and 3 get ranks 3 and 4.
    AdjustPeerPlayer(GetMusicAIMessage(count++, rank));
  }
  nearByReceiveTime = LocalNow();
}

// idx selects the guide and its level, so it must be a valid index into stableCountList; rank
// affects nothing but the speed and the log line.
proto::MsgRidingState BikeManager::GetMusicAIMessage(int idx, int rank) {
  uint32_t id = kMusicGuideId + static_cast<uint32_t>(idx);
  proto::MsgRidingState m = NewMsgRidingState(id);
  MBike* b = GetPlayerById(id);
  if (!b || !primaryBike) return m;
  // The basic speed is in km/h and the record takes m/s: 36 becomes 10.
  proto::SetSpeed(m, MBike::GetMusicBasicSpeed(rank) / 3.6f);
  proto::SetDistance(m, b->CurrentDistance());
  int level = stableCountList[static_cast<size_t>(idx)];
  m.set_totaldistance(static_cast<uint32_t>(level));
  proto::SetServerTime(m, ServerNow());
  m.set_symbol((static_cast<uint32_t>(MatchType::MusicWorkout) << 24) | static_cast<uint32_t>(level));
  const CatumRomTracker* t = b->Tracker();
  int road = t && t->route ? t->route->id : 0;
  auto next = primaryBike->GetNextRoute(RoadId(), primaryBike->Direction());
  proto::SetRoadInfo(m, static_cast<uint32_t>(road), b->Direction() ? 1 : 0, static_cast<uint32_t>(next.first),
                     next.second ? 1 : 0);
  engine::Log::Info("[RIDE] music guide " + std::to_string(id) + " at " + std::to_string(rank) +
                    ": " + std::to_string(proto::GetSpeed(m)) + " m/s, " +
                    std::to_string(b->CurrentDistance()) + " m, level " + std::to_string(level));
  return m;
}

}  // namespace quorin
