/*
 * Fills in the online room service on top of RoomServerCore: what a room, hall row and
 * configuration look like, who may join as a rider, and the race detail and rank routes. Impl
 * derives from the core's state and overrides its hooks, so room requests enter through the core's
 * Handle, while detail and rank requests come straight to Impl. Those two handlers find the rider
 * from the Authorization header first, then hold the state's mutex for the rest of the answer.
 * Options shape the answers each time one is built.
 */
#include "local/servers/OnlineRoomServer.h"

#include <algorithm>

namespace quorin::testing {

struct OnlineRoomServer::Impl : RoomServerCore::State {
  Impl() : State({"/api/v2/match/room/", 1201, kFirstEid, 880000, 4000, 6000}) {}
  Options options;

  // The room answer as `uid` sees it: the password only for the room's riders.
  json RoomAnswer(const Room& r, uint32_t uid) const override {
    // Join gives member type 1 to the owner, 2 to other riders and 3 to those who just watch, so a
    // watcher gets an empty password.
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
            {"ownername", UserName(r.owner)},
            {"shopname", options.shopName.empty() ? json(nullptr) : json(options.shopName)},
            {"timestamp", r.timestamp},
            {"room", Ridden(r)},
            {"players", players}};
  }

  // What the room rides: a race's route, or a training room's workout with its intensity.
  static json Ridden(const Room& r) {
    json room = {{"type", r.type}, {"id", r.routeId}, {"title", r.name}, {"duration", 1800},
                 {"distance", 2000}, {"elevation", 12.5}, {"isSteeringFeel", false}};
    if (r.type == 12) room["IF"] = 0.8, room["TSS"] = 40;
    return room;
  }

  // The status follows the race id: 1 while the room has none, 2 once it has one.
  json HallRow(const Room& r) const override {
    return {{"no", r.no}, {"open", r.open}, {"watch", r.watch}, {"type", r.type}, {"distance", 2000},
            {"title", r.name}, {"name", r.name}, {"ownerid", r.owner},
            {"ownername", UserName(r.owner)}, {"limit", r.limit}, {"num", r.Seated()},
            {"status", r.eid == 0 ? 1 : 2}};
  }

  json Configuration() const override {
    json types = json::array();
    for (const auto& [id, name] : {std::pair<int, const char*>{11, "Race"}, {12, "Training"}, {14, "Head to head"}}) {
      // A closed type stays in the list with status 0 instead of being left out: with closedTypes
      // {12}, Training is still sent, beside Race and Head to head with status 1.
      const bool closed = std::find(options.closedTypes.begin(), options.closedTypes.end(), id) != options.closedTypes.end();
      types.push_back({{"id", id}, {"status", closed ? 0 : 1}, {"name", name}});
    }
    return {{"type", types},
            {"lines", Lines()},
            {"workouts", json::array({{{"id", 35}, {"name", "Sweet spot"}, {"IF", 0.8}, {"TSS", 40},
                                       {"duration", 1800}}})},
            {"otm_workouts", json::array()},
            {"open", json::array({{{"id", 1}, {"name", "open"}}})},
            {"watch", json::array({{{"id", 1}, {"name", "watch"}}})}};
  }

  json Lines() const {
    json lines = json::array({{{"id", 1}, {"name", "Local loop"}, {"distance", 2000},
                               {"elevation", 12}, {"duration", 600}, {"isSteeringFeel", false}}});
    // Route id 0 means that no real route is set. The distance is the same option that Detail puts
    // into the match, so list and race agree.
    if (options.fitLineRouteId != 0)
      lines.push_back({{"id", options.fitLineRouteId}, {"name", "Real route"}, {"distance", options.raceDistance},
                       {"elevation", 40}, {"duration", 900}, {"isSteeringFeel", false}});
    return lines;
  }

  json CheckInfo(const Room& r) const override {
    return {{"no", r.no}, {"name", r.name}, {"open", r.open}, {"watch", r.watch},
            {"password", r.password}, {"full", r.Seated() >= r.limit}, {"isGaming", r.eid != 0},
            {"eid", r.eid}, {"owner", r.owner}, {"type", r.type}};
  }

  bool NewRoom(Room& r, const json& body) const override {
    // Absent fields take these defaults, so an empty object makes a race room on route 1 that
    // needs its password to ride and lets others watch.
    r.type = body.value("type", 11);
    r.open = body.value("open", 0);
    r.watch = body.value("watch", 1);
    r.routeId = body.value("id", 1);
    return true;
  }

  std::optional<Reply> Join(Room& r, uint32_t uid, const json& body) override {
    // The server decides who rides: the password is checked here, never on the client.
    const bool passwordOk =
        r.open == 1 || (body.is_object() && body.contains("password") && body["password"].is_string() &&
                        body["password"].get<std::string>() == r.password);
    // The owner rides even when the room is full or racing. Others need an open room or the right
    // password, a free seat, and no race under way unless the room is of type 12. Who cannot ride
    // becomes a watcher if watching is on. Otherwise a full room answers 422, even to a wrong
    // password, and the remaining refusals 421.
    const bool canRide = uid == r.owner || (passwordOk && r.Seated() < r.limit && (r.eid == 0 || r.type == 12));
    if (canRide) {
      r.members.push_back({uid, uid == r.owner ? 1 : 2, false, 0});
    } else if (r.watch == 1) {
      r.members.push_back({uid, 3, false, 0});
    } else {
      return Envelope(r.Seated() >= r.limit ? 422 : 421);
    }
    // No reply means that the rider or watcher was added; a value is a refusal.
    return std::nullopt;
  }

  std::string UserName(int64_t uid) const override {
    // The callback may be unset or return an empty name; both fall back to a name made from the
    // id, such as "Rider 7".
    std::string name = options.nameOf ? options.nameOf(static_cast<uint32_t>(uid)) : std::string();
    return name.empty() ? "Rider " + std::to_string(uid) : name;
  }
  std::string Avatar(int64_t uid) const override {
    // The empty list is tested first because the remainder by its size would divide by zero. With
    // three avatars, uid 7 gets index 1, and gets it each time while the list stays the same.
    return options.avatarIds.empty() ? std::string()
                                     : options.avatarIds[static_cast<size_t>(uid) % options.avatarIds.size()];
  }
  int StartInSeconds() const override { return options.startInSeconds; }

  std::optional<Reply> Action(const std::string& action, Room& r, uint32_t uid, const json& body) override {
    if (action == "ready") {
      Member* self = r.Find(uid);
      // A toggle, not a set: sending it twice leaves the rider as before.
      self->ready = !self->ready;
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    if (action == "entry") return Envelope(200, {{"room_no", r.no}});
    if (action == "config") {
      if (uid != r.owner) return Envelope(421);
      if (body.is_object()) {
        // Each field falls back to the room's present value, so a body with just "name" renames
        // the room and changes nothing else.
        r.name = body.value("name", r.name);
        r.routeId = body.value("id", r.routeId);
        r.open = body.value("open", r.open);
        r.watch = body.value("watch", r.watch);
      }
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    // Tells the caller that the action is none of those handled here.
    return std::nullopt;
  }

  // The detail of race `race`, ridden in room `r`.
  json Detail(const Race& race, const Room& r) const {
    json lines = json::array();
    for (int id : options.lines) lines.push_back({{"id", id}, {"dir", true}});
    // The rid stays between 40 and 49, taken from the room number's last digit: room 1203 gives
    // 43.
    json d = {{"eid", race.eid},
              {"rid", 40 + r.no % 10},
              {"name", r.name},
              {"type", r.type == 12 ? "room_regiment" : "room_match"},
              {"room", {{"duration", 1800}}},
              {"duration", 1800},
              {"start_at", race.startAt},
              {"allow_speed_device", true},
              {"map_id", options.mapId},
              {"gvoice_node", options.voiceNode},
              {"lines", lines},
              {"match", {{"distance", options.raceDistance}, {"elevation", 12}, {"least_time", options.leastTimeSeconds}, {"start_distance", 0}}}};
    // The route fields are sent just for a room on the configured route. Without the test for 0, a
    // room with route id 0 would match an unset option.
    if (options.fitLineRouteId != 0 && r.routeId == options.fitLineRouteId) {
      d["is_fit_line"] = 1;
      d["fit_line_url"] = options.fitLineUrl;
      d["fit_line_hash"] = options.fitLineHash;
    }
    if (r.type == 12) d["regiment"] = {{"coach", r.owner}, {"wid", options.workoutId}, {"type", "ftp"}, {"difficulty", 2}};
    return d;
  }

  Reply HandleDetail(const Request& req) {
    // The rider is looked up before the lock is taken, so the uidOf callback does not run under
    // the mutex.
    if (!uidOf || uidOf(req.Header("Authorization")) == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    // Recorded ahead of the failure check, so a request answered with a forced failure is on
    // record too.
    bodies["detail"].push_back(req.path);
    if (int code = TakeFailure("detail")) return Envelope(code);
    int eid = 0;
    try {
      // stoi reads the leading digits and ignores what follows; it throws when there are none or
      // the number does not fit an int, and both cases end as 404.
      eid = std::stoi(req.path.substr(std::string("/api/v2/match/event/").size()));
    } catch (...) {
      return Envelope(404);
    }
    const Race* race = FindRace(eid);
    // The race leads to its room by number. A missing race and a race whose room is gone give the
    // same 404.
    const Room* r = race ? FindRoom(race->no) : nullptr;
    if (!r) return Reply::Unserved(Envelope(404, nullptr, "no such event"));
    return Envelope(200, Detail(*race, *r));
  }

  // A room race's result (POST, the app's race result text) and its ranks (GET): the results
  // its riders posted, by time, with the asking rider's own row.
  Reply HandleRank(const std::string& method, const Request& req) {
    const uint32_t uid = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (uid == 0) return Envelope(401, nullptr, "sign in");
    std::lock_guard<std::mutex> lock(mu);
    // Stays 0 when the path holds no readable number, and the race lookup below then decides the
    // answer.
    int eid = 0;
    try {
      eid = std::stoi(req.path.substr(std::string(kRankPrefix).size()));
    } catch (...) {
    }
    if (!FindRace(eid)) return Reply::Unserved(Envelope(404, nullptr, "no such event"));
    if (method == "POST") {
      // With exceptions turned off, unreadable JSON gives a discarded value. It is recorded like
      // any other body and then refused with 400, as it is no object.
      json body = json::parse(req.body, nullptr, false);
      bodies["result"].push_back(body);
      if (int code = TakeFailure("result")) return Envelope(code);
      // The order matters: value() may be called on an object alone, and a result whose eid
      // differs from the path's must not reach Post.
      if (!body.is_object() || body.value("eid", 0) != eid || !Results().Post(eid, 0, uid, body))
        return Envelope(400, nullptr, "unreadable result");
      return Envelope(200, {{"msg", ""}, {"score", body["ridingTime"]}});
    }
    if (int code = TakeFailure("rank")) return Envelope(code);
    json ranks = json::array();
    json data = json::object();
    for (const RaceStanding& s : Results().RankedOverall(eid)) {
      json row = RaceResults::RankRow(s);
      // Copied before the row is moved into the list below. A rider who has posted no result gets
      // the ranks without "currUser".
      if (s.uid == uid) data["currUser"] = row;
      ranks.push_back(std::move(row));
    }
    data["ranks"] = ranks;
    return Envelope(200, data);
  }
  static constexpr const char* kRankPrefix = "/api/v3/event/rank/";
};

OnlineRoomServer::OnlineRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string&)> uidOf,
                                   std::function<int64_t()> nowMs)
    : RoomServerCore(std::make_shared<Impl>()) {
  // The callbacks are set before any route is registered, so a request arriving during
  // construction finds them in place.
  core_->uidOf = std::move(uidOf);
  core_->nowMs = std::move(nowMs);
  for (const char* method : {"GET", "POST"})
    Serve(http, method, core_->shape.prefix,
          [](State& s, const std::string& m, const Request& req) { return s.Handle(m, req.path, req); });
  Serve(http, "GET", "/api/v2/match/event/9", [](State& s, const std::string&, const Request& req) {
    return static_cast<Impl&>(s).HandleDetail(req);
  });
  // The room races' ids are 9…: their results and ranks are this server's.
  for (const char* method : {"GET", "POST"})
    Serve(http, method, std::string(Impl::kRankPrefix) + "9", [](State& s, const std::string& m, const Request& req) {
      return static_cast<Impl&>(s).HandleRank(m, req);
    });
}

OnlineRoomServer::~OnlineRoomServer() = default;

// The cast holds because the constructor hands the core an Impl and no other state.
OnlineRoomServer::Impl& OnlineRoomServer::impl() const { return static_cast<Impl&>(*core_); }

OnlineRoomServer::Options& OnlineRoomServer::options() { return impl().options; }

int OnlineRoomServer::CreateRoom(uint32_t owner, int type, const std::string& title, const std::string& password,
                                 int open, int watch, int limit, int routeId) {
  // Keep works on rooms that the server's threads also use, hence the lock. The fields come
  // straight from the arguments, without the defaults of NewRoom or its JSON body.
  std::lock_guard<std::mutex> lock(core_->mu);
  Room r;
  r.owner = owner;
  r.type = type;
  r.name = title;
  r.password = password;
  r.open = open;
  r.watch = watch;
  r.limit = limit;
  r.routeId = routeId;
  return core_->Keep(r);
}

// Type 0 stands for no member, so watchers, who have type 3, count as members here.
bool OnlineRoomServer::IsMember(int no, uint32_t uid) const { return MemberType(no, uid) != 0; }

}  // namespace quorin::testing
