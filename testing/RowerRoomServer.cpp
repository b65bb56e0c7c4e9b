/*
 * Plays the room and race service of a rowing match in memory, for tests that talk to it over
 * HTTP. Two prefix handlers take the requests: Handle serves rooms, HandleEvent serves the races
 * started in them. StartRace links the two by giving a room the race id under which HandleEvent
 * later finds it. Tests arrange and inspect the same state through the public methods, and one
 * mutex guards the rooms, results, recorded bodies and planned failures.
 */
#include "testing/RowerRoomServer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

namespace {

constexpr const char* kPrefix = "/api/v2/match/row/room/";
constexpr const char* kEventPrefix = "/api/v2/match/row/event/";

// Every type but 3 takes a seat: it counts towards the room's limit and gets a lane when a race
// starts.
struct Member {
  uint32_t uid = 0;
  int type = 2;  // 1 owner, 2 rower, 3 watcher, 4 bot
  bool ready = false;
  int level = 0;
};

// A room with open 1 lets people row without a password; otherwise a joiner other than the owner
// must give it to get a seat. The number, race id and timestamp are what clients compare to follow
// the room.
struct Room {
  int no = 0;
  uint32_t owner = 0;
  std::string name, password, code;
  int open = 1, watch = 1, limit = 4, did = 1, mapId = 9;
  // 0 until StartRace sets it; from then on the room counts as racing and new joiners can only
  // watch.
  int eid = 0;
  int64_t startAt = 0;
  int64_t timestamp = 1;
  // A dissolved room stays in the map, so requests for it get 420 instead of 404 and its counters
  // stay readable.
  bool gone = false;
  std::vector<Member> members;
  // Counted by uid and apart from the members, so the numbers survive a member's leaving.
  std::map<uint32_t, int> heartbeats, leaves;
  std::map<uint32_t, int> tracks;  // the lanes of the running race
  int Seated() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(), [](const Member& m) { return m.type != 3; }));
  }
  // The pointer leads into the members vector and is invalid once a member is added or erased.
  Member* Find(uint32_t uid) {
    for (auto& m : members)
      if (m.uid == uid) return &m;
    return nullptr;
  }
};

// Success and refusal both go out through Reply::Json; the outcome is the "code" inside the body.
// Only 200 carries "data", the others carry "error", which is "refused" when no text is given.
Reply Envelope(int code, const json& data = nullptr, const std::string& error = "") {
  json j = {{"code", code}};
  if (code == 200) j["data"] = data;
  else j["error"] = error.empty() ? "refused" : error;
  return Reply::Json(j.dump());
}

const std::vector<std::pair<int, int>>& Distances() {
  static const std::vector<std::pair<int, int>> d = {{1, 500}, {2, 1000}, {3, 2000}};
  return d;
}

// An unknown id counts as 500, the same as id 1.
int DistanceOf(int did) {
  for (auto [id, v] : Distances())
    if (id == did) return v;
  return 500;
}

}  // namespace

struct RowerRoomServer::Impl {
  // Turns the Authorization header into a user id; 0 means not signed in and gives 401.
  std::function<uint32_t(const std::string&)> uidOf;
  // Called while mu is held, so a clock must not call back into methods that lock it.
  std::function<int64_t()> nowMs;
  // Not recursive: TakeFailure, Touch, StartRace and Ranks expect the caller to hold it and don't
  // lock it themselves.
  mutable std::mutex mu;
  Options options;
  std::map<int, Room> rooms;
  int nextNo = 5701;
  int nextEid = kFirstEid;
  // Bot ids start at kFirstBotUid; usersInfo tells bots from people by that bound alone.
  uint32_t nextBot = kFirstBotUid;
  // One planned refusal code for each action, used up by the first request that meets it.
  std::map<std::string, int> failNext;
  std::map<std::string, std::vector<json>> bodies;

  int64_t Now() const {
    if (nowMs) return nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  // 0 means that no failure is planned, so a planned code must not be 0.
  int TakeFailure(const std::string& action) {
    auto it = failNext.find(action);
    if (it == failNext.end()) return 0;
    int code = it->second;
    failNext.erase(it);
    return code;
  }
  // Makes the timestamp grow at each change, even within one millisecond or after the clock went
  // back: at 5000 with the clock at 4000 it becomes 5001, with the clock at 9000 it becomes 9000.
  void Touch(Room& r) { r.timestamp = std::max(r.timestamp + 1, Now()); }

  // The room answer as `uid` sees it: the password only for the room's seated members.
  json RoomAnswer(const Room& r, uint32_t uid) const {
    bool seated = false;
    json players = json::array();
    for (const auto& m : r.members) {
      if (m.uid == uid && m.type != 3) seated = true;
      players.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready ? 1 : 0}});
    }
    return {{"owner", r.owner},
            {"eid", r.eid},
            {"no", r.no},
            {"code", r.code},
            {"timestamp", r.timestamp},
            {"room",
             {{"type", 1},
              {"map_id", r.mapId},
              {"did", r.did},
              {"open", r.open},
              {"watch", r.watch},
              {"limit", r.limit},
              {"name", r.name},
              {"duration", 1800},
              {"distance", DistanceOf(r.did)},
              {"password", seated && r.open == 2 ? r.password : ""}}},
            {"players", players}};
  }

  json Detail(const Room& r) const {
    return {{"eid", r.eid},
            {"name", r.name},
            {"duration", options.duration},
            {"distance", DistanceOf(r.did)},
            {"start_at", r.startAt},
            {"map_id", options.mapId},
            {"gvoice_node", options.voiceNode},
            {"left_side", json::array({"1", "2"})},
            {"right_side", json::array({"3"})}};
  }

  // Lanes follow the order of the members and skip watchers: owner, watcher, rower gives the owner
  // lane 1 and the rower lane 2. Nothing is checked here; the "start" action does that before
  // calling.
  int StartRace(Room& r) {
    r.eid = nextEid++;
    // Whole seconds, while Now and the timestamp are in milliseconds: 10500 ms with startInSeconds
    // 20 gives 30.
    r.startAt = Now() / 1000 + options.startInSeconds;
    r.tracks.clear();
    int lane = 1;
    for (const auto& m : r.members)
      if (m.type != 3) r.tracks[m.uid] = lane++;
    // Rowers have to get ready again for another start; the owner and bots stay ready.
    for (auto& m : r.members) m.ready = m.type == 1 || m.type == 4;
    Touch(r);
    return r.eid;
  }

  json Configuration() const {
    json distance = json::array();
    for (auto [id, v] : Distances()) distance.push_back({{"id", id}, {"value", v}});
    json maps = json::array(
        {{{"id", 9}, {"name", "Rowing Lake"}, {"list_img", ""}, {"ready_img", options.courseImage}, {"blank", false}},
         {{"id", 10}, {"name", "River Bend"}, {"list_img", ""}, {"ready_img", options.courseImage}, {"blank", false}}});
    return {{"rank", 1}, {"distance", distance}, {"map", maps}};
  }

  // Serves the fixed routes index, config and create first, then "<room number>/<action>". For a
  // room action the body is recorded and a planned failure answered before the room is looked up,
  // so Bodies also shows refused requests, and FailNext works for a room that does not exist.
  Reply Handle(const std::string& method, const std::string& path, const Request& req) {
    // Runs before the lock is taken, so the callback may use the locking public methods.
    const uint32_t uid = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (uid == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    const std::string rest = path.substr(std::string(kPrefix).size());
    // With exceptions off, a broken body becomes a discarded value, which the is_object checks
    // below refuse. An empty body counts as {}.
    json body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (rest == "index") {
      // Lists the rooms not dissolved, in order of number; status is 1 before a race and 2 once
      // one has started.
      json rows = json::array();
      for (const auto& [no, r] : rooms)
        if (!r.gone)
          rows.push_back({{"no", r.no}, {"map_id", r.mapId}, {"open", r.open}, {"watch", r.watch}, {"type", 1},
                          {"distance", DistanceOf(r.did)}, {"name", r.name}, {"ownerid", r.owner},
                          {"ownername", "Rower " + std::to_string(r.owner)}, {"limit", r.limit}, {"num", r.Seated()},
                          {"status", r.eid == 0 ? 1 : 2}, {"img", options.coverImage}});
      return Envelope(200, rows);
    }
    if (rest == "config" && method == "GET") return Envelope(200, Configuration());
    if (rest == "create") {
      bodies["create"].push_back(body);
      if (int code = TakeFailure("create")) return Envelope(code);
      if (!body.is_object()) return Envelope(400, nullptr, "body unreadable");
      Room r;
      r.no = nextNo++;
      r.owner = uid;
      r.name = "Room " + std::to_string(r.no);
      // The server picks the password of a new password room (the create body carries none).
      r.password = std::to_string(1000 + (r.no * 7919) % 9000);
      r.open = body.value("open", 1);
      r.watch = body.value("watch", 1);
      r.limit = body.value("limit", 4);
      r.did = body.value("did", 1);
      r.mapId = body.value("map_id", 9);
      r.code = std::to_string(770000 + r.no);
      r.members.push_back({uid, 1, true, 0});
      Touch(r);
      // Stored after Touch, so the answer below, built from the local copy, carries the stored
      // timestamp.
      rooms[r.no] = r;
      return Envelope(200, RoomAnswer(r, uid));
    }
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return Envelope(404, nullptr, "no such route");
    int no = 0;
    try {
      // stoi throws on text without a leading number and on overflow; both end as an unknown room.
      no = std::stoi(rest.substr(0, slash));
    } catch (...) {
      return Envelope(404, nullptr, "no such room");
    }
    const std::string action = rest.substr(slash + 1);
    // An unreadable body is kept as its raw text, so a test can still see what was sent.
    bodies[action].push_back(body.is_discarded() ? json(req.body) : body);
    if (int code = TakeFailure(action)) return Envelope(code);
    auto it = rooms.find(no);
    if (it == rooms.end()) return Envelope(404, nullptr, "no such room");
    Room& r = it->second;
    if (r.gone) return Envelope(420, nullptr, "dissolved");
    // Null for someone who is not a member. Only checkinfo, join and rejoin accept that; the check
    // after them refuses the rest with 403.
    Member* self = r.Find(uid);
    // Open to outsiders, so the password is left empty for everyone.
    if (action == "checkinfo") {
      return Envelope(200, {{"no", r.no}, {"name", r.name}, {"open", r.open}, {"watch", r.watch},
                            {"password", ""}, {"full", r.Seated() >= r.limit}, {"isGaming", r.eid != 0},
                            {"eid", r.eid}, {"owner", r.owner}});
    }
    if (action == "join" || action == "rejoin") {
      // A member who joins again just gets the room answer; neither the seat nor the timestamp
      // changes.
      if (!self) {
        if (!body.is_object()) return Envelope(400, nullptr, "body unreadable");
        const std::string typed = body.contains("password") && body["password"].is_string()
                                      ? body["password"].get<std::string>()
                                      : std::string();
        // For a room with open 2 and password "3219", typing "1111" is refused here, while typing
        // nothing goes on and can still end as a watcher.
        if (r.open != 1 && !typed.empty() && typed != r.password) return Envelope(423, nullptr, "wrong password");
        const bool mayRow = uid == r.owner || r.open == 1 || typed == r.password;
        // A full room or one with a race takes no more rowers; the joiner becomes a watcher if
        // watch is 1, or else gets 422 for full and 421 for other reasons.
        if (mayRow && r.Seated() < r.limit && r.eid == 0) {
          r.members.push_back({uid, uid == r.owner ? 1 : 2, false, 0});
        } else if (r.watch == 1) {
          r.members.push_back({uid, 3, false, 0});
        } else {
          return Envelope(r.Seated() >= r.limit ? 422 : 421);
        }
        Touch(r);
      }
      return Envelope(200, RoomAnswer(r, uid));
    }
    if (!self) return Envelope(403, nullptr, "not a member");
    if (action == "status") return Envelope(200, RoomAnswer(r, uid));
    if (action == "usersInfo") {
      // Answers for each integer id asked about, member or not, and skips other entries. The
      // avatar is picked by remainder, so one id keeps the same picture: with 3 avatars, id 7 gets
      // index 1.
      json info = json::array();
      if (body.is_object() && body.contains("uids") && body["uids"].is_array())
        for (const auto& u : body["uids"])
          if (u.is_number_integer()) {
            const auto id = u.get<int64_t>();
            const bool bot = id >= kFirstBotUid;
            info.push_back({{"uid", u},
                            {"username", (bot ? "Bot " : "Rower ") + std::to_string(id)},
                            {"avatar", options.avatarIds.empty()
                                           ? std::string()
                                           : options.avatarIds[static_cast<size_t>(id) % options.avatarIds.size()]}});
          }
      return Envelope(200, {{"u_info", info}});
    }
    if (action == "addbot") {
      if (uid != r.owner) return Envelope(421);
      if (r.Seated() >= r.limit) return Envelope(423);
      if (!body.is_object() || !body.contains("level") || !body["level"].is_number_integer())
        return Envelope(424, nullptr, "level unreadable");
      // Bots are ready from the beginning, so they don't hold up a start.
      r.members.push_back({nextBot++, 4, true, body["level"].get<int>()});
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "kickbot") {
      if (uid != r.owner) return Envelope(421);
      const uint32_t bot = body.is_object() && body.contains("uid") && body["uid"].is_number_integer()
                               ? body["uid"].get<uint32_t>()
                               : 0;
      Member* m = r.Find(bot);
      // The type check keeps the owner from removing a person through this action.
      if (!m || m->type != 4) return Envelope(422);
      r.members.erase(std::remove_if(r.members.begin(), r.members.end(), [bot](const Member& x) { return x.uid == bot; }),
                      r.members.end());
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "start") {
      if (uid != r.owner) return Envelope(421, nullptr, "only the owner starts");
      // Needs at least two seated members and all of them ready; the owner counts as ready
      // whatever the flag says. An owner and one unready rower give 1 < 2, an owner, one ready and
      // one unready rower give 2 < 3, and both get 424.
      int ready = 0;
      for (const auto& m : r.members)
        if (m.type != 3 && (m.ready || m.type == 1)) ++ready;
      if (ready < 2 || ready < r.Seated()) return Envelope(424, nullptr, "not ready");
      return Envelope(200, {{"eid", StartRace(r)}});
    }
    if (action == "entry") return Envelope(200, json::object());
    if (action == "heartbeat") {
      // Leaves the timestamp alone, since nothing that other members see has changed.
      ++r.heartbeats[uid];
      return Envelope(200, json::object());
    }
    if (action == "leave") {
      ++r.leaves[uid];
      // From here self no longer points to this member.
      r.members.erase(std::remove_if(r.members.begin(), r.members.end(), [uid](const Member& m) { return m.uid == uid; }),
                      r.members.end());
      // A room does not outlive its owner's leaving: later requests for it get 420.
      if (uid == r.owner) r.gone = true;
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "config") {
      if (uid != r.owner) return Envelope(421);
      if (!body.is_object()) return Envelope(422);
      // Fields missing from the body keep their present value, so a client may send only what
      // changes.
      r.mapId = body.value("map_id", r.mapId);
      r.did = body.value("did", r.did);
      r.open = body.value("open", r.open);
      r.watch = body.value("watch", r.watch);
      r.limit = body.value("limit", r.limit);
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    return Envelope(404, nullptr, "no such action");
  }

  struct Result {
    uint32_t uid = 0;
    std::string name;
    double score = 0;  // s
    int strokes = 0;
  };
  // Kept apart from the rooms, so a result can be set before any room has that race.
  std::map<int, std::vector<Result>> results;  // by race

  // The race's ranking: the results by time, then the race's rowers without one (score 0).
  json Ranks(const Room& r, uint32_t caller) const {
    // A copy, so the rowers added below don't enter the stored results.
    std::vector<Result> rows;
    if (auto it = results.find(r.eid); it != results.end()) rows = it->second;
    std::stable_sort(rows.begin(), rows.end(), [](const Result& a, const Result& b) { return a.score < b.score; });
    // Added after the sort, because their score of 0 would put them first. Times of 130.5 for A
    // and 120 for B, with C still rowing, rank as B, A, C.
    for (const auto& [u, lane] : r.tracks)
      if (std::none_of(rows.begin(), rows.end(), [u = u](const Result& x) { return x.uid == u; }))
        rows.push_back({u, "Rower " + std::to_string(u), 0, 0});
    json ranks = json::array();
    json my;
    int place = 1;
    for (const auto& row : rows) {
      json j = {{"rank", place++}, {"uid", row.uid}, {"name", row.name}, {"aid", ""},
                {"score", row.score}, {"strokes", row.strokes}};
      // Copied before the move in the next line. Without a time above 0 the caller gets no "my" in
      // the answer.
      if (row.uid == caller && row.score > 0) my = j;
      ranks.push_back(std::move(j));
    }
    json out = {{"ranks", ranks}};
    if (!my.is_null()) out["my"] = my;
    return out;
  }

  // Takes "<race id>" for the race's detail and "<race id>/rank" for its ranking; a POST is
  // accepted only on the latter and stores the caller's result.
  Reply HandleEvent(const std::string& method, const Request& req) {
    const uint32_t caller = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (caller == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    std::string rest = req.path.substr(std::string(kEventPrefix).size());
    // More than 5 characters means that something stands before "/rank".
    const bool rank = rest.size() > 5 && rest.substr(rest.size() - 5) == "/rank";
    if (rank) rest.resize(rest.size() - 5);
    const bool post = method == "POST";
    if (post && !rank) return Envelope(404);
    // The name under which Bodies records the request and FailNext can refuse it: "result", "rank"
    // or "detail".
    const std::string action = post ? "result" : rank ? "rank" : "detail";
    if (post) {
      bodies[action].push_back(json::parse(req.body, nullptr, false));
    } else {
      // These requests are recorded by their path, as a JSON string.
      bodies[action].push_back(req.path);
    }
    if (int code = TakeFailure(action)) return Envelope(code);
    int eid = 0;
    try {
      eid = std::stoi(rest);
    } catch (...) {
      return Envelope(404);
    }
    // Dissolved rooms are searched too, so results can still be sent and read after the owner has
    // left.
    for (const auto& [no, r] : rooms) {
      if (r.eid != eid) continue;
      if (!rank) return Envelope(200, Detail(r));
      if (post) {
        json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("ridingTime") || !body["ridingTime"].is_number())
          return Envelope(400, nullptr, "no riding time");
        Result res{caller, body.value("username", ""), body["ridingTime"].get<double>(), 0};
        // A fraction is cut off: 31.9 strokes count as 31.
        if (body.contains("strokes") && body["strokes"].is_number())
          res.strokes = static_cast<int>(body["strokes"].get<double>());
        auto& list = results[eid];
        // A rower has one result in each race; sending again replaces the earlier one, even if
        // that was faster.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Result& x) { return x.uid == caller; }),
                   list.end());
        list.push_back(res);
        return Envelope(200, json::object());
      }
      return Envelope(200, Ranks(r, caller));
    }
    return Envelope(404, nullptr, "no such race");
  }
};

RowerRoomServer::RowerRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string&)> uidOf,
                                 std::function<int64_t()> nowMs)
    : impl_(std::make_shared<Impl>()) {
  impl_->uidOf = std::move(uidOf);
  impl_->nowMs = std::move(nowMs);
  // The routes hold only a weak pointer, so they don't keep the state alive: after this object is
  // gone they answer 503. A request already running holds its own shared pointer until it ends.
  std::weak_ptr<Impl> weak = impl_;
  for (const char* method : {"GET", "POST"}) {
    const std::string m = method;
    http.RoutePrefix(m, kPrefix, [weak, m](const Request& req) {
      auto impl = weak.lock();
      if (!impl) return Reply::Status(503);
      return impl->Handle(m, req.path, req);
    });
  }
  for (const char* method : {"GET", "POST"}) {
    const std::string m = method;
    http.RoutePrefix(m, kEventPrefix, [weak, m](const Request& req) {
      auto impl = weak.lock();
      if (!impl) return Reply::Status(503);
      return impl->HandleEvent(m, req);
    });
  }
}

RowerRoomServer::~RowerRoomServer() = default;

RowerRoomServer::Options& RowerRoomServer::options() { return impl_->options; }

// Existing timestamps stay, and Touch keeps them growing even if the new clock is behind.
void RowerRoomServer::SetClock(std::function<int64_t()> nowMs) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->nowMs = std::move(nowMs);
}

// Like the "create" action, but the test picks the name and password, no body is recorded and a
// planned "create" failure is left for a real request.
int RowerRoomServer::CreateRoom(uint32_t owner, const std::string& name, const std::string& password, int open,
                                int watch, int limit, int did, int mapId) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room r;
  r.no = impl_->nextNo++;
  r.owner = owner;
  r.name = name;
  r.password = password;
  r.open = open;
  r.watch = watch;
  r.limit = limit;
  r.did = did;
  r.mapId = mapId;
  r.code = std::to_string(770000 + r.no);
  r.members.push_back({owner, 1, true, 0});
  impl_->Touch(r);
  impl_->rooms[r.no] = r;
  return r.no;
}

// Someone already in the room keeps their type and readiness, though the timestamp still grows.
// The number must belong to a room, as operator[] adds a blank one for an unknown number; the same
// holds for the other methods that change a room.
void RowerRoomServer::AddMember(int no, uint32_t uid, bool ready, int type) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  if (!r.Find(uid)) r.members.push_back({uid, type, ready, 0});
  impl_->Touch(r);
}

void RowerRoomServer::SetReady(int no, uint32_t uid, bool ready) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  if (auto* m = r.Find(uid)) m->ready = ready;
  impl_->Touch(r);
}

// Unlike the "leave" action, this counts no leave and does not dissolve the room when the owner is
// removed.
void RowerRoomServer::RemoveMember(int no, uint32_t uid) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  r.members.erase(std::remove_if(r.members.begin(), r.members.end(), [uid](const Member& m) { return m.uid == uid; }),
                  r.members.end());
  impl_->Touch(r);
}

// Starts at once, without the owner and readiness checks of the "start" action, and returns the
// race id.
int RowerRoomServer::Start(int no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->StartRace(impl_->rooms[no]);
}

void RowerRoomServer::Dissolve(int no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->rooms[no].gone = true;
}

// A second call before the request arrives replaces the code; different actions wait
// independently.
void RowerRoomServer::FailNext(const std::string& action, int code) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->failNext[action] = code;
}

// An unknown room and a user without heartbeats both give 0.
int RowerRoomServer::Heartbeats(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  auto h = it->second.heartbeats.find(uid);
  return h == it->second.heartbeats.end() ? 0 : h->second;
}

int RowerRoomServer::Leaves(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  auto h = it->second.leaves.find(uid);
  return h == it->second.leaves.end() ? 0 : h->second;
}

std::vector<json> RowerRoomServer::Bodies(const std::string& action) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->bodies.find(action);
  return it == impl_->bodies.end() ? std::vector<json>{} : it->second;
}

// 0 means no such room or not a member, as the types begin at 1.
int RowerRoomServer::MemberType(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  for (const auto& m : it->second.members)
    if (m.uid == uid) return m.type;
  return 0;
}

std::vector<uint32_t> RowerRoomServer::Bots(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::vector<uint32_t> out;
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return out;
  for (const auto& m : it->second.members)
    if (m.type == 4) out.push_back(m.uid);
  return out;
}

int RowerRoomServer::Eid(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? 0 : it->second.eid;
}

std::string RowerRoomServer::Password(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? "" : it->second.password;
}

std::string RowerRoomServer::Code(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? "" : it->second.code;
}

std::vector<int> RowerRoomServer::Rooms() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::vector<int> out;
  for (const auto& [no, r] : impl_->rooms) out.push_back(no);
  return out;
}

// Lanes begin at 1, so 0 means that the user has none in this room's latest race.
int RowerRoomServer::Track(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  auto t = it->second.tracks.find(uid);
  return t == it->second.tracks.end() ? 0 : t->second;
}

std::vector<uint32_t> RowerRoomServer::RaceRowers(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // tracks is ordered by uid, so the pairs put the lane first to sort by it: {7: lane 2, 9: lane
  // 1} gives 9, 7.
  std::vector<std::pair<int, uint32_t>> lanes;
  auto it = impl_->rooms.find(no);
  if (it != impl_->rooms.end())
    for (const auto& [uid, lane] : it->second.tracks) lanes.push_back({lane, uid});
  std::sort(lanes.begin(), lanes.end());
  std::vector<uint32_t> out;
  for (const auto& [lane, uid] : lanes) out.push_back(uid);
  return out;
}

// Follows the same rule as a posted result, replacing the user's earlier one, but needs no room
// with that race.
void RowerRoomServer::SetResult(int eid, uint32_t uid, const std::string& name, double score, int strokes) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& list = impl_->results[eid];
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Impl::Result& x) { return x.uid == uid; }), list.end());
  list.push_back({uid, name, score, strokes});
}

std::vector<uint32_t> RowerRoomServer::Ranking(int eid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::vector<uint32_t> out;
  for (const auto& [no, r] : impl_->rooms)
    if (r.eid == eid)
      for (const auto& row : impl_->Ranks(r, 0)["ranks"]) out.push_back(row["uid"].get<uint32_t>());
  return out;
}

}  // namespace quorin::testing
