/*
 * Computes a scripted race from the clock instead of simulating it step by step: a rider's
 * position follows from start, speed and the time since the plan's origin. The constructor lays
 * out the riders and adds the live-list route. Tick stores the server time, then builds and sends
 * the riding states and the group snapshot for it, and the route answers for the time last stored.
 * The switches only set flags that the next Tick or reply reads. All of this sits in one State
 * behind one mutex.
 */
#include "local/realtime/LiveRaceServer.h"

#include <algorithm>

#include "net/proto/Clique.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "local/servers/realtime/LocalRealtimeServer.h"
#include "local/realtime/NearbyBoard.h"

namespace quorin::testing {

using json = nlohmann::json;
using quorinnet::Message;

namespace {
constexpr float kGroupGap = 15;  // m: riders closer than this ride in one group
}

// The methods of State do not lock; whoever calls them holds m_. The public methods of the same
// names lock first and then forward here.
struct LiveRaceServer::State {
  Plan plan_;
  std::vector<Rider> riders_;
  mutable std::mutex m_;
  std::set<uint32_t> dropped_, silent_;
  int64_t lastTick_ = 0;
  uint32_t lastSnapshotUsec_ = 0;
  bool staleNext_ = false, badNext_ = false;
  size_t liveRequests_ = 0, snapshots_ = 0;
  float DistanceAt(uint32_t id, int64_t ms) const;
  std::vector<uint32_t> RankOrder(int64_t ms) const;
  json LiveDataAt(int64_t ms) const;
};

LiveRaceServer::LiveRaceServer(LocalHttpServer& http, LocalRealtimeServer& realtime, NearbyBoard* board, Plan plan)
    : realtime_(realtime), s_(std::make_shared<State>()) {
  State& st = *s_;
  st.plan_ = std::move(plan);
  Plan& plan_ = st.plan_;
  std::vector<Rider>& riders_ = st.riders_;
  st.lastTick_ = plan_.originMs;  // before the first tick the list is that of the start
  // The riders of a pack share a speed, a few metres apart: they ride as one group.
  const int pack = std::max(1, plan_.packSize);
  for (int k = 0; k < plan_.count; ++k) {
    Rider r;
    r.id = plan_.firstId + static_cast<uint32_t>(k);
    r.name = static_cast<size_t>(k) < plan_.names.size() ? plan_.names[static_cast<size_t>(k)] : "Racer " + std::to_string(r.id);
    // With the default plan, packs of two ride at 9, 8.5 and 8 m/s and start at 100, 95, 60, 55,
    // 20 and 15 m. The faster packs start in front, so the gaps between packs only grow.
    r.speed = 9.0f - 0.5f * static_cast<float>(k / pack);
    r.start = 100.0f - 40.0f * static_cast<float>(k / pack) - plan_.spacing * static_cast<float>(k % pack);
    r.team = plan_.teams > 0 ? k % plan_.teams : -1;
    r.avatar = 7 + k;
    r.power = 180 + 10 * k;
    r.card = std::to_string(100 + k + 1);
    riders_.push_back(r);
    if (board) board->SetProfile(r.id, r.name, r.weight);
  }
  // The route captures this pointer and not the race object, so a request arriving after the race
  // is destroyed still finds valid state.
  std::shared_ptr<State> state = s_;
  http.RoutePrefix("GET", "/api/v1/live/data/", [state](const LocalHttpServer::Request& req) {
    const std::string token = req.Header("Authorization");
    std::lock_guard lock(state->m_);
    // Counted before the token check, so LiveRequests includes refused requests.
    ++state->liveRequests_;
    // The plan's tokenValid runs with m_ held and must not call the race's own methods, which lock
    // it again.
    if (state->plan_.tokenValid && !state->plan_.tokenValid(token))
      return LocalHttpServer::Reply::Json(json{{"code", 401}, {"error", "not signed in"}}.dump());
    json data = state->LiveDataAt(state->lastTick_);
    // A refused request has already returned, so the bad reply stays armed until a request passes
    // the token check.
    if (state->badNext_) {
      state->badNext_ = false;
      data.erase("team_list");
    }
    return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
}

LiveRaceServer::~LiveRaceServer() = default;

float LiveRaceServer::State::DistanceAt(uint32_t id, int64_t ms) const {
  for (const Rider& r : riders_)
    if (r.id == id) return r.start + r.speed * static_cast<float>(ms - plan_.originMs) / 1000.0f;
  return 0;
}

std::vector<uint32_t> LiveRaceServer::State::RankOrder(int64_t ms) const {
  std::vector<uint32_t> ids;
  for (const Rider& r : riders_) ids.push_back(r.id);
  // Stable, so riders level with each other keep their order in the plan and ranks do not flicker
  // between calls.
  std::stable_sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) { return DistanceAt(a, ms) > DistanceAt(b, ms); });
  return ids;
}

json LiveRaceServer::State::LiveDataAt(int64_t ms) const {
  json live = json::array();
  std::vector<uint32_t> order = RankOrder(ms);
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const uint32_t id = order[rank];
    // Skipped after ranking, so the others keep their places: with the leader dropped, the list
    // begins at rank 2.
    if (dropped_.count(id)) continue;
    const Rider& r = *std::find_if(riders_.begin(), riders_.end(), [id](const Rider& x) { return x.id == id; });
    const float d = DistanceAt(id, ms);
    live.push_back({{"id", r.id},
                    {"team_name", r.team >= 0 ? TeamName(r.team) : ""},
                    {"weight", r.weight},
                    {"avatar", std::to_string(r.avatar)},
                    {"username", r.name},
                    {"power", r.power},
                    {"totalDistance", static_cast<int>(d)},
                    {"heartRate", std::to_string(r.heartRate)},  // some values arrive as digit strings
                    {"cadence", r.cadence},
                    {"rank", static_cast<int>(rank + 1)},
                    {"speed", static_cast<int>(r.speed * 100)},
                    {"realDistance", static_cast<int>(d)}});
  }
  json teams = json::array();
  for (int t = 0; t < plan_.teams; ++t)
    teams.push_back({{"badge", "https://127.0.0.1/badges/" + std::to_string(t) + ".png"}, {"team_name", TeamName(t)}});
  return json{{"live_data", live}, {"team_list", teams}};
}

void LiveRaceServer::Tick(int64_t ms) {
  // Messages are collected under the lock and sent after it is released, so sending does not hold
  // up the live-list route or the readers.
  std::vector<std::string> states;
  proto::CliqueMessage groups;
  {
    State& st = *s_;
    std::lock_guard lock(st.m_);
    auto& lastTick_ = st.lastTick_;
    auto& riders_ = st.riders_;
    auto& silent_ = st.silent_;
    auto& plan_ = st.plan_;
    auto& staleNext_ = st.staleNext_;
    auto& lastSnapshotUsec_ = st.lastSnapshotUsec_;
    auto& snapshots_ = st.snapshots_;
    // These lambdas hide the class's own methods of the same names, which would lock m_ a second
    // time and deadlock.
    auto DistanceAt = [&st](uint32_t id, int64_t t) { return st.DistanceAt(id, t); };
    auto RankOrder = [&st](int64_t t) { return st.RankOrder(t); };
    lastTick_ = ms;
    for (const Rider& r : riders_) {
      // Skips only the state message. A silenced rider still takes part in the grouping below, and
      // so does one dropped from the list.
      if (silent_.count(r.id)) continue;
      proto::MsgRidingState s;
      proto::Clear(s);
      s.set_id(r.id);
      s.set_power(static_cast<uint32_t>(r.power));
      s.set_heartrate(static_cast<uint32_t>(r.heartRate));
      s.set_cadence(static_cast<uint32_t>(r.cadence));
      proto::SetSpeed(s, r.speed);
      proto::SetAccelaration(s, 0);
      const float d = DistanceAt(r.id, ms);
      proto::SetDistance(s, d);
      // Clamped because converting a negative float to an unsigned type is undefined.
      s.set_totaldistance(static_cast<uint32_t>(std::max(0.0f, d)));
      proto::SetServerTime(s, ms);
      proto::SetRoadInfo(s, static_cast<uint32_t>(plan_.road), 1, 2, 1);
      states.push_back(s.SerializeAsString());
    }
    // Groups: consecutive riders of the order less than 15 m apart.
    std::vector<uint32_t> order = RankOrder(ms);
    // The stamp counts whole seconds: ms 12500 gives 12.
    uint32_t usec = static_cast<uint32_t>(ms / 1000);
    // An older stamp needs a previous one above 0, or the unsigned subtraction would wrap; until
    // then the request stays armed. The last stamp is not updated here: after 12, a stale snapshot
    // carries 11, and the next regular one is again measured by its own time.
    if (staleNext_ && lastSnapshotUsec_ > 0) {
      usec = lastSnapshotUsec_ - 1;
      staleNext_ = false;
    } else {
      lastSnapshotUsec_ = usec;
    }
    groups.set_servertimeusec(usec);
    proto::GroupMessage* g = nullptr;
    float prev = 0, leaderDistance = 0;
    const float first = order.empty() ? 0 : DistanceAt(order.front(), ms);
    for (uint32_t id : order) {
      const float d = DistanceAt(id, ms);
      // The gap is taken to the rider just ahead, not to the leader, so a chain of close riders
      // can stretch well beyond 15 m. A gap of exactly 15 m starts a new group. At the origin the
      // default plan gives three groups: 100 and 95, 60 and 55, 20 and 15.
      if (!g || prev - d >= kGroupGap) {
        g = groups.add_groups();
        // The size after adding, so ids run from 1 at the front and are handed out afresh on each
        // tick.
        g->set_groupid(static_cast<uint32_t>(groups.groups_size()));
        g->set_leaderid(id);
        const Rider& r = *std::find_if(riders_.begin(), riders_.end(), [id](const Rider& x) { return x.id == id; });
        g->set_speed(static_cast<uint32_t>(r.speed * 100));
        leaderDistance = d;
        g->set_frontdistance(static_cast<uint32_t>(std::max(0.0f, d)));
        // Not negative, because the order runs from the farthest rider back. The default plan's
        // second group has 60 as its front distance and 40 here at the origin.
        g->set_diffdistance(static_cast<uint32_t>(first - d));
      }
      g->add_memberids(id);
      // Overwritten for each member, so it ends as the distance from the leader to the group's
      // last rider, 5 for a default pair.
      g->set_enddistance(static_cast<uint32_t>(std::max(0.0f, leaderDistance - d)));
      prev = d;
    }
    ++snapshots_;
  }
  for (const std::string& s : states) realtime_.SendToAll(Message::MSG_RIDING_INFO_SYNC, s, false);
  realtime_.SendToAll(Message::MSG_RIDING_GROUP_INFO_SYNC, groups.SerializeAsString());
}

void LiveRaceServer::DropFromList(uint32_t id, bool dropped) {
  std::lock_guard lock(s_->m_);
  if (dropped) s_->dropped_.insert(id);
  else s_->dropped_.erase(id);
}

void LiveRaceServer::Silence(uint32_t id, bool silent) {
  std::lock_guard lock(s_->m_);
  if (silent) s_->silent_.insert(id);
  else s_->silent_.erase(id);
}

void LiveRaceServer::SendStaleSnapshotNext() {
  std::lock_guard lock(s_->m_);
  s_->staleNext_ = true;
}

void LiveRaceServer::BadReplyNext() {
  std::lock_guard lock(s_->m_);
  s_->badNext_ = true;
}

std::vector<LiveRaceServer::Rider> LiveRaceServer::Riders() const {
  std::lock_guard lock(s_->m_);
  return s_->riders_;
}

std::vector<uint32_t> LiveRaceServer::RankOrder(int64_t ms) const {
  std::lock_guard lock(s_->m_);
  return s_->RankOrder(ms);
}

float LiveRaceServer::DistanceAt(uint32_t id, int64_t ms) const {
  std::lock_guard lock(s_->m_);
  return s_->DistanceAt(id, ms);
}

json LiveRaceServer::LiveData() const {
  std::lock_guard lock(s_->m_);
  // Uses the route's builder but neither counts as a request nor uses up a pending bad reply.
  return s_->LiveDataAt(s_->lastTick_);
}

size_t LiveRaceServer::LiveRequests() const {
  std::lock_guard lock(s_->m_);
  return s_->liveRequests_;
}

size_t LiveRaceServer::SnapshotsSent() const {
  std::lock_guard lock(s_->m_);
  return s_->snapshots_;
}

}  // namespace quorin::testing
