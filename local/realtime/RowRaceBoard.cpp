/*
 * Runs a scripted rowing race against the states that connected peers send. Each accepted state
 * moves the race to its own server time: scripted rowers have no stored progress, and their
 * distance is worked out from speed and start time. From that one moment come the finishes, the
 * ranked entries, the watcher message and the scripted rowers' states. Everything is computed
 * under the mutex into local buffers and sent after it is released. SetRace gives the distance and
 * start that the calculations rest on, so it belongs before the first race state.
 */
#include "local/realtime/RowRaceBoard.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {

namespace {
using quorinnet::Message;
constexpr uint32_t kRowerRoomMode = 15;
}  // namespace

RowRaceBoard::RowRaceBoard(LocalRealtimeServer& server) : server_(server) {
  tap_ = server_.AddTap([this](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    OnMessage(peer, msgno, payload);
  });
}

// The board's test shows that RemoveTap waits for a call under way, so OnMessage is not left
// running on members being destroyed.
RowRaceBoard::~RowRaceBoard() { server_.RemoveTap(tap_); }

// Looks only at the payload and takes no lock. Its signature fits NearbyBoard::SetSkip, which
// calls its predicate with that board's mutex held.
bool RowRaceBoard::IsRaceState(const std::vector<uint8_t>& payload) {
  proto::MsgRidingState st;
  return proto::ParseRidingState(payload.data(), payload.size(), st) && proto::GetMatchType(st) == kRowerRoomMode;
}

// Clears the riders' entries and the results of the previous race, so ranks start again at 1.
// Scripted rowers, lanes and watcher data are kept.
void RowRaceBoard::SetRace(uint32_t eid, float distance, int64_t startMs) {
  std::lock_guard lock(m_);
  eid_ = eid;
  distance_ = distance;
  startMs_ = startMs;
  own_.clear();
  finishMs_.clear();
  finishers_.clear();
}

void RowRaceBoard::AddRower(const Rower& r) {
  std::lock_guard lock(m_);
  rowers_.push_back(r);
}

void RowRaceBoard::SetLane(uint32_t uid, uint32_t lane) {
  std::lock_guard lock(m_);
  lanes_[uid] = lane;
}

void RowRaceBoard::SetWatchers(int count, std::vector<uint32_t> top3) {
  std::lock_guard lock(m_);
  watchers_ = std::make_pair(count, std::move(top3));
}

void RowRaceBoard::SetSilent(bool silent) {
  std::lock_guard lock(m_);
  silent_ = silent;
}

// The caller holds m_. A rower at speed 4 is at 40 ten seconds after the start. The cap returns
// distance_ itself, so the finish test d >= distance_ holds exactly once the line is reached.
float RowRaceBoard::DistanceAt(const Rower& r, int64_t ms) const {
  if (ms <= startMs_) return 0;
  return std::min(distance_, r.speed * static_cast<float>(ms - startMs_) / 1000.0f);
}

size_t RowRaceBoard::ListsSent() const {
  std::lock_guard lock(m_);
  return lists_;
}

proto::MsgUserPositionsMessage RowRaceBoard::LastList() const {
  std::lock_guard lock(m_);
  return last_;
}

size_t RowRaceBoard::ProfileReplies() const {
  std::lock_guard lock(m_);
  return profileReplies_;
}

std::vector<uint32_t> RowRaceBoard::Finishers() const {
  std::lock_guard lock(m_);
  return finishers_;
}

void RowRaceBoard::OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
  if (peer > 0 && msgno == Message::MSG_REQUEST_PROFILE) {
    AnswerProfiles(peer, payload);
    return;
  }
  // Scripted states passed on with peer 0 stop here; only a connected rider's state drives the
  // race.
  if (peer <= 0 || msgno != Message::MSG_RIDING_INFO_SYNC) return;
  proto::MsgRidingState st;
  if (!proto::ParseRidingState(payload.data(), payload.size(), st)) return;
  if (proto::GetMatchType(st) != kRowerRoomMode) return;
  const int64_t ms = proto::GetServerTime(st);
  proto::MsgUserPositionsMessage list;
  std::vector<std::string> finished;  // 4611 bodies to send
  std::string watchBody;
  std::vector<std::string> rowerStates;  // 257 of the scripted rowers, to this peer
  bool sendList = false;
  {
    std::lock_guard lock(m_);
    auto finish = [&](uint32_t uid, const std::string& name, int64_t at) {
      // States keep coming after the line, so only the first finish of a uid counts; later calls
      // change neither time nor rank.
      if (finishMs_.count(uid)) return;
      finishMs_[uid] = at;
      finishers_.push_back(uid);
      finished.push_back(nlohmann::json{{"id", uid},
                                        {"rank", static_cast<int>(finishers_.size())},
                                        {"username", name},
                                        {"score", static_cast<double>(at - startMs_) / 1000.0}}
                             .dump());
    };
    // A watcher (zero speed) rows no boat: it is not among the race's positions.
    if (proto::IsZeroSpeed(st)) watching_.insert(st.id());
    else watching_.erase(st.id());
    // Watchers are stored too and merely left out of the entries below, so one that starts rowing
    // comes in with that same state.
    Own& own = own_[st.id()];
    auto lane = lanes_.find(st.id());
    own.entry.set_id(st.id());
    own.entry.set_totaldistance(st.totaldistance());
    own.entry.set_power(st.power());
    own.entry.set_speed(st.speed());
    // A rider without an assigned lane is put in lane 1.
    own.entry.set_roadno(lane == lanes_.end() ? 1 : lane->second);
    own.entry.set_symbol(st.symbol());
    own.entry.mutable_position()->set_z(st.elevation());  // the stroke count in rowing races
    // The finish time is that of the first state at or past the line, not a time worked back to
    // it.
    if (distance_ > 0 && static_cast<float>(st.totaldistance()) >= distance_) finish(st.id(), "Rower " + std::to_string(st.id()), ms);
    // The scripted rowers at this moment (their finish is worked back to the line).
    std::vector<proto::MsgUserPositionMessage> entries;
    for (const Rower& r : rowers_) {
      const float d = DistanceAt(r, ms);
      // The speed test also guards the division. Over 500 at speed 4 the finish lies 125 s after
      // the start, so the score is 125.0 however late the state arrives that reveals it.
      if (d >= distance_ && r.speed > 0)
        finish(r.uid, r.name, startMs_ + static_cast<int64_t>(distance_ / r.speed * 1000));
      proto::MsgUserPositionMessage e;
      e.set_id(r.uid);
      e.set_totaldistance(static_cast<uint32_t>(d));
      e.set_power(ms > startMs_ ? 180 : 0);
      e.set_speed(ms > startMs_ && d < distance_ ? static_cast<uint32_t>(r.speed * 100) : 0);
      e.set_roadno(r.lane);
      e.set_symbol(st.symbol());
      // Strokes so far: at 30 a minute, 10 s give 5. The max keeps times before the start at 0
      // instead of converting a negative number to unsigned.
      e.mutable_position()->set_z(
          static_cast<uint32_t>(std::max<int64_t>(0, ms - startMs_) / 1000.0 * r.strokeRate / 60.0));
      entries.push_back(e);
    }
    // These entries have no time limit: a rider that stops sending stays at its last distance
    // until SetRace.
    for (auto& [uid, o] : own_)
      if (!watching_.count(uid)) entries.push_back(o.entry);
    for (auto& e : entries) {
      auto f = finishMs_.find(e.id());
      if (f == finishMs_.end()) continue;
      auto place = std::find(finishers_.begin(), finishers_.end(), e.id()) - finishers_.begin();
      // Places count from 1, so 0 is left for those still rowing. The entries are copies, so own_
      // is not touched.
      e.mutable_position()->set_x(static_cast<uint32_t>(place + 1));
      // Milliseconds since the start.
      e.set_ridingtime(static_cast<uint32_t>(f->second - startMs_));
    }
    // Finishes found above are already recorded, so those from a silent spell appear in
    // Finishers() and later lists but are not announced.
    if (silent_) return;
    for (const Rower& r : rowers_) rowerStates.push_back(RowerStateAt(r, st, ms).SerializeAsString());
    // Only the list and the watcher message are held to one per server second; the rowers' states
    // go out for every race state. States at 10'900 and 11'000 each bring a list, one at 11'500
    // does not.
    sendList = ms / 1000 > lastSecond_[peer];
    if (sendList) lastSecond_[peer] = ms / 1000;
    list.set_servertimesec(static_cast<uint32_t>(ms / 1000));
    for (auto& e : entries) *list.add_positions() = e;
    list.set_onlineusersnum(static_cast<uint32_t>(entries.size()));
    if (sendList) {
      last_ = list;
      ++lists_;
    }
    // An empty body later means that there is nothing to send; a dumped object is never empty.
    if (sendList && watchers_) watchBody = nlohmann::json{{"count", watchers_->first}, {"top3", watchers_->second}}.dump();
  }
  if (sendList) server_.SendTo(peer, Message::MSG_NEAR_BY_PLAYER, list.SerializeAsString());
  if (!watchBody.empty()) server_.SendTo(peer, Message::MSG_Row_WatchList, watchBody);
  // Sent to everyone, whichever peer's state revealed the finish; finish() fills this at most once
  // per uid in a race.
  for (const auto& body : finished) server_.SendToAll(Message::MSG_MATCH_ACHIEVEMENT, body);
  for (const auto& body : rowerStates) server_.SendTo(peer, Message::MSG_RIDING_INFO_SYNC, body, false);
}

// Reads the race settings through DistanceAt, so the caller holds m_.
proto::MsgRidingState RowRaceBoard::RowerStateAt(const Rower& r, const proto::MsgRidingState& listener, int64_t ms) const {
  // The listener's state names the water and where its boat started on it; a scripted boat
  // starts at the same line and moves along the same road.
  const double startOnRoad = std::max(0.0, proto::GetDistance(listener) - static_cast<double>(listener.totaldistance()));
  const float d = DistanceAt(r, ms);
  // False again at the line, so the boat's speed drops to 0 there while its distance stays at the
  // cap.
  const bool racing = ms > startMs_ && d < distance_;
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(r.uid);
  s.set_roadno(listener.roadno());
  s.set_symbol(listener.symbol());
  s.set_power(ms > startMs_ ? 180 : 0);
  proto::SetSpeed(s, racing ? r.speed : 0);
  proto::SetAccelaration(s, 0);
  // A listener at 1250 that has ridden 250 started at 1000, so a boat 300 into the race is placed
  // at 1300.
  proto::SetDistance(s, startOnRoad + d);
  proto::SetOffset(s, proto::GetOffset(listener));
  proto::SetServerTime(s, ms);
  // At exactly startMs_ the lock is already off, while speed, power and cadence are still 0 until
  // the next millisecond.
  proto::SetLockingSpeed(s, ms < startMs_);
  s.set_totaldistance(static_cast<uint32_t>(d));
  s.set_ridingtime(static_cast<uint32_t>(std::max<int64_t>(0, ms - startMs_) / 1000));
  s.set_cadence(static_cast<uint32_t>(ms > startMs_ ? r.strokeRate : 0));
  s.set_elevation(static_cast<uint32_t>(std::max<int64_t>(0, ms - startMs_) / 1000.0 * r.strokeRate / 60.0));
  s.set_heartrate(130);
  return s;
}

void RowRaceBoard::AnswerProfiles(int peer, const std::vector<uint8_t>& payload) {
  auto req = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, false);
  if (!req.is_object() || !req.contains("uids") || !req["uids"].is_array()) return;
  proto::Profiles reply;
  {
    std::lock_guard lock(m_);
    for (const auto& uid : req["uids"]) {
      if (!uid.is_number_unsigned()) continue;
      // Only scripted rowers are answered here; other ids are passed over, and a request with no
      // scripted rower gets no reply and is not counted.
      auto it = std::find_if(rowers_.begin(), rowers_.end(), [&](const Rower& r) { return r.uid == uid.get<uint32_t>(); });
      if (it == rowers_.end()) continue;
      proto::Profile* p = reply.add_profiles();
      p->set_id(it->uid);
      p->set_username(it->name);
      p->set_avatar(0);
      p->set_sex(1);
      p->set_weight(750);
      p->set_height(1800);
      p->set_platform(0);
    }
    if (reply.profiles_size() == 0) return;
    ++profileReplies_;
  }
  server_.SendTo(peer, Message::MSG_REQUEST_PROFILE, reply.SerializeAsString());
}

}  // namespace quorin::testing
