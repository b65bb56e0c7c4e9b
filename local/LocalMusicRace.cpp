/*
 * Pairs riders who ask for a music race on the real-time server, starts the race once all of them
 * have confirmed, and builds its result from the riding states that pass by. Messages reach it
 * through one tap: a request queues the rider by race type, a full queue becomes a race with a
 * pairing number, and the last confirmation gives it a race number, which marks it as started.
 * Scores are held per rider, and a result is worked out from them when asked for and stored when
 * it changed. The rivals are ENet clients whose own threads do the socket work and take outgoing
 * messages from a queue. They are seated before the rider asks, because the order of asking
 * decides the sides.
 */
#include "local/LocalMusicRace.h"

#include <cmath>

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "local/LocalServices.h"
#include "engine/Log.h"
#include "engine/SettleChecks.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/LinkTraffic.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using quorinnet::Message;

// Malformed or empty text gives a discarded value instead of an exception, so callers test
// is_object() before they read a field.
json Parse(const std::vector<uint8_t>& payload) {
  return json::parse(std::string(payload.begin(), payload.end()), nullptr, false);
}

int64_t UtcMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// --- the matchmaking and the result --------------------------------------------------------

std::vector<LocalMusicRace::Seat> LocalMusicRace::SeatsOf(int type) {
  // The rivals ask first and so fill the blue half; the mate comes third and shares red with the
  // rider who asks last. Over the 50 scored seconds the two rivals make 50 + 50 = 100 and the mate
  // 2 * 50 = 100, so the rider's own points decide. Any type but 2 is seated as a single race,
  // whose rival ends at 150.
  if (type == 2) return {{7002, "Rival A", 1}, {7003, "Rival B", 1}, {7004, "Mate C", 2}};
  return {{7002, "Rival Rider", 3}};
}

LocalMusicRace::LocalMusicRace(LocalServices& services, std::function<int64_t()> clockMs)
    : services_(services), clock_(clockMs ? std::move(clockMs) : UtcMs) {
  // The race is ridden on the fixture world here, on its roads 1 and 2 (map 6's are not there),
  // as many as the race's directions.
  priorMap_ = SceneFlow::rideMaps.musicMatchMapId;
  // These are process-wide settings: the prior map is saved above, and the destructor puts it back
  // and clears the lines hook.
  SceneFlow::rideMaps.musicMatchMapId = LocalServices::kFixtureMapId;
  JoinEventManager::musicMatchLines = [] {
    std::vector<int> lines(JoinEventManager::DefaultMusicLines().size());
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = 1 + static_cast<int>(i % 2);
    return lines;
  };
  // The real-time server lets in the signed-in rider and every rider added to the race.
  testing::AccountServer* accounts = &services_.Accounts();
  // The map is looked up at every check, so a rider added later is let in without setting the
  // check again. The account lookup comes first and runs without m_.
  services_.Realtime().SetTokenCheck([this, accounts](const std::string& token) {
    if (token.empty()) return false;
    if (accounts->UidOfToken(token) != 0) return true;
    std::lock_guard lock(m_);
    return uidOfToken_.count(token) > 0;
  });
  // The races ridden before this start, and the next race's number after theirs.
  for (auto& [key, result] : services_.Store().ListJson("music-races"))
    if (result.is_object() && result.value("meid", 0) > 0) {
      // The number comes from the stored result itself, and entries without a positive one are
      // skipped. With 5001 and 5003 in the store the next race is 5004; with an empty store it is
      // kFirstMeid.
      kept_[result["meid"].get<int>()] = result;
      nextMeid_ = std::max(nextMeid_, result["meid"].get<int>() + 1);
    }
  // Set only after the stored races are read: from here on messages can arrive on the server's
  // thread, and the loop above fills kept_ and nextMeid_ without the lock. The returned id is what
  // the destructor removes the tap by.
  tap_ = services_.Realtime().AddTap(
      [this](int peer, int32_t msgno, const std::vector<uint8_t>& payload) { OnMessage(peer, msgno, payload); });
  services_.Http().RoutePrefix("GET", "/api/v3/mevent/result/", [this](const testing::LocalHttpServer::Request& r) {
    const std::string id = r.path.substr(std::string("/api/v3/mevent/result/").size());
    int meid = 0;
    // An empty id, one that starts with no number or one too large for an int throws and is
    // answered as a bad race id. Zero parses, but ResultOf has no race for it, so it ends as "no
    // such race".
    try {
      meid = std::stoi(id);
    } catch (...) {
      return testing::LocalHttpServer::Reply::Json(R"({"code":400,"message":"bad race id"})");
    }
    json data = ResultOf(meid);
    if (data.is_null())
      return testing::LocalHttpServer::Reply::Unserved(testing::LocalHttpServer::Reply::Json(R"({"code":404,"message":"no such race"})"));
    // Both fields serve the store and LastResultOf and are no part of this answer. The value is a
    // copy, so the kept result still has them.
    data.erase("meid");
    data.erase("begin_at");
    return testing::LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
}

// The rivals go first, so that their threads are joined while the tap and the token check they
// rely on are still in place.
LocalMusicRace::~LocalMusicRace() {
  StopRivals();
  JoinEventManager::musicMatchLines = nullptr;
  SceneFlow::rideMaps.musicMatchMapId = priorMap_;
  services_.Realtime().RemoveTap(tap_);
  if (!services_.Realtime().Running()) return;  // stopped: the services dropped their check
  testing::AccountServer* accounts = &services_.Accounts();
  // The check set in the constructor captures this object, so it is replaced by one that knows the
  // accounts only; riders added to a race are no longer let in.
  services_.Realtime().SetTokenCheck([accounts](const std::string& token) {
    return accounts->UidOfToken(token) != 0;
  });
}

void LocalMusicRace::SetClock(std::function<int64_t()> clockMs) {
  std::lock_guard lock(m_);
  clock_ = clockMs ? std::move(clockMs) : UtcMs;
}

// Seats the rivals one at a time: each is made known, connected, and seen in the matchmaking
// before the next one asks. A failure at any seat takes down those already seated, so the result
// is all of them or none.
bool LocalMusicRace::SeatRivals(int type, int mwid, std::string* error) {
  StopRivals();
  seats_ = SeatsOf(type);
  for (size_t i = 0; i < seats_.size(); ++i) {
    const Seat& seat = seats_[i];
    const std::string token = "rival-token-" + std::to_string(seat.uid);
    services_.Board().SetProfile(seat.uid, seat.name, 68);
    // Must come before Start: the server's token check finds the rival's token in the map this
    // fills, and the handshake would be refused without it.
    AddRider(token, seat.uid, seat.name, 0);
    auto rival = std::make_unique<LocalMusicRaceRival>();
    if (!rival->Start(services_.RealtimePort(), token, seat.uid)) {
      if (error) *error = std::string("the race's rider ") + seat.name + " could not connect to the real-time server";
      StopRivals();
      return false;
    }
    rival->AskForRace(type, mwid);
    rivals_.push_back(std::move(rival));
    // Seated in order (the first half of a pairing rides blue): each waits before the next asks.
    auto waiting = [&] {
      std::lock_guard lock(m_);
      for (const auto& [peer, uid] : waiting_[type])
        if (uid == seat.uid) return true;
      // If the rider was already waiting, the rival completes the pairing and leaves the queue at
      // once, so a race that is paired but not yet started counts as seated too.
      for (const Race& race : races_)
        for (const auto& [peer, uid] : race.riders)
          if (uid == seat.uid && race.meid == 0) return true;
      return false;
    };
    // A real socket, with a deadline. The server's rounds are done here while its thread is not
    // in one: while frames wait for the answers it leaves its socket to them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!waiting() && std::chrono::steady_clock::now() < deadline)
      if (!engine::SettleChecks::Help()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more because the loop may also have ended on the deadline, just as the rival was
    // taken in.
    if (!waiting()) {
      if (error) *error = std::string("the race's rider ") + seat.name + " was not taken into the matchmaking";
      StopRivals();
      return false;
    }
  }
  return true;
}

// Sends totals, not steps. At second 60 a rival of rate 3 still reports 3 * 50 = 150 points and a
// streak of 50, while its distance goes on to 5.5 * 60 = 330 m. The seat index adds a metre each,
// so that rivals do not ride on the same spot.
void LocalMusicRace::RideSecond(int second, int64_t serverMs) {
  if (rivals_.empty()) return;
  const int raced = std::min(second, kScoredSeconds);
  for (size_t i = 0; i < rivals_.size(); ++i)
    rivals_[i]->SendState(serverMs, seats_[i].scorePerSecond * raced, raced, 5.5 * second + static_cast<double>(i));
  // Compared with "less than" because a kept score only grows. The states travel unreliably: if
  // one is lost, the wait ends at the deadline and the next second's totals make up for it.
  auto heard = [&] {
    for (const Seat& seat : seats_)
      if (ScoreOf(seat.uid).first < seat.scorePerSecond * raced) return false;
    return true;
  };
  // A real socket: a deadline. The server's rounds are done here while its thread is not in one,
  // as a frame waiting for the answers does them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!heard() && std::chrono::steady_clock::now() < deadline)
    if (!engine::SettleChecks::Help()) std::this_thread::yield();
}

// The riders' entries and scores stay in riders_, so the result of the race they rode can still be
// built after they left.
void LocalMusicRace::StopRivals() {
  rivals_.clear();  // each leaves its link
  seats_.clear();
}

// The mode is read when a request or a confirmation arrives. Riders who asked during Silent stay
// queued, and the next new request after a change to Normal pairs the first of them.
void LocalMusicRace::SetMode(Mode mode) {
  std::lock_guard lock(m_);
  mode_ = mode;
}

void LocalMusicRace::AddRider(const std::string& token, uint32_t uid, const std::string& name, int sex) {
  std::lock_guard lock(m_);
  uidOfToken_[token] = uid;
  Rider& r = riders_[uid] = Rider{};  // a rider seated again starts without a score
  r.name = name;
  r.sex = sex;
}

// Races stand in the order of their pairing; one still waiting for confirmations has number 0 and
// is passed over. Stored races of earlier starts do not count here, so 0 means none has started in
// this run.
int LocalMusicRace::LastMeid() const {
  std::lock_guard lock(m_);
  for (auto it = races_.rbegin(); it != races_.rend(); ++it)
    if (it->meid) return it->meid;
  return 0;
}

// An unknown rider gives {0, 0}, the same as one who has not scored yet.
std::pair<int, int> LocalMusicRace::ScoreOf(uint32_t uid) const {
  std::lock_guard lock(m_);
  auto it = riders_.find(uid);
  return it == riders_.end() ? std::pair{0, 0} : std::pair{it->second.score, it->second.streak};
}

size_t LocalMusicRace::PairingsSent() const {
  std::lock_guard lock(m_);
  return pairings_;
}

std::map<uint32_t, int64_t> LocalMusicRace::ConfirmDelays() const {
  std::lock_guard lock(m_);
  return confirmDelays_;
}

size_t LocalMusicRace::StartsSent() const {
  std::lock_guard lock(m_);
  return starts_;
}

json LocalMusicRace::ResultOf(int meid) const {
  std::lock_guard lock(m_);
  // Zero is the number of every race that is paired but not started, so it would match one of
  // those below.
  if (meid == 0) return nullptr;
  for (const Race& race : races_)
    if (race.meid == meid) {
      // A race of this run is worked out afresh in preference to its kept copy, which only holds
      // the scores as of the last time it was asked for.
      json result = Live(race);
      Keep(meid, result);
      return result;
    }
  auto it = kept_.find(meid);
  return it == kept_.end() ? json(nullptr) : it->second;
}

json LocalMusicRace::LastResultOf(uint32_t uid) const {
  std::lock_guard lock(m_);
  // This run's races first (the latest started last), brought up to date.
  for (auto race = races_.rbegin(); race != races_.rend(); ++race) {
    if (race->meid == 0) continue;
    for (const auto& [peer, u] : race->riders)
      if (u == uid) {
        json result = Live(*race);
        Keep(race->meid, result);
        return result;
      }
  }
  // The map is ordered by race number, and numbers go on growing across starts, so walking it
  // backwards finds the latest race first.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
    for (const json& row : it->second.value("info", json::array()))
      if (row.value("uid", 0u) == uid) return it->second;
  return nullptr;
}

void LocalMusicRace::Keep(int meid, const json& result) const {
  // A race not kept before gets a null entry here, which differs from any result, so its first
  // result is written. Later calls with unchanged scores cost no write to the store.
  auto& was = kept_[meid];
  if (was == result) return;
  was = result;
  services_.Store().PutJson("music-races", std::to_string(meid), result);
}

json LocalMusicRace::Live(const Race& race) const {
  {
    // Blue: the first half of the pairing; the side with the higher total wins.
    const size_t half = race.riders.size() / 2;
    // The side follows from the place in the pairing: of four riders, places 0 and 1 are blue, 2
    // and 3 red. A rider without an entry counts with an empty name and zeros.
    int blue = 0, red = 0;
    json info = json::array();
    for (size_t i = 0; i < race.riders.size(); ++i) {
      const uint32_t uid = race.riders[i].second;
      auto it = riders_.find(uid);
      const Rider r = it == riders_.end() ? Rider{} : it->second;
      (i < half ? blue : red) += r.score;
      info.push_back({{"uid", uid}, {"group", i < half ? 0 : 1}, {"username", r.name}, {"avatar", ""},
                      {"sex", r.sex}, {"score", r.score}, {"combo", r.streak}, {"cal", r.cal}});
    }
    // Listed by place: the highest score first (a tie keeps the pairing's order).
    std::stable_sort(info.begin(), info.end(),
                     [](const json& a, const json& b) { return a.value("score", 0) > b.value("score", 0); });
    // The winning side's number is its "group" number: 0 blue, 1 red, and 2 for equal totals. With
    // a rival on blue at 150 and the rider on red at 120 the result is 0.
    const int result = blue > red ? 0 : red > blue ? 1 : 2;
    return json{{"meid", race.meid}, {"begin_at", race.beginAt}, {"result", result}, {"info", info}};
  }
}

// Runs for the messages the tap passes on and acts on three of them: a riding state, a race
// request and a confirmation. Replies are collected under m_ and sent after it is released,
// because the token check and this handler take the same non-recursive mutex.
void LocalMusicRace::OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
  auto& server = services_.Realtime();
  if (msgno == Message::MSG_RIDING_INFO_SYNC) {
    proto::MsgRidingState st;
    if (!proto::ParseRidingState(payload.data(), payload.size(), st)) return;
    std::lock_guard lock(m_);
    // The rider is found by the id inside the state, not by the connection; states of riders
    // unknown to the race are ignored.
    auto it = riders_.find(st.id());
    if (it == riders_.end()) return;
    // A race score only grows: a state overtaken on the way does not lower it.
    it->second.score = std::max(it->second.score, static_cast<int>(st.elevation()));
    // The longest streak the rider's states carried.
    it->second.streak = std::max(it->second.streak, static_cast<int>(st.totaldistance()));
    // Unlike score and streak the latest value counts, and a state without calories leaves the
    // last one standing.
    if (st.has_cal()) it->second.cal = static_cast<int>(st.cal());
    return;
  }
  if (msgno == Message::MSG_MUSICMATCH_START_MATCH) {
    json body = Parse(payload);
    // Anything but an explicit 2, an unreadable body included, is taken as a request for a single
    // race.
    const int type = body.is_object() && body.value("type", 1) == 2 ? 2 : 1;
    const std::string token = server.PeerToken(peer);
    std::vector<std::pair<int, json>> out;
    {
      std::lock_guard lock(m_);
      auto uid = uidOfToken_.find(token);
      if (uid == uidOfToken_.end()) {
        // A signed-in account races under its own id and nickname.
        if (const uint32_t account = services_.Accounts().UidOfToken(token); account != 0) {
          // Remembered under the token, so this branch runs once for an account and its later
          // requests are found directly.
          uidOfToken_[token] = account;
          riders_[account].name = account == services_.RiderId() ? LocalServices::kRiderNickname : "Rider " + std::to_string(account);
          uid = uidOfToken_.find(token);
        }
      }
      if (uid == uidOfToken_.end()) {
        engine::Log::Warning("[LocalMusicRace] a race request from an unknown rider (peer ", peer, ")");
        return;
      }
      auto& queue = waiting_[type];
      for (auto& w : queue)
        if (w.first == peer) return;  // asked again while waiting
      queue.emplace_back(peer, uid->second);
      const size_t need = type == 2 ? 4 : 2;
      // The rider stays queued in both cases; in Silent mode even a full queue is left as it is.
      if (queue.size() < need || mode_ == Mode::Silent) return;
      Race race;
      race.mrid = nextMrid_++;
      race.type = type;
      // Places are given in the order of asking, which fixes the sides for Live. The confirmed
      // flags below run parallel to this list.
      race.riders.assign(queue.begin(), queue.begin() + static_cast<long>(need));
      queue.erase(queue.begin(), queue.begin() + static_cast<long>(need));
      race.confirmed.assign(need, false);
      race.pairedAt = clock_ ? clock_() : 0;
      json ids = json::array(), status = json::array();
      for (auto& [p, u] : race.riders) {
        ids.push_back(u);
        status.push_back(1);
      }
      // The extra id goes into "info" alone: a single race then names three riders beside two
      // status entries.
      if (mode_ == Mode::WrongCount) ids.push_back(9999);
      json pairing = {{"mrid", race.mrid}, {"match_at", clock_ ? clock_() : 0}, {"info", ids},
                      {"status", status}, {"type", type}};
      for (auto& [p, u] : race.riders) out.emplace_back(p, pairing);
      races_.push_back(std::move(race));
      ++pairings_;
    }
    for (auto& [p, body2] : out) server.SendTo(p, Message::MSG_MUSICMATCH_GET_MATCH_INFO, body2.dump());
    return;
  }
  if (msgno == Message::MSG_MUSICMATCH_CAN_START_GAME) {
    json body = Parse(payload);
    if (!body.is_object() || !body.contains("mrid") || !body["mrid"].is_number_integer()) return;
    const int mrid = body["mrid"].get<int>();
    std::vector<std::pair<int, json>> out;
    {
      std::lock_guard lock(m_);
      for (Race& race : races_) {
        // A race that has its number is passed over, so a late or repeated confirmation cannot
        // start it a second time.
        if (race.mrid != mrid || race.meid != 0) continue;
        bool all = true;
        for (size_t i = 0; i < race.riders.size(); ++i) {
          // Only the sender's own place is marked, and only its first confirmation sets the delay;
          // a repeat does not stretch it.
          if (race.riders[i].first == peer && !race.confirmed[i]) {
            race.confirmed[i] = true;
            confirmDelays_[race.riders[i].second] = (clock_ ? clock_() : 0) - race.pairedAt;
          }
          all = all && race.confirmed[i];
        }
        // In NoStart mode the confirmations are still recorded, but the race keeps number 0 and so
        // has no result.
        if (!all || mode_ == Mode::NoStart) return;
        race.meid = nextMeid_++;
        const int64_t now = clock_ ? clock_() : 0;
        // "begin_at" is in whole seconds while "match_at" is in milliseconds. The time is rounded
        // up before the lead is added, so the lead is never under six seconds: 10000 ms gives 10 +
        // 6 = 16, and 10001 ms gives 11 + 6 = 17.
        race.beginAt = (now + 999) / 1000 + kStartLeadSeconds;
        json ids = json::array(), status = json::array();
        for (auto& [p, u] : race.riders) {
          ids.push_back(u);
          status.push_back(1);
        }
        json start = {{"mrid", race.mrid}, {"match_at", now}, {"info", ids},       {"status", status},
                      {"type", race.type}, {"begin_at", race.beginAt}, {"meid", race.meid}};
        for (auto& [p, u] : race.riders) out.emplace_back(p, start);
        ++starts_;
        // Puts the race in the store as soon as it starts, even if nobody asks for its result
        // later. It follows the number and the start time, since Live copies both.
        Keep(race.meid, Live(race));
        break;
      }
    }
    for (auto& [p, body2] : out) server.SendTo(p, Message::MSG_MUSICMATCH_GET_GAME_INFO, body2.dump());
  }
}

// --- the second rider ----------------------------------------------------------------------

struct LocalMusicRaceRival::Impl {
  // An ENet host must not be used from two threads at once: the rival's thread has it from its
  // start until Stop has joined it.
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  uint32_t datagramsCounted = 0;  // the host's datagrams sent, as counted to LinkTraffic
  // Counts what the host sent since the last count (after each call that sends).
  void CountSent() { quorinnet::LinkTraffic::CountDatagrams(host->totalSentPackets, datagramsCounted); }
  // Guards the outbox alone, the one thing here that callers and the rival's thread share while it
  // runs.
  std::mutex m;
  std::deque<std::tuple<int32_t, std::string, bool>> outbox;
};

LocalMusicRaceRival::~LocalMusicRaceRival() { Stop(); }

// On failure the host and a thread already running are left in place; the next Stop, from a new
// Start or the destructor, takes them down.
bool LocalMusicRaceRival::Start(uint16_t port, const std::string& token, uint32_t uid, int timeoutMs) {
  Stop();
  uid_ = uid;
  impl_ = new Impl;
  impl_->host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!impl_->host) return false;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  // This only begins the connection; it is completed by the servicing in Run.
  impl_->peer = enet_host_connect(impl_->host, &address, 1, 0);
  if (!impl_->peer) return false;
  running_ = true;
  // Queued before the thread exists, so the token is the first message to go out once the link is
  // up.
  Queue(Message::MSG_CONNECT_ENET, json{{"token", token}}.dump(), true);
  thread_ = std::thread([this] { Run(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // ready_ is set by Run when the server answers with status 200. A refusal leaves it false, so it
  // too is reported only when the time is up.
  while (!ready_ && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a real socket, with a deadline
  return ready_;
}

// The thread is joined before the host is destroyed, because Run uses it to the end and says
// goodbye through it. Calling this twice or without a Start does nothing harmful. The last race
// number and start time remain readable.
void LocalMusicRaceRival::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (impl_) {
    if (impl_->host) enet_host_destroy(impl_->host);
    delete impl_;
    impl_ = nullptr;
  }
  ready_ = false;
  paired_ = false;
}

void LocalMusicRaceRival::Queue(int32_t msgno, std::string payload, bool reliable) {
  // Without a started link the message is dropped, not kept for a later Start.
  if (!impl_) return;
  std::lock_guard lock(impl_->m);
  impl_->outbox.emplace_back(msgno, std::move(payload), reliable);
}

void LocalMusicRaceRival::AskForRace(int type, int mwid) {
  // Ordered, so that the keys are sent in the order written here; a plain json object would sort
  // them.
  nlohmann::ordered_json body = {{"type", type}, {"sex", 0}, {"mwid", mwid}};
  Queue(Message::MSG_MUSICMATCH_START_MATCH, body.dump(), true);
}

void LocalMusicRaceRival::SendState(int64_t serverMs, int score, int streak, double distance) {
  proto::MsgRidingState s;
  s.set_id(uid_);
  s.set_power(180);
  proto::SetSpeed(s, 20 / 3.6);
  proto::SetAccelaration(s, 0);
  proto::SetDistance(s, distance);
  proto::SetOffset(s, 0);
  proto::SetRoadInfo(s, 1, 1, 2, 1);
  proto::SetServerTime(s, serverMs);
  s.set_elevation(static_cast<uint32_t>(score));
  s.set_totaldistance(static_cast<uint32_t>(streak));
  s.set_ridingtime(static_cast<uint32_t>(streak));
  s.set_cadence(85);
  s.set_heartrate(130);
  // Its calories so far at its steady 180 W (a kilojoule of work a kilocalorie, as riders
  // count it), in hundredths as every rider sends them.
  const double seconds = distance / (20 / 3.6);
  // At 330 m the rival has ridden 330 / 5.556 = 59.4 s, which is 10.69 kJ at 180 W and is sent as
  // 1069.
  s.set_cal(static_cast<uint32_t>(std::lround(180 * seconds / 1000 * 100)));
  // Unreliable on purpose of the data: each state carries totals, so a lost one is replaced by the
  // next.
  Queue(Message::MSG_RIDING_INFO_SYNC, s.SerializeAsString(), false);
}

void LocalMusicRaceRival::Run() {
  using quorinnet::LinkTraffic;
  // The rival is a client of the process's real-time server like the app's own links, and its
  // packets are counted as theirs: the frames of a ride in this process wait for what the
  // server sends it and for what it sends, instead of taking its packets for lost ones.
  auto send = [this](const uint8_t* data, size_t size, uint32_t flags) {
    // ENet copies the bytes, so the caller's buffer may go at once. A packet accepted by the peer
    // belongs to ENet; a refused one must be destroyed here and is not counted as sent.
    ENetPacket* p = enet_packet_create(data, size, flags);
    if (!p) return;
    if (enet_peer_send(impl_->peer, 0, p) < 0) enet_packet_destroy(p);
    else LinkTraffic::clientSent.fetch_add(1);
  };
  bool connected = false;
  while (running_) {
    ENetEvent ev;
    uint64_t received = 0;  // counted once what they brought is handled and answered
    // Waits up to 2 ms for an event and repeats until there is none, which also bounds how long a
    // queued message or a Stop has to wait on an idle link.
    while (enet_host_service(impl_->host, &ev, 2) > 0) {
      impl_->CountSent();
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) connected = false;
      if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
      // The bytes are copied first because a received packet is the receiver's to destroy, and the
      // frame is decoded after that.
      auto packet = std::make_shared<std::vector<uint8_t>>(ev.packet->data, ev.packet->data + ev.packet->dataLength);
      enet_packet_destroy(ev.packet);
      ++received;
      // The codec can hand back an answer of its own, which goes out reliably at once; a packet
      // that yields no frame goes no further.
      auto frame = quorinnet::FrameCodec::DataToProtocol(packet, [&](const std::vector<uint8_t>& answer) {
        send(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE);
      });
      if (!frame) continue;
      const std::string text = frame->stream ? frame->stream->ToText() : "";
      json body = json::parse(text, nullptr, false);
      if (frame->msgno == Message::MSG_CONNECT_ENET) {
        ready_ = body.is_object() && body.value("statusCode", 0) == 200;
      } else if (frame->msgno == Message::MSG_MUSICMATCH_GET_MATCH_INFO && body.is_object()) {
        // The rival confirms every pairing at once.
        paired_ = true;
        // Goes through the outbox like any caller's message and is sent further down in this same
        // round.
        Queue(Message::MSG_MUSICMATCH_CAN_START_GAME, json{{"mrid", body.value("mrid", 0)}}.dump(), true);
      } else if (frame->msgno == Message::MSG_MUSICMATCH_GET_GAME_INFO && body.is_object()) {
        beginAt_ = body.value("begin_at", int64_t{0});
        meid_ = body.value("meid", 0);
      }
    }
    // Until the link is up the outbox is left alone, so messages queued early wait instead of
    // being lost.
    if (connected) {
      std::deque<std::tuple<int32_t, std::string, bool>> out;
      {
        std::lock_guard lock(impl_->m);
        // Taking the whole queue in one swap keeps the lock short: callers of Queue do not wait
        // while frames are encoded and sent.
        out.swap(impl_->outbox);
      }
      for (auto& [msgno, payload, reliable] : out) {
        std::vector<uint8_t> bytes;
        if (quorinnet::FrameCodec::CreateEnetMessage(msgno, reinterpret_cast<const uint8_t*>(payload.data()),
                                                     payload.size(), bytes) != quorinnet::FrameError::None)
          continue;
        // Unsequenced packets may overtake one another, which is why OnMessage keeps the highest
        // score and streak it has seen.
        send(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
      }
      enet_host_flush(impl_->host);
    }
    impl_->CountSent();  // the service that found nothing more sends too
    LinkTraffic::clientReceived.fetch_add(received);
    if (received > 0) engine::SettleChecks::Nudge();
  }
  if (impl_->peer && connected) {
    // Tells the server without waiting for its acknowledgement, so that Stop is not held up and
    // the server need not wait for a timeout to notice that the rival left.
    enet_peer_disconnect_now(impl_->peer, 0);
    enet_host_flush(impl_->host);
    impl_->CountSent();
  }
}

}  // namespace quorin::app
