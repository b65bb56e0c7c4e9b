/*
 * Runs the computer riders: a timer makes batches of bots, and each bot then produces its own
 * rider states locally. UpdateState leads through CreateBike and CreateSomeBike to MakeAIPlayer,
 * which walks the road network for a start place, fills in a state and has the driver make a bike
 * from it. From then on AIBike::Update sets the power, steps the physics and hands the result to
 * the driver's AdjustPeerPlayer, as for any peer. AIBikeList holds plain pointers that own
 * nothing, so a bot has to leave it through RemoveBike before its object is destroyed.
 */
#include "ride/bots/AIManager.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/MainLoop.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/RouteNet.h"

namespace quorin {

namespace {
float Uniform(BikeManager* d, float lo, float hi) { return d->context.RandomRange(lo, hi); }
int UniformInt(BikeManager* d, int lo, int hiExclusive) {
  // The standard distribution includes both ends, hence the minus one; lo must be below
  // hiExclusive.
  return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(d->context.random);
}
}  // namespace

// --- AIBike -----------------------------------------------------------------------------------

void AIBike::Init(BikeManager* manager, uint32_t botId, MBike* bike, AIBikeType t, float adjust, bool matchRobot) {
  driver = manager;
  id = botId;
  selfBike = bike;
  type = t;
  adjustTime = adjust;
  bMatchRobot = matchRobot;
  MBike* own = driver->primaryBike;
  // The rider may have ridden far already, so GapToRider subtracts this reading to count only what
  // was ridden since the bot was made.
  priStartDis = own ? own->AccumulateDistance() : 0;
  float ftp = driver->user.FTP;
  // Bots placed behind ride at or above the rider's FTP so that they can catch up, those ahead
  // well below it so that they can be caught: with an FTP of 200 W that is 200 to 240 W against 60
  // to 120 W.
  if (type == AIBikeType::Backward) {
    minPower = ftp;
    maxPower = 1.2f * ftp;
  } else {
    minPower = 0.3f * ftp;
    maxPower = 0.6f * ftp;
  }
}

// The gap is the start gap plus what the bot has ridden minus what the rider has ridden since.
// Placed 300 m ahead, with 100 m ridden by the bot and 250 m by the rider, the bot is 150 m ahead.
// Without a bike to measure, the start gap stands.
float AIBike::GapToRider() const {
  MBike* own = driver ? driver->primaryBike : nullptr;
  if (!own || !selfBike) return placedAt;
  return placedAt + selfBike->AccumulateDistance() - (own->AccumulateDistance() - priStartDis);
}

void AIBike::Update() {
  if (!driver || !selfBike) return;
  MBike* own = driver->primaryBike;
  if (own) {
    engine::Vector3 a = selfBike->bikeController->target_pos, b = own->bikeController->target_pos;
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > disRemove) {
      // The removal is forced because RemovePlayer otherwise ignores ids 5000 to 5999. It also
      // takes the bot out of AIBikeList, and nothing of this object may be used afterwards.
      driver->RemovePlayer(id, true);  // destroys this component's object
      return;
    }
  }
  AdjustBike(static_cast<float>(engine::MainLoop::Get().DeltaTime()));
}

void AIBike::AdjustBike(float dt) {
  curAdjustTime += dt;
  if (curAdjustTime < adjustTime) return;
  // Subtracting keeps the surplus, so the average rate holds: at an interval of 1 s, a count of
  // 1.2 goes on from 0.2. A long frame still makes one step here, and the rest follows in later
  // frames.
  curAdjustTime -= adjustTime;
  float power = bMatchRobot && driver->primaryBike ? driver->primaryBike->Power()
                                                   : Uniform(driver, minPower, std::max(minPower, maxPower));
  selfBike->SetPower(power);
  // The physics step comes before the state is built, because the state copies the speed and
  // acceleration this step produces.
  selfBike->UpdateAccAndSpeed();
  // Read in place: the driver keeps the state it made for this bot (a robot's entry goes only
  // with the bot, never while its own state is taken in).
  const proto::MsgRidingState& state = driver->NewMsgRidingState(id);
  driver->AdjustPeerPlayer(state);
}

// --- AIManager --------------------------------------------------------------------------------

AIManager::AIManager(BikeManager* driver, float maxTime, float adjust, int maxCount)
    : maxBikeCount(maxCount), adjustTime(adjust), driver_(driver) {
  updateMaxTime = Uniform(driver_, 10, std::max(10.0f, maxTime));
  // Starting with a full timer makes the first UpdateState call with a positive dt create bots at
  // once.
  curUpdateTime = updateMaxTime;
}

void AIManager::UpdateState(float dt) {
  curUpdateTime += dt;
  if (curUpdateTime < updateMaxTime) return;
  // The interval that has just ended must be subtracted before a new one is drawn over it.
  curUpdateTime -= updateMaxTime;
  // The last interval is the upper bound of the next draw, so intervals can only shrink towards 10
  // s: after 80 s the next lies between 10 and 80.
  updateMaxTime = Uniform(driver_, 10, std::max(10.0f, updateMaxTime));
  CreateBike(AIBikeType::Forward);
  CreateBike(AIBikeType::Backward);
}

void AIManager::CreateBike(AIBikeType type) {
  // The limit is checked before a batch and not within it: with 3 bots alive and a limit of 4, a
  // batch of 3 still goes ahead and makes 6.
  if (static_cast<int>(AIBikeList.size()) >= maxBikeCount) return;
  int r = UniformInt(driver_, 0, 10);
  // Of the ten equally likely draws, 5 to 9 give one bot, 2 to 4 give two, and 0 and 1 give three.
  int size = r >= 5 ? 1 : r >= 2 ? 2 : 3;
  CreateSomeBike(size, type, false);
}

void AIManager::CreateSomeBike(int count, AIBikeType type, bool matchRobot) {
  for (int i = 0; i < count; ++i) {
    uint32_t id = bikeId;
    AIBike* bot = MakeAIPlayer(type, id, "player" + std::to_string(id), 0, adjustTime, matchRobot);
    // Ids run from 5000 to 5999 and start over, which keeps them in the range RemovePlayer
    // reserves for bots. An id is used up even when no bot could be made.
    bikeId = bikeId >= 5999 ? 5000 : bikeId + 1;
    if (bot) AIBikeList.push_back(bot);
  }
}

void AIManager::CreateMatchAIBike() {
  CreateSomeBike(1, AIBikeType::Forward, true);
  // Counted after the bot is made, since MakeAIPlayer derives the lane and start place from the
  // number of robots before it.
  ++matchAIBikeCount;
}

std::map<std::string, sync_messages::UserEquipmentInfo> AIManager::RandomEquipInfo(bool woman) {
  struct Bike { const char *m, *me, *f, *fe; float w, p, a; };
  static const Bike bikes[] = {{"RM_B_BASIC01", "E10001", "RF_B_BASIC01", "E10011", 7, 1.05f, 1.08f},
                               {"RM_B_BASIC02", "E10002", "RF_B_BASIC02", "E10012", 9, 1, 1},
                               {"RM_B_BASIC03", "E10003", "RF_B_BASIC03", "E10013", 11, 0.95f, 0.88f}};
  const Bike& b = bikes[UniformInt(driver_, 0, 3)];
  auto make = [](std::string rid, std::string eid, float w, float p, float a) {
    sync_messages::UserEquipmentInfo e;
    e.rid = std::move(rid);
    e.eid = std::move(eid);
    e.weight = w;
    e.posture = p;
    e.aerodynamic = a;
    return e;
  };
  std::map<std::string, sync_messages::UserEquipmentInfo> out;
  out["bicycle"] = make(woman ? b.f : b.m, woman ? b.fe : b.me, b.w, b.p, b.a);
  out["jerseys"] = make(woman ? "RF_C_BASIC01" : "RM_C_BASIC01", woman ? "E10015" : "E10005", 0, 0, 0);
  out["glasses"] = make(woman ? "RF_G_BASIC01" : "RM_G_BASIC01", woman ? "E10016" : "E10006", 0, 0, 0);
  out["helmet"] = make(woman ? "RF_H_BASIC01" : "RM_H_BASIC01", woman ? "E10017" : "E10007", 0, 0, 0);
  return out;
}

AIBike* AIManager::MakeAIPlayer(AIBikeType type, uint32_t id, const std::string& name, float offset, float adjust,
                                bool matchRobot) {
  MBike* own = driver_->primaryBike;
  // The start place is measured from the rider's place on a road, so without one no bot can be
  // made.
  if (!own || !own->Tracker() || !own->Tracker()->route) return nullptr;
  const sync_messages::UserInfo& rider = driver_->user;
  sync_messages::UserInfo u;
  u.nickname = name;
  u.avatar = rider.avatar;
  u.id = id;
  u.BWD = rider.BWD;
  float start;
  if (matchRobot) {
    u.sex = 1;
    u.weight = rider.weight + 10;
    u.height = rider.height;
    // The offset passed in is replaced here. With four robots made before, the fifth gets offset 1
    // and starts about 2.67 m behind the rider.
    offset = static_cast<float>(matchAIBikeCount % 3);
    start = static_cast<float>(matchAIBikeCount) * -2.0f / 3.0f;
  } else if (type == AIBikeType::Backward) {
    u.sex = 1;
    u.weight = rider.weight;
    u.height = rider.height;
    start = -createAIDis;
  } else {
    u.sex = 0;
    u.weight = 45;
    u.height = 165;
    start = createAIDis;
  }
  u.equipmentDict = RandomEquipInfo(u.sex == 0);
  auto [road, x, dir] = GetRouteByIdAndDir(own->Tracker()->route->id, own->CurrentDistance(), own->Direction(), start);
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(id);
  proto::SetAccelaration(s, 0);
  proto::SetDistance(s, x);
  auto next = own->GetNextRoute(road, dir);
  proto::SetRoadInfo(s, static_cast<uint32_t>(road), dir ? 1 : 0, static_cast<uint32_t>(next.first), next.second ? 1 : 0);
  proto::SetOffset(s, offset);
  proto::SetSpeed(s, 0);
  proto::SetServerTime(s, driver_->ServerNow());
  MBike* bike = driver_->MakeNewPlayer(s, u, driver_->matchType == MatchType::Match);
  if (!bike) return nullptr;
  // AdjustPeerPlayer drops a state whose time is not above this filter; one below lets the very
  // state the bike was made from pass at the end of this method.
  bike->stampfilter = static_cast<uint64_t>(proto::GetServerTime(s) - 1);
  bike->OverWriteRouteMatrix = own->OverWriteRouteMatrix;
  bike->drivingParamSetted = false;
  bike->InitDrivingParameter();
  AIBike* bot = bike->gameObject()->AddComponent<AIBike>();
  bot->Init(driver_, id, bike, type, adjust, matchRobot);
  // Init leaves this field alone, and GapToRider needs it as the base of its sum.
  bot->placedAt = start;
  driver_->AdjustPeerPlayer(s);
  return bot;
}

void AIManager::RemoveBike(uint32_t id) {
  AIBikeList.erase(std::remove_if(AIBikeList.begin(), AIBikeList.end(), [id](AIBike* b) { return b->id == id; }),
                   AIBikeList.end());
}

void AIManager::PlaceInNearby(proto::MsgUserPositionsMessage& list) const {
  auto* positions = list.mutable_positions();
  int removed = 0;
  // Walking from the end keeps the indices still to be visited valid while entries are deleted.
  for (int i = positions->size() - 1; i >= 0; --i)
    if (BikeManager::IsRobot(positions->Get(i).id())) {
      positions->DeleteSubrange(i, 1);
      ++removed;
    }
  MBike* own = driver_->primaryBike;
  if (!own) return;
  // The rider's place in the list is the measure of the bots' places.
  double ownTotal = own->AccumulateDistance();
  uint32_t symbol = 0;
  for (const auto& p : *positions)
    if (p.id() == driver_->user.id) {
      // The list's own total for the rider is preferred, so that bots are ranked on the same scale
      // as the other entries.
      ownTotal = p.totaldistance();
      symbol = p.symbol();
    }
  int added = 0;
  for (const AIBike* bot : AIBikeList) {
    if (!bot || !bot->selfBike) continue;
    // The field is unsigned, so a bot 300 m behind a rider with 200 m ridden is listed at 0
    // instead of wrapping round.
    const double total = std::max(0.0, ownTotal + bot->GapToRider());
    // The entry is added at the end and swapped forward, which relies on the list being sorted
    // farthest first. The pointer stays good, as SwapElements exchanges the stored pointers and
    // not the messages.
    proto::MsgUserPositionMessage* e = positions->Add();
    e->set_id(bot->id);
    e->set_totaldistance(static_cast<uint32_t>(std::lround(total)));
    e->set_power(static_cast<uint32_t>(std::max(0.0f, bot->selfBike->Power())));
    e->set_speed(static_cast<uint32_t>(std::lround(std::max(0.0f, bot->selfBike->Speed()) * 100)));
    e->set_ridingtime(static_cast<uint32_t>(std::max(0.0f, bot->selfBike->RidingTime())));
    e->set_symbol(symbol);
    // Touching the submessage marks it as present, though it stays empty.
    e->mutable_position();
    // Farthest first: before the first rider who has ridden less.
    for (int i = positions->size() - 1; i > 0 && positions->Get(i - 1).totaldistance() < e->totaldistance(); --i)
      positions->SwapElements(i, i - 1);
    ++added;
  }
  // Bots of the last pass are already in the count: 50 online with 4 taken out and 3 put in gives
  // 49. The next line keeps the count from falling below the list's length.
  const int online = static_cast<int>(list.onlineusersnum()) - removed + added;
  list.set_onlineusersnum(static_cast<uint32_t>(std::max(online, positions->size())));
}

std::tuple<int, float, bool> AIManager::GetRouteByIdAndDir(int road, float x, bool dir, float move) const {
  // The sign now follows the road's own distance and not the travel direction: 300 m ahead on a
  // road ridden in reverse is -300.
  float m = dir ? move : -move;
  if (move > 0) return GetRoutePosHelper(road, x, dir, m);
  // Going back is walked as a ride the other way, and the direction found is flipped again to face
  // the rider's way. A move of 0 comes here too, and the two flips cancel.
  auto [r, d, back] = GetRoutePosHelper(road, x, !dir, m);
  return {r, d, !back};
}

std::tuple<int, float, bool> AIManager::GetRoutePosHelper(int road, float x, bool d, float m) const {
  RouteNet* net = driver_->routeNet;
  const TrackerOwner* owner = driver_->primaryBike ? driver_->primaryBike->bikeController : nullptr;
  // At most 64 roads are tried, so a ring of very short roads cannot hold the loop for long.
  for (int guard = 0; guard < 64 && net; ++guard) {
    CatmullRomSpline* r = net->GetRouteById(road);
    if (!r) break;
    float L = r->totalDistance();
    x += m;
    bool farEnd;
    if (x > L) {
      // What is left beyond the end is carried over as a positive length: from 900 m on a 1000 m
      // road, 300 m more leaves 200. A next road entered at its start gives 200 m; one of 500 m
      // entered at its far end gives 300 m, with the sign turned below.
      m = x - L;
      farEnd = true;
    } else if (x < 0) {
      m = -x;
      farEnd = false;
    } else {
      break;
    }
    RouteConnection c = net->GetNextRoute(owner, road, farEnd);
    if (!c.toRoute) {
      // Where the route has no continuation, the place stops at the road's end and the remaining
      // length is dropped.
      x = std::clamp(x, 0.0f, L);
      break;
    }
    road = c.toRoute->id;
    if (c.toRouteDirection) {
      x = 0;
      d = true;
    } else {
      x = c.toRoute->totalDistance();
      d = false;
      m = -m;
    }
  }
  return {road, x, d};
}

}  // namespace quorin
