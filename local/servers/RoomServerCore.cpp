/*
 * Runs the rooms that a concrete room server exposes over HTTP. Serve takes up the stored rooms
 * before its first route, then passes each request to a handler and stores the whole state
 * afterwards. Handle is the shared path for room requests: it signs the caller in, locks, finds
 * the room, answers the common actions and leaves the rest to the hooks. The scripted calls change
 * the same state under the same mutex, which is not recursive, so hooks and State methods must not
 * lock it again.
 */
#include "local/servers/RoomServerCore.h"

#include <algorithm>

namespace quorin::testing {

int RoomServerCore::Room::Seated() const {
  return static_cast<int>(std::count_if(members.begin(), members.end(), [](const Member& m) { return m.type != 3; }));
}

// The pointer goes into the members vector, so it is valid only until a member is added or
// removed.
RoomServerCore::Member* RoomServerCore::Room::Find(uint32_t uid) {
  for (auto& m : members)
    if (m.uid == uid) return &m;
  return nullptr;
}

void RoomServerCore::Room::Remove(uint32_t uid) {
  members.erase(std::remove_if(members.begin(), members.end(), [uid](const Member& m) { return m.uid == uid; }),
                members.end());
}

int64_t RoomServerCore::State::Now() const {
  if (nowMs) return nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The failure is erased as it is taken, so one FailNext spoils one request. Code 0 means that
// nothing is pending.
int RoomServerCore::State::TakeFailure(const std::string& action) {
  auto it = failNext.find(action);
  if (it == failNext.end()) return 0;
  int code = it->second;
  failNext.erase(it);
  return code;
}

// The number comes first because the code is derived from it: codeBase 770000 and number 5701 give
// code "775701". The owner is seated as type 1 and ready. The room is taken by value, so callers
// must use the copy in `rooms` from then on.
int RoomServerCore::State::Keep(Room r) {
  r.no = nextNo++;
  r.code = std::to_string(shape.codeBase + r.no);
  r.members.push_back({r.owner, 1, true, 0});
  Touch(r);
  rooms[r.no] = r;
  return r.no;
}

const RoomServerCore::Race* RoomServerCore::State::FindRace(int eid) const {
  auto it = races.find(eid);
  return it == races.end() ? nullptr : &it->second;
}

RaceResults& RoomServerCore::State::Results() {
  // Without a served route there is no store to read, so results are then held by an object that
  // has none.
  if (!results) results = std::make_unique<RaceResults>(nullptr, "");
  return *results;
}

const RoomServerCore::Room* RoomServerCore::State::FindRoom(int no) const {
  auto it = rooms.find(no);
  return it == rooms.end() ? nullptr : &it->second;
}

LocalHttpServer::Reply RoomServerCore::State::Envelope(int code, const json& data, const std::string& error) {
  json j = {{"code", code}};
  if (code == 200) j["data"] = data;
  else j["error"] = error.empty() ? "refused" : error;
  return Reply::Json(j.dump());
}

int RoomServerCore::State::StartRace(Room& r) {
  r.eid = nextEid++;
  // Now() is in milliseconds and startAt in seconds: at 1700000000500 with a 10 second lead the
  // race starts at 1700000010.
  r.startAt = Now() / 1000 + StartInSeconds();
  Touch(r);
  return r.eid;
}

LocalHttpServer::Reply RoomServerCore::State::Handle(const std::string& method, const std::string& path,
                                                     const Request& req) {
  // The caller is resolved before the lock, so uidOf does not run under `mu`. A missing uidOf
  // counts as not signed in.
  const uint32_t uid = uidOf ? uidOf(req.Header("Authorization")) : 0;
  if (uid == 0) return Envelope(401, nullptr, "sign in");
  std::lock_guard<std::mutex> lock(mu);
  const std::string rest = path.substr(shape.prefix.size());
  if (rest == "index") {
    json rows = json::array();
    for (const auto& [no, r] : rooms)
      if (!r.gone) rows.push_back(HallRow(r));
    return Envelope(200, rows);
  }
  if (rest == "config" && method == "GET") return Envelope(200, Configuration());
  // An empty body reads as {}. An unreadable one gives a discarded value instead of an exception,
  // and each action decides what to do with it.
  json body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
  if (rest == "create") {
    bodies["create"].push_back(body);
    if (int code = TakeFailure("create")) return Envelope(code);
    // The room gets the next number provisionally, for its name and password. Keep assigns the
    // same one because the lock is held throughout, and a body refused by NewRoom uses up no
    // number.
    Room r;
    r.no = nextNo;
    r.owner = uid;
    r.name = "Room " + std::to_string(r.no);
    // The server picks the password of a new room (the create body carries none).
    r.password = std::to_string(shape.passwordBase + (r.no * 7919) % shape.passwordSpan);
    if (!NewRoom(r, body)) return Envelope(400, nullptr, "body unreadable");
    const int no = Keep(r);
    return Envelope(200, RoomAnswer(rooms[no], uid));
  }
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return Reply::Unserved(Envelope(404, nullptr, "no such route"));
  int no = 0;
  try {
    no = std::stoi(rest.substr(0, slash));
  } catch (...) {
    return Envelope(404, nullptr, "no such room");
  }
  const std::string action = rest.substr(slash + 1);
  // An unreadable body is kept as its raw text, so Bodies still shows what was sent. It is
  // recorded ahead of any planted failure.
  bodies[action].push_back(body.is_discarded() ? json(req.body) : body);
  // Taken before the room is looked up, so a planted code is answered, and used up, even for a
  // room that does not exist.
  if (int code = TakeFailure(action)) return Envelope(code);
  auto it = rooms.find(no);
  if (it == rooms.end()) return Envelope(404, nullptr, "no such room");
  Room& r = it->second;
  // Dissolved rooms stay in the map, which is how they answer 420 while unknown numbers answer
  // 404.
  if (r.gone) return Envelope(420, nullptr, "dissolved");
  Member* self = r.Find(uid);
  // Stands before the membership check, since a rider asks this before joining.
  if (action == "checkinfo") return Envelope(200, CheckInfo(r));
  if (action == "join" || action == "rejoin") {
    // A member who joins again just gets the room answer: no second seat and no new timestamp.
    // Join may grow the members vector and so invalidate `self`, which this branch does not use
    // afterwards.
    if (!self) {
      if (auto refusal = Join(r, uid, body)) return *refusal;
      Touch(r);
    }
    return Envelope(200, RoomAnswer(r, uid));
  }
  if (!self) return Envelope(403, nullptr, "not a member");
  if (action == "status") {
    // A seated member whose app shows the room (it asks the room's status) is ready to ride; one
    // seated on the server's side who has not asked yet is not.
    if (self->type != 3 && !self->ready) {
      self->ready = true;
      Touch(r);
    }
    return Envelope(200, RoomAnswer(r, uid));
  }
  if (action == "usersInfo") {
    json info = json::array();
    if (body.is_object() && body.contains("uids") && body["uids"].is_array())
      for (const auto& u : body["uids"])
        if (u.is_number_integer()) {
          const auto id = u.get<int64_t>();
          info.push_back({{"uid", u}, {"username", UserName(id)}, {"avatar", Avatar(id)}});
        }
    return Envelope(200, {{"u_info", info}});
  }
  if (action == "start") {
    if (uid != r.owner) return Envelope(421, nullptr, "only the owner starts");
    if (auto refusal = StartRefused(r)) return *refusal;
    // StartRace sets the event id, start time and lanes, and Began copies them into `races`, so
    // the two must run in this order.
    const int eid = StartRace(r);
    Began(r);
    return Envelope(200, {{"eid", eid}});
  }
  if (action == "heartbeat") {
    ++r.heartbeats[uid];
    return Envelope(200, json::object());
  }
  if (action == "leave") {
    ++r.leaves[uid];
    r.Remove(uid);
    // The room does not outlive its owner's leaving: this request still gets 200, later ones get
    // 420.
    if (uid == r.owner) r.gone = true;
    Touch(r);
    return Envelope(200, json::object());
  }
  // Asked last, so a hook cannot replace the actions handled above.
  if (auto reply = Action(action, r, uid, body)) return *reply;
  return Reply::Unserved(Envelope(404, nullptr, "no such action"));
}

RoomServerCore::RoomServerCore(std::shared_ptr<State> state) : core_(std::move(state)) {}

RoomServerCore::~RoomServerCore() = default;

void RoomServerCore::Serve(LocalHttpServer& http, const std::string& method, const std::string& prefix,
                           std::function<Reply(State&, const std::string& method, const Request&)> handler) {
  {
    std::lock_guard<std::mutex> lock(core_->mu);
    // Done once, before the first route exists, so that no request can see the rooms without their
    // stored content.
    if (!core_->keptTakenUp) core_->TakeUpKept(http.Store());
  }
  // The route holds only a weak reference, so it does not keep the state alive; once the server is
  // gone it answers 503. During a request the locked pointer keeps the state until the reply is
  // ready.
  std::weak_ptr<State> weak = core_;
  http.RoutePrefix(method, prefix, [weak, method, handler](const Request& req) {
    auto state = weak.lock();
    if (!state) return Reply::Status(503);
    Reply reply = handler(*state, method, req);
    // The handler locks `mu` itself, so the lock is taken only after it has returned. Persist
    // writes the full state, so scripted changes made since the last request are stored too.
    std::lock_guard<std::mutex> lock(state->mu);
    state->Persist();
    return reply;
  });
}

// Sorts the stored documents by key: "serials" holds the counters, "race 41" a race, and the
// remaining keys are rooms. Missing fields take defaults and values that are not objects are
// skipped.
void RoomServerCore::State::TakeUpKept(LocalStore* store) {
  keptTakenUp = true;
  kept = StoreMirror(store, "rooms " + shape.prefix);
  results = std::make_unique<RaceResults>(store, "race-results " + shape.prefix);
  for (auto& [key, j] : kept.Load()) {
    if (!j.is_object()) continue;
    if (key == "serials") {
      // The larger value wins, so stored counters can raise the shape's first numbers but not
      // lower them.
      nextNo = std::max(nextNo, j.value("next_no", nextNo));
      nextEid = std::max(nextEid, j.value("next_eid", nextEid));
      continue;
    }
    if (key.rfind("race ", 0) == 0) {
      Race race;
      race.eid = j.value("eid", 0), race.no = j.value("no", 0), race.startAt = j.value("start_at", int64_t{0});
      for (auto& t : j.value("tracks", json::array()))
        if (t.is_object()) race.tracks[t.value("uid", 0u)] = t.value("lane", 0);
      if (race.eid > 0) {
        // Keeps event ids unique even if the serials lag behind: a stored race 41 makes the next
        // one at least 42. Rooms do the same with nextNo below.
        nextEid = std::max(nextEid, race.eid + 1);
        races[race.eid] = std::move(race);
      }
      continue;
    }
    Room r;
    r.no = j.value("no", 0);
    if (r.no <= 0) continue;
    r.owner = j.value("owner", 0u), r.type = j.value("type", r.type);
    r.name = j.value("name", ""), r.password = j.value("password", ""), r.code = j.value("code", "");
    r.open = j.value("open", r.open), r.watch = j.value("watch", r.watch), r.limit = j.value("limit", r.limit);
    r.routeId = j.value("route_id", r.routeId), r.did = j.value("did", r.did), r.mapId = j.value("map_id", r.mapId);
    r.eid = j.value("eid", 0), r.startAt = j.value("start_at", int64_t{0}), r.timestamp = j.value("timestamp", int64_t{1});
    r.gone = j.value("gone", false);
    // Heartbeat and leave counts are not stored, so they start from zero after a restart.
    for (auto& m : j.value("members", json::array()))
      if (m.is_object()) r.members.push_back({m.value("uid", 0u), m.value("type", 2), m.value("ready", false), m.value("level", 0)});
    nextNo = std::max(nextNo, r.no + 1);
    rooms[r.no] = std::move(r);
  }
  // A room's running race has its lanes again.
  for (auto& [no, r] : rooms)
    if (const Race* race = FindRace(r.eid)) r.tracks = race->tracks;
}

// Builds one document for the counters, one per room and one per race, under the keys TakeUpKept
// reads. A field added to Room or Race must be added in both places to survive a restart. The
// caller holds `mu`.
void RoomServerCore::State::Persist() {
  std::vector<std::pair<std::string, json>> docs{{"serials", {{"next_no", nextNo}, {"next_eid", nextEid}}}};
  for (const auto& [no, r] : rooms) {
    json members = json::array();
    for (const Member& m : r.members)
      members.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready}, {"level", m.level}});
    docs.emplace_back(std::to_string(no),
                      json{{"no", r.no}, {"owner", r.owner}, {"type", r.type}, {"name", r.name}, {"password", r.password},
                           {"code", r.code}, {"open", r.open}, {"watch", r.watch}, {"limit", r.limit},
                           {"route_id", r.routeId}, {"did", r.did}, {"map_id", r.mapId}, {"eid", r.eid},
                           {"start_at", r.startAt}, {"timestamp", r.timestamp}, {"gone", r.gone}, {"members", members}});
  }
  for (const auto& [eid, race] : races) {
    json tracks = json::array();
    for (const auto& [uid, lane] : race.tracks) tracks.push_back({{"uid", uid}, {"lane", lane}});
    docs.emplace_back("race " + std::to_string(eid),
                      json{{"eid", race.eid}, {"no", race.no}, {"start_at", race.startAt}, {"tracks", tracks}});
  }
  kept.Sync(docs);
}

void RoomServerCore::AddMember(int no, uint32_t uid, bool ready, int type) {
  std::lock_guard<std::mutex> lock(core_->mu);
  auto& r = core_->rooms[no];
  // A uid already in the room keeps its type and readiness; only the timestamp moves.
  if (!r.Find(uid)) r.members.push_back({uid, type, ready, 0});
  core_->Touch(r);
}

void RoomServerCore::SetReady(int no, uint32_t uid, bool ready) {
  std::lock_guard<std::mutex> lock(core_->mu);
  auto& r = core_->rooms[no];
  if (auto* m = r.Find(uid)) m->ready = ready;
  core_->Touch(r);
}

void RoomServerCore::RemoveMember(int no, uint32_t uid) {
  std::lock_guard<std::mutex> lock(core_->mu);
  auto& r = core_->rooms[no];
  r.Remove(uid);
  core_->Touch(r);
}

// Skips the owner check and StartRefused, so a script can start a race that a request would be
// refused.
int RoomServerCore::Start(int no) {
  std::lock_guard<std::mutex> lock(core_->mu);
  Room& r = core_->rooms[no];
  const int eid = core_->StartRace(r);
  core_->Began(r);
  return eid;
}

void RoomServerCore::Dissolve(int no) {
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->rooms[no].gone = true;
}

void RoomServerCore::FailNext(const std::string& action, int code) {
  std::lock_guard<std::mutex> lock(core_->mu);
  // A second call for the same action replaces the pending code; they do not queue up.
  core_->failNext[action] = code;
}

int RoomServerCore::Heartbeats(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  // FindRoom is used for reading because rooms[no] would create a room that does not exist. The
  // other getters do the same.
  const Room* r = core_->FindRoom(no);
  if (!r) return 0;
  auto h = r->heartbeats.find(uid);
  return h == r->heartbeats.end() ? 0 : h->second;
}

std::vector<nlohmann::json> RoomServerCore::Bodies(const std::string& action) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  auto it = core_->bodies.find(action);
  return it == core_->bodies.end() ? std::vector<json>{} : it->second;
}

int RoomServerCore::MemberType(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  if (!r) return 0;
  for (const auto& m : r->members)
    if (m.uid == uid) return m.type;
  return 0;
}

int RoomServerCore::Eid(int no) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  return r ? r->eid : 0;
}

std::string RoomServerCore::Password(int no) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  return r ? r->password : "";
}

std::vector<int> RoomServerCore::Rooms() const {
  std::lock_guard<std::mutex> lock(core_->mu);
  std::vector<int> out;
  // In rising number order, dissolved rooms included.
  for (const auto& [no, r] : core_->rooms) out.push_back(no);
  return out;
}

}  // namespace quorin::testing
