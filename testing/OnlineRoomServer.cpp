#include "testing/OnlineRoomServer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

namespace {

struct Member {
  uint32_t uid = 0;
  int type = 2;  // 1 owner, 2 rider, 3 watcher
  bool ready = false;
};

struct Room {
  int no = 0;
  uint32_t owner = 0;
  int type = 11;
  std::string title, password, code;
  int open = 0, watch = 1, limit = 8, routeId = 1;
  int eid = 0;
  int64_t startAt = 0;
  int64_t timestamp = 1;
  bool gone = false;
  std::vector<Member> members;
  std::map<uint32_t, int> heartbeats;
  int Riders() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(), [](const Member& m) { return m.type != 3; }));
  }
  Member* Find(uint32_t uid) {
    for (auto& m : members)
      if (m.uid == uid) return &m;
    return nullptr;
  }
};

Reply Envelope(int code, const json& data = nullptr, const std::string& error = "") {
  json j = {{"code", code}};
  if (code == 200) j["data"] = data;
  else j["error"] = error.empty() ? "refused" : error;
  return Reply::Json(j.dump());
}

}  // namespace

struct OnlineRoomServer::Impl {
  std::function<uint32_t(const std::string&)> uidOf;
  std::function<int64_t()> nowMs;
  mutable std::mutex mu;
  Options options;
  std::map<int, Room> rooms;
  int nextNo = 1201;
  int nextEid = kFirstEid;
  std::map<std::string, int> failNext;
  std::map<std::string, std::vector<json>> bodies;

  int64_t Now() const {
    if (nowMs) return nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  // Takes a pending failure of `action` (under the lock).
  int TakeFailure(const std::string& action) {
    auto it = failNext.find(action);
    if (it == failNext.end()) return 0;
    int code = it->second;
    failNext.erase(it);
    return code;
  }
  void Touch(Room& r) { r.timestamp = std::max(r.timestamp + 1, Now()); }

  // The room answer as `uid` sees it: the password only for the room's riders.
  json RoomAnswer(const Room& r, uint32_t uid) const {
    bool rider = false;
    for (const auto& m : r.members)
      if (m.uid == uid && m.type != 3) rider = true;
    json players = json::array();
    for (const auto& m : r.members) players.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready ? 1 : 0}});
    return {{"owner", r.owner},
            {"eid", r.eid},
            {"no", r.no},
            {"open", r.open},
            {"watch", r.watch},
            {"limit", r.limit},
            {"password", rider ? r.password : ""},
            {"code", r.code},
            {"ownername", "Rider " + std::to_string(r.owner)},
            {"shopname", nullptr},
            {"timestamp", r.timestamp},
            {"room",
             {{"type", r.type},
              {"id", r.routeId},
              {"title", r.title},
              {"duration", 1800},
              {"distance", 2000},
              {"elevation", 12.5},
              {"isSteeringFeel", false}}},
            {"players", players}};
  }

  json Detail(const Room& r) const {
    json lines = json::array();
    for (int id : options.lines) lines.push_back({{"id", id}, {"dir", true}});
    json d = {{"eid", r.eid},
              {"rid", 40 + r.no % 10},
              {"name", r.title},
              {"type", r.type == 12 ? "room_regiment" : "room_match"},
              {"room", {{"duration", 1800}}},
              {"duration", 1800},
              {"start_at", r.startAt},
              {"allow_speed_device", true},
              {"map_id", options.mapId},
              {"gvoice_node", options.voiceNode},
              {"lines", lines},
              {"match", {{"distance", options.raceDistance}, {"elevation", 12}, {"least_time", options.leastTimeSeconds}, {"start_distance", 0}}}};
    if (r.type == 12) d["regiment"] = {{"coach", r.owner}, {"wid", options.workoutId}, {"type", "ftp"}, {"difficulty", 2}};
    return d;
  }

  Reply Handle(const std::string& method, const std::string& path, const Request& req) {
    const uint32_t uid = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (uid == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    // /api/v2/match/room/<no>/<action>, /index, /config, /create
    const std::string rest = path.substr(std::string("/api/v2/match/room/").size());
    if (rest == "index") {
      json rows = json::array();
      for (const auto& [no, r] : rooms)
        if (!r.gone)
          rows.push_back({{"no", r.no}, {"open", r.open}, {"watch", r.watch}, {"type", r.type}, {"distance", 2000},
                          {"title", r.title}, {"name", r.title}, {"ownerid", r.owner},
                          {"ownername", "Rider " + std::to_string(r.owner)}, {"limit", r.limit}, {"num", r.Riders()},
                          {"status", r.eid == 0 ? 1 : 2}});
      return Envelope(200, rows);
    }
    if (rest == "config" && method == "GET") {
      return Envelope(200, {{"type", json::array({{{"id", 11}, {"status", 1}, {"name", "Race"}},
                                                  {{"id", 12}, {"status", 1}, {"name", "Training"}},
                                                  {{"id", 14}, {"status", 0}, {"name", "PK"}}})},
                            {"lines", json::array({{{"id", 1}, {"name", "Local loop"}, {"distance", 2000},
                                                    {"elevation", 12}, {"duration", 600}, {"isSteeringFeel", false}}})},
                            {"workouts", json::array({{{"id", 35}, {"name", "Sweet spot"}, {"IF", 0.8}, {"TSS", 40},
                                                       {"duration", 1800}}})},
                            {"otm_workouts", json::array()},
                            {"open", json::array({{{"id", 1}, {"name", "open"}}})},
                            {"watch", json::array({{{"id", 1}, {"name", "watch"}}})}});
    }
    json body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (rest == "create") {
      bodies["create"].push_back(body);
      if (int code = TakeFailure("create")) return Envelope(code);
      Room r;
      r.no = nextNo++;
      r.owner = uid;
      r.type = body.value("type", 11);
      r.title = "Room " + std::to_string(r.no);
      // The server picks the password of a new room (the create body carries none).
      r.password = std::to_string(4000 + (r.no * 7919) % 6000);
      r.open = body.value("open", 0);
      r.watch = body.value("watch", 1);
      r.routeId = body.value("id", 1);
      r.code = std::to_string(880000 + r.no);
      r.members.push_back({uid, 1, true});
      Touch(r);
      rooms[r.no] = r;
      return Envelope(200, RoomAnswer(r, uid));
    }
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return Envelope(404, nullptr, "no such route");
    int no = 0;
    try {
      no = std::stoi(rest.substr(0, slash));
    } catch (...) {
      return Envelope(404, nullptr, "no such room");
    }
    const std::string action = rest.substr(slash + 1);
    bodies[action].push_back(body.is_discarded() ? json(req.body) : body);
    if (int code = TakeFailure(action)) return Envelope(code);
    auto it = rooms.find(no);
    if (it == rooms.end()) return Envelope(404, nullptr, "no such room");
    Room& r = it->second;
    if (r.gone) return Envelope(420, nullptr, "dissolved");
    Member* self = r.Find(uid);
    if (action == "checkinfo") {
      return Envelope(200, {{"no", r.no}, {"name", r.title}, {"open", r.open}, {"watch", r.watch},
                            {"password", r.password}, {"full", r.Riders() >= r.limit}, {"isGaming", r.eid != 0},
                            {"eid", r.eid}, {"owner", r.owner}, {"type", r.type}});
    }
    if (action == "join" || action == "rejoin") {
      if (!self) {
        // The server decides who rides: the password is checked here, never on the client.
        const bool passwordOk =
            r.open == 1 || (body.is_object() && body.contains("password") && body["password"].is_string() &&
                            body["password"].get<std::string>() == r.password);
        const bool canRide = uid == r.owner || (passwordOk && r.Riders() < r.limit && (r.eid == 0 || r.type == 12));
        if (canRide) {
          r.members.push_back({uid, uid == r.owner ? 1 : 2, false});
        } else if (r.watch == 1) {
          r.members.push_back({uid, 3, false});
        } else {
          return Envelope(r.Riders() >= r.limit ? 422 : 421);
        }
        Touch(r);
      }
      return Envelope(200, RoomAnswer(r, uid));
    }
    if (!self) return Envelope(403, nullptr, "not a member");
    if (action == "status") return Envelope(200, RoomAnswer(r, uid));
    if (action == "usersInfo") {
      json info = json::array();
      if (body.is_object() && body.contains("uids") && body["uids"].is_array())
        for (const auto& u : body["uids"])
          if (u.is_number_integer())
            info.push_back({{"uid", u}, {"username", "Rider " + std::to_string(u.get<int64_t>())}, {"avatar", ""}});
      return Envelope(200, {{"u_info", info}});
    }
    if (action == "ready") {
      self->ready = !self->ready;
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    if (action == "start") {
      if (uid != r.owner) return Envelope(421, nullptr, "only the owner starts");
      r.eid = nextEid++;
      r.startAt = Now() / 1000 + options.startInSeconds;
      Touch(r);
      return Envelope(200, {{"eid", r.eid}});
    }
    if (action == "entry") return Envelope(200, {{"room_no", r.no}});
    if (action == "heartbeat") {
      ++r.heartbeats[uid];
      return Envelope(200, json::object());
    }
    if (action == "leave") {
      r.members.erase(std::remove_if(r.members.begin(), r.members.end(), [uid](const Member& m) { return m.uid == uid; }),
                      r.members.end());
      if (uid == r.owner) r.gone = true;
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "config") {
      if (uid != r.owner) return Envelope(421);
      if (body.is_object()) {
        r.title = body.value("name", r.title);
        r.routeId = body.value("id", r.routeId);
        r.open = body.value("open", r.open);
        r.watch = body.value("watch", r.watch);
      }
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    return Envelope(404, nullptr, "no such action");
  }

  Reply HandleDetail(const Request& req) {
    if (!uidOf || uidOf(req.Header("Authorization")) == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    bodies["detail"].push_back(req.path);
    if (int code = TakeFailure("detail")) return Envelope(code);
    int eid = 0;
    try {
      eid = std::stoi(req.path.substr(std::string("/api/v2/match/event/").size()));
    } catch (...) {
      return Envelope(404);
    }
    for (const auto& [no, r] : rooms)
      if (r.eid == eid) return Envelope(200, Detail(r));
    return Envelope(404, nullptr, "no such event");
  }
};

OnlineRoomServer::OnlineRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string&)> uidOf,
                                   std::function<int64_t()> nowMs)
    : impl_(std::make_shared<Impl>()) {
  impl_->uidOf = std::move(uidOf);
  impl_->nowMs = std::move(nowMs);
  std::weak_ptr<Impl> weak = impl_;
  for (const char* method : {"GET", "POST"}) {
    const std::string m = method;
    http.RoutePrefix(m, "/api/v2/match/room/", [weak, m](const Request& req) {
      auto impl = weak.lock();
      if (!impl) return Reply::Status(503);
      return impl->Handle(m, req.path, req);
    });
  }
  http.RoutePrefix("GET", "/api/v2/match/event/9", [weak](const Request& req) {
    auto impl = weak.lock();
    if (!impl) return Reply::Status(503);
    return impl->HandleDetail(req);
  });
}

OnlineRoomServer::~OnlineRoomServer() = default;

OnlineRoomServer::Options& OnlineRoomServer::options() { return impl_->options; }

int OnlineRoomServer::CreateRoom(uint32_t owner, int type, const std::string& title, const std::string& password,
                                 int open, int watch, int limit, int routeId) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room r;
  r.no = impl_->nextNo++;
  r.owner = owner;
  r.type = type;
  r.title = title;
  r.password = password;
  r.open = open;
  r.watch = watch;
  r.limit = limit;
  r.routeId = routeId;
  r.code = std::to_string(880000 + r.no);
  r.members.push_back({owner, 1, true});
  impl_->Touch(r);
  impl_->rooms[r.no] = r;
  return r.no;
}

void OnlineRoomServer::AddMember(int no, uint32_t uid, bool ready, int type) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  if (!r.Find(uid)) r.members.push_back({uid, type, ready});
  impl_->Touch(r);
}

void OnlineRoomServer::SetReady(int no, uint32_t uid, bool ready) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  if (auto* m = r.Find(uid)) m->ready = ready;
  impl_->Touch(r);
}

void OnlineRoomServer::RemoveMember(int no, uint32_t uid) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  r.members.erase(std::remove_if(r.members.begin(), r.members.end(), [uid](const Member& m) { return m.uid == uid; }),
                  r.members.end());
  impl_->Touch(r);
}

int OnlineRoomServer::Start(int no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->rooms[no];
  r.eid = impl_->nextEid++;
  r.startAt = impl_->Now() / 1000 + impl_->options.startInSeconds;
  impl_->Touch(r);
  return r.eid;
}

void OnlineRoomServer::Dissolve(int no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->rooms[no].gone = true;
}

void OnlineRoomServer::FailNext(const std::string& action, int code) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->failNext[action] = code;
}

int OnlineRoomServer::Heartbeats(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  auto h = it->second.heartbeats.find(uid);
  return h == it->second.heartbeats.end() ? 0 : h->second;
}

std::vector<json> OnlineRoomServer::Bodies(const std::string& action) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->bodies.find(action);
  return it == impl_->bodies.end() ? std::vector<json>{} : it->second;
}

bool OnlineRoomServer::IsMember(int no, uint32_t uid) const { return MemberType(no, uid) != 0; }

int OnlineRoomServer::MemberType(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  if (it == impl_->rooms.end()) return 0;
  for (const auto& m : it->second.members)
    if (m.uid == uid) return m.type;
  return 0;
}

int OnlineRoomServer::Eid(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? 0 : it->second.eid;
}

std::string OnlineRoomServer::Password(int no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? "" : it->second.password;
}

std::vector<int> OnlineRoomServer::Rooms() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::vector<int> out;
  for (const auto& [no, r] : impl_->rooms) out.push_back(no);
  return out;
}

}  // namespace quorin::testing
