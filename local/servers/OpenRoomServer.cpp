/*
 * Serves the quick-play start page and numbered open rooms over HTTP from one shared Impl, which
 * scripted calls can also change directly. Routed requests go through Handle, which finds the
 * rider from the token, records the body, spends a pending failure and only then acts on the room.
 * Once Handle has returned, the route wrapper takes the mutex again to save rooms and counters.
 * Event details take a shorter path through HandleDetail, which finds a ride by the event id that
 * a start gave its room. A room that ends is only marked gone, so its last event, route and tag
 * can still be read until its number is reused.
 */
#include "local/servers/OpenRoomServer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

namespace {

// One person in a room, rider or watcher; a uid appears at most once because the join paths look
// it up with Find before adding.
struct Member {
  uint32_t uid = 0;
  int type = 2;  // 1 owner, 2 rider, 3 watcher
  bool ready = false;
};

// A room as kept under its number. The eid and startAt fields stay 0 until a start sets both, and
// a later start overwrites them.
struct Room {
  std::string no;
  uint32_t owner = 0;
  // Drawn from nextTag on each creation, so two rooms that use the same number one after the other
  // can be told apart.
  int64_t tag = 0;
  int eid = 0;
  int64_t startAt = 0;
  int routeId = 1;
  bool gone = false;
  bool repeatStamp = false;
  int64_t lastStamp = 0;
  std::vector<Member> members;
  // Counts everybody who is not a watcher, the owner included, so an owner and seven riders fill
  // the eight seats that join hands out.
  int Riders() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(), [](const Member& m) { return m.type != 3; }));
  }
  // The pointer refers into the members vector, so adding or erasing a member can leave it
  // dangling; use it before such a change.
  Member* Find(uint32_t uid) {
    for (auto& m : members)
      if (m.uid == uid) return &m;
    return nullptr;
  }
};

// The result code travels inside the JSON body. Only code 200 carries "data" (null unless given);
// every other code carries an "error" text instead.
Reply Envelope(int code, const json& data = nullptr) {
  json j = {{"code", code}};
  if (code == 200) j["data"] = data;
  else j["error"] = "refused";
  return Reply::Json(j.dump());
}

int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "a=1&&b=2" style queries: the value of `key`, or "".
std::string QueryValue(const std::string& query, const std::string& key) {
  // For "a=1&&b=2" and key "b" the parts are "a=1", an empty one and "b=2", which gives "2". The
  // empty part between the two ampersands matches no key and is passed over. Values come back as
  // sent, without percent decoding.
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(pos, end - pos);
    if (part.rfind(key + "=", 0) == 0) return part.substr(key.size() + 1);
    pos = end + 1;
  }
  return "";
}

// Empty, non-numeric and out-of-range text all give the fallback, since std::stoi throws on the
// last two. Digits followed by other text still count: "12x" gives 12.
int ToInt(const std::string& s, int fallback) {
  try {
    return s.empty() ? fallback : std::stoi(s);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// All state behind the server. The helpers here expect the caller to hold mu; Handle and
// HandleDetail take it themselves and must not be called with it held.
struct OpenRoomServer::Impl {
  std::function<uint32_t(const std::string&)> uidOf;
  mutable std::mutex mu;
  Options options;
  json startPage = {{"mains", json::array()}, {"subs", json::array()}};
  std::map<int, std::vector<json>> friends;
  std::map<std::string, Room> rooms;
  // The next room tag; it is saved with the rooms, so numbering goes on after a restart.
  int64_t nextTag = 1700000001;
  int nextEid = kFirstEid;
  // The newest status timestamp over all rooms, in seconds. It is not saved but starts from the
  // clock again.
  int64_t stamp = WallSeconds();
  // At most one pending code per action; a second FailNext for the same action replaces the first.
  std::map<std::string, int> failNext;
  std::map<std::string, std::vector<json>> bodies;
  StoreMirror kept{nullptr, "open-rooms"};  // the rooms and their members, kept (mu held)

  // Hands the mirror the complete set each time: one document with the counters and one per room,
  // gone rooms included. Pending failures, recorded bodies, the friends, the start page and the
  // timestamps are not kept. Needs mu held.
  void Persist() {
    std::vector<std::pair<std::string, json>> docs{{"", {{"next_tag", nextTag}, {"next_eid", nextEid}}}};
    for (const auto& [no, r] : rooms) {
      json members = json::array();
      for (const Member& m : r.members) members.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready}});
      docs.emplace_back("room " + no, json{{"no", r.no}, {"owner", r.owner}, {"tag", r.tag}, {"eid", r.eid},
                                           {"start_at", r.startAt}, {"route_id", r.routeId}, {"gone", r.gone},
                                           {"members", members}});
    }
    kept.Sync(docs);
  }
  // Reads back what Persist wrote, with a default for each absent field. The constructor calls it
  // before any route exists, so no other thread can see the state yet and no lock is taken.
  void TakeUp(LocalStore* store) {
    kept = StoreMirror(store, "open-rooms");
    for (auto& [key, j] : kept.Load()) {
      if (!j.is_object()) continue;
      if (key.empty()) {
        // Taking the larger value means a stored counter can only move the number forward, so ids
        // already given out are not given again and event ids do not fall below kFirstEid.
        nextTag = std::max(nextTag, j.value("next_tag", nextTag));
        nextEid = std::max(nextEid, j.value("next_eid", nextEid));
        continue;
      }
      Room r;
      r.no = j.value("no", "");
      if (r.no.empty()) continue;
      r.owner = j.value("owner", 0u), r.tag = j.value("tag", int64_t{0}), r.eid = j.value("eid", 0);
      r.startAt = j.value("start_at", int64_t{0}), r.routeId = j.value("route_id", 1), r.gone = j.value("gone", false);
      for (auto& m : j.value("members", json::array()))
        if (m.is_object()) r.members.push_back({m.value("uid", 0u), m.value("type", 2), m.value("ready", false)});
      rooms[r.no] = std::move(r);
    }
  }

  // Gives the pending code and forgets it, so the request after that is handled normally; 0 means
  // nothing was pending.
  int TakeFailure(const std::string& action) {
    auto it = failNext.find(action);
    if (it == failNext.end()) return 0;
    int code = it->second;
    failNext.erase(it);
    return code;
  }
  // Finds a room that has not ended. Gone rooms stay in the map but look absent here, which is how
  // their numbers become free for create.
  Room* Live(const std::string& no) {
    auto it = rooms.find(no);
    return it == rooms.end() || it->second.gone ? nullptr : &it->second;
  }
  // Route data is computed from the id alone, so the same id gives the same route in the catalogue
  // and in a room. Id 2 gives 2000.0 distance, 20.0 elevation and true for isSteeringFeel.
  json Content(int id) const {
    return {{"id", id},
            {"name", "Route " + std::to_string(id)},
            {"distance", id == 1 ? 999.0 : 1000.0 * id},
            {"elevation", 10.0 * id},
            {"hide_at", 600 * id},
            {"isSteeringFeel", id % 2 == 0}};
  }
  // One builder for two shapes: status answers keep the route's isSteeringFeel and leave out the
  // tag, create and join answers do the reverse. Readiness is stored as a bool but sent as 1 or 0.
  json RoomAnswer(const Room& r, bool status) {
    json players = json::array();
    for (const auto& m : r.members) players.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready ? 1 : 0}});
    json route = Content(r.routeId);
    if (!status) route.erase("isSteeringFeel");
    json j = {{"owner", r.owner}, {"eid", r.eid}, {"room", route}, {"players", players}};
    if (!status) j["tag"] = r.tag;
    return j;
  }
  json Detail(const Room& r) const {
    json lines = json::array();
    for (int id : options.lines) lines.push_back({{"id", id}, {"dir", true}});
    return {{"eid", r.eid},
            {"rid", 50},
            {"name", "Open room " + r.no},
            {"type", "room_match"},
            {"duration", 1800},
            {"start_at", r.startAt},
            {"allow_speed_device", true},
            {"map_id", options.mapId},
            {"gvoice_node", options.voiceNode},
            {"is_fit_line", 0},
            {"fit_line_url", ""},
            {"fit_line_hash", ""},
            {"lines", lines},
            {"match", {{"distance", 2000}, {"elevation", 12}, {"least_time", 1800}, {"start_distance", 0}}}};
  }

  Reply Handle(const std::string& action, const Request& req) {
    // The rider is looked up before mu is taken, so a uidOf that calls back into this server does
    // not deadlock. A request without a rider ends here, is not recorded and leaves a pending
    // failure unspent.
    const uint32_t uid = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (uid == 0) return Envelope(401);
    std::lock_guard<std::mutex> lock(mu);
    // The non-throwing parse yields a discarded value for malformed JSON. The raw text is then
    // recorded as a string, and actions that need a room answer 400 further down.
    json body = req.method == "GET" ? json{{"query", req.query}} : json::parse(req.body, nullptr, false);
    bodies[action].push_back(body.is_discarded() ? json(req.body) : body);
    // This comes after recording and before any action, so a forced failure shows up in Bodies but
    // changes no room.
    if (int code = TakeFailure(action)) return Envelope(code);
    if (action == "getStartPage") return Envelope(200, startPage);
    if (action == "stratPageVisit") return Envelope(200, json::object());
    if (action == "getOlFriends") {
      const int type = ToInt(QueryValue(req.query, "type"), -1);
      const int page = std::max(1, ToInt(QueryValue(req.query, "page"), 1));
      const auto& all = friends[type];
      json list = json::array();
      // With 23 friends page 3 covers indexes 20 to 22, and page 4 starts past the end and gives
      // an empty list. The count stays the full 23.
      for (size_t i = static_cast<size_t>(page - 1) * 10; i < all.size() && i < static_cast<size_t>(page) * 10; ++i)
        list.push_back(all[i]);
      return Envelope(200, {{"page", page}, {"size", 10}, {"count", all.size()}, {"list", list}});
    }
    if (action == "rideContents") {
      const int size = std::max(0, ToInt(QueryValue(req.query, "size"), 18));
      const int page = std::max(1, ToInt(QueryValue(req.query, "page"), 1));
      json list = json::array();
      // Ids start at 1: with 20 contents and size 18, page 2 lists ids 19 and 20. A size of 0
      // gives an empty list.
      for (int id = (page - 1) * size + 1; id <= options.contents && id <= page * size; ++id) list.push_back(Content(id));
      return Envelope(200, {{"count", options.contents}, {"size", size}, {"list", list}});
    }
    if (action == "usersInfo") {
      json info = json::array();
      // Needs no room, so it is answered before the room_no check. Entries that are not integers
      // are skipped; with three avatars, uid 2001 gets index 2001 % 3 = 0.
      if (body.is_object() && body.contains("uids") && body["uids"].is_array())
        for (const auto& u : body["uids"])
          if (u.is_number_integer())
            info.push_back({{"uid", u},
                            {"username", "Rider " + std::to_string(u.get<int64_t>())},
                            {"avatar", options.avatarIds.empty()
                                           ? std::string("a1")
                                           : options.avatarIds[static_cast<size_t>(u.get<int64_t>()) % options.avatarIds.size()]}});
      return Envelope(200, {{"u_info", info}});
    }
    // Everything below works on a room. The number must be a string, which keeps a leading zero as
    // in "0420".
    if (!body.is_object() || !body.contains("room_no") || !body["room_no"].is_string()) return Envelope(400);
    const std::string no = body["room_no"].get<std::string>();
    Room* r = Live(no);
    if (action == "create") {
      // Only a live room blocks its number. A gone one is overwritten below, and its event id and
      // route go with it.
      if (r) return Envelope(421);
      Room fresh;
      fresh.no = no;
      fresh.owner = uid;
      fresh.tag = nextTag++;
      fresh.members.push_back({uid, 1, true});
      rooms[no] = fresh;
      return Envelope(200, RoomAnswer(rooms[no], false));
    }
    // The same absent or ended room is reported as 420 to status, start and setRoute, and as 404
    // to the other actions.
    if (!r) return Envelope(action == "status" || action == "start" || action == "setRoute" ? 420 : 404);
    if (action == "join") {
      // Joining twice changes nothing and gives the normal answer. With eight riders seated, a
      // newcomer is added as a watcher (3).
      if (!r->Find(uid)) r->members.push_back({uid, r->Riders() < 8 ? 2 : 3, false});
      return Envelope(200, RoomAnswer(*r, false));
    }
    Member* self = r->Find(uid);
    if (action == "leave") {
      if (!self) return Envelope(421);
      // The owner's leave ends the room for all, though the other members stay listed in it. The
      // erase below invalidates self, so nothing may use it afterwards.
      if (uid == r->owner) r->gone = true;
      r->members.erase(std::remove_if(r->members.begin(), r->members.end(), [uid](const Member& m) { return m.uid == uid; }),
                       r->members.end());
      return Envelope(200, json::object());
    }
    // The remaining actions are for members only; status, for one, cannot be read from outside the
    // room.
    if (!self) return Envelope(421);
    if (action == "status") {
      // A seated member whose app shows the room (it asks the room's status) is ready to ride.
      if (self->type != 3) self->ready = true;
      // Timestamps grow even within one second: with stamp and clock both at 100 the answer is
      // 101, and a second request in that second gets 102. Because stamp is shared, this holds
      // across rooms. A repeat needs an earlier status of this room; without one the flag is spent
      // and a new time is given.
      int64_t ts = r->repeatStamp && r->lastStamp != 0 ? r->lastStamp : std::max(stamp + 1, WallSeconds() + 1);
      r->repeatStamp = false;
      stamp = std::max(stamp, ts);
      r->lastStamp = ts;
      json j = RoomAnswer(*r, true);
      j["timestamp"] = ts;
      return Envelope(200, j);
    }
    if (action == "setRoute") {
      if (uid != r->owner) return Envelope(421);
      const int id = body.value("id", 0);
      // Valid ids run from 1 to options.contents, both included; a body without an id counts as 0
      // and is refused.
      if (id < 1 || id > options.contents) return Envelope(422);
      r->routeId = id;
      return Envelope(200, json::object());
    }
    if (action == "start") {
      if (uid != r->owner) return Envelope(421);
      // Each start takes a new event id, even in a room already started, and the detail of the
      // earlier id is then no longer found.
      r->eid = nextEid++;
      r->startAt = WallSeconds() + options.startInSeconds;
      return Envelope(200, {{"eid", r->eid}});
    }
    if (action == "entry") return Envelope(200, json::object());
    return LocalHttpServer::Reply::Unserved(Envelope(404));
  }

  // Takes no account of the token. It changes nothing that is saved, so its route does not call
  // Persist.
  Reply HandleDetail(const Request& req) {
    std::lock_guard<std::mutex> lock(mu);
    bodies["detail"].push_back(req.path);
    if (int code = TakeFailure("detail")) return Envelope(code);
    const int eid = ToInt(req.path.substr(std::string("/api/v2/match/event/").size()), 0);
    for (const auto& [no, r] : rooms)
      if (r.eid == eid && eid != 0) return Envelope(200, Detail(r));
    return Envelope(404);
  }
};

OpenRoomServer::OpenRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string& token)> uidOf)
    : impl_(std::make_shared<Impl>()) {
  impl_->uidOf = std::move(uidOf);
  impl_->TakeUp(http.Store());
  // Handlers hold only a weak reference, so they do not keep the state alive after the server
  // object is destroyed; later requests get 503. While one runs, its locked pointer keeps Impl in
  // place.
  std::weak_ptr<Impl> weak = impl_;
  auto route = [&http, weak](const std::string& method, const std::string& path, const std::string& action) {
    http.Route(method, path, [weak, action](const Request& req) {
      auto impl = weak.lock();
      if (!impl) return Reply::Status(503);
      Reply reply = impl->Handle(action, req);
      // Handle has released mu by now, which it must, as std::mutex cannot be locked twice by one
      // thread. Saving before the return means the reply goes out after the change was handed to
      // the store.
      std::lock_guard<std::mutex> lock(impl->mu);
      impl->Persist();
      return reply;
    });
  };
  route("GET", "/api/v2/match/homepage/getStartPage", "getStartPage");
  route("GET", "/api/v2/match/homepage/getOlFriends", "getOlFriends");
  route("POST", "/api/v2/match/homepage/stratPageVisit", "stratPageVisit");
  route("GET", "/api/v2/match/openroom/rideContents", "rideContents");
  for (const char* action : {"create", "join", "leave", "entry", "start", "setRoute", "status", "usersInfo"})
    route("POST", std::string("/api/v2/match/openroom/") + action, action);
  http.RoutePrefix("GET", "/api/v2/match/event/92", [weak](const Request& req) {
    auto impl = weak.lock();
    return impl ? impl->HandleDetail(req) : Reply::Status(503);
  });
}

OpenRoomServer::~OpenRoomServer() = default;

OpenRoomServer::Options& OpenRoomServer::options() { return impl_->options; }

void OpenRoomServer::SetStartPage(const json& data) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->startPage = data;
}

void OpenRoomServer::SetFriends(int type, const std::vector<json>& friends) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->friends[type] = friends;
}

// Unlike the create request, this does not ask whether a live room has the number; it replaces
// whatever is there. The owner starts seated and ready.
int64_t OpenRoomServer::CreateRoom(const std::string& no, uint32_t owner) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room r;
  r.no = no;
  r.owner = owner;
  r.tag = impl_->nextTag++;
  r.members.push_back({owner, 1, true});
  impl_->rooms[no] = r;
  return r.tag;
}

// Does nothing for an absent or ended room or for someone already in it. The type is taken as
// given, without the eight-seat limit of join.
void OpenRoomServer::AddMember(const std::string& no, uint32_t uid, bool ready, int type) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no); r && !r->Find(uid)) r->members.push_back({uid, type, ready});
}

void OpenRoomServer::SetReady(const std::string& no, uint32_t uid, bool ready) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no))
    if (Member* m = r->Find(uid)) m->ready = ready;
}

void OpenRoomServer::SetType(const std::string& no, uint32_t uid, int type) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no))
    if (Member* m = r->Find(uid)) m->type = type;
}

void OpenRoomServer::RemoveMember(const std::string& no, uint32_t uid) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no))
    r->members.erase(std::remove_if(r->members.begin(), r->members.end(), [uid](const Member& m) { return m.uid == uid; }),
                     r->members.end());
}

void OpenRoomServer::SetOwner(const std::string& no, uint32_t uid) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room* r = impl_->Live(no);
  if (!r) return;
  // The order of the two tests matters: when uid already is the owner, the first makes them a
  // rider and the second an owner again. The room's owner field changes only after the loop, which
  // still compares with the former one.
  for (auto& m : r->members) {
    if (m.uid == r->owner) m.type = 2;
    if (m.uid == uid) m.type = 1;
  }
  r->owner = uid;
}

// Does the same as the start request but without an owner check; 0 means there is no live room.
int OpenRoomServer::Start(const std::string& no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room* r = impl_->Live(no);
  if (!r) return 0;
  r->eid = impl_->nextEid++;
  r->startAt = WallSeconds() + impl_->options.startInSeconds;
  return r->eid;
}

void OpenRoomServer::Dissolve(const std::string& no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no)) r->gone = true;
}

void OpenRoomServer::FailNext(const std::string& action, int code) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->failNext[action] = code;
}

void OpenRoomServer::RepeatNextStamp(const std::string& no) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (Room* r = impl_->Live(no)) r->repeatStamp = true;
}

// Returns a copy, so the caller can go through it while requests keep adding to the record.
std::vector<json> OpenRoomServer::Bodies(const std::string& action) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->bodies.find(action);
  return it == impl_->bodies.end() ? std::vector<json>{} : it->second;
}

// Takes no lock itself, because MemberType locks mu and a second lock would deadlock.
bool OpenRoomServer::IsMember(const std::string& no, uint32_t uid) const { return MemberType(no, uid) != 0; }

int OpenRoomServer::MemberType(const std::string& no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  Room* r = impl_->Live(no);
  if (!r) return 0;
  Member* m = r->Find(uid);
  return m ? m->type : 0;
}

// Looks in the map directly instead of through Live, so the event id of an ended room is still
// found; 0 means no such room or no start yet.
int OpenRoomServer::Eid(const std::string& no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? 0 : it->second.eid;
}

int OpenRoomServer::RouteId(const std::string& no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? 0 : it->second.routeId;
}

// Gives the room's creation tag, not the timestamp of its status answers.
int64_t OpenRoomServer::Stamp(const std::string& no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->rooms.find(no);
  return it == impl_->rooms.end() ? 0 : it->second.tag;
}

bool OpenRoomServer::Exists(const std::string& no) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->Live(no) != nullptr;
}

}  // namespace quorin::testing
